// End-to-end checks of the program as a dedicated server on 127.0.0.1.
//
//   e2e_dedicated_check stop   <orvane>   starts a server with two levels,
//                                         stops it with SIGTERM: status 0
//   e2e_dedicated_check join   <orvane>   the same server answers a LAN query,
//                                         takes the test client's connection
//                                         and, stopped by SIGTERM, tells the
//                                         client and ends with status 0
//   e2e_dedicated_check flight <orvane>   the test client joins, flies with
//                                         prediction and effects, then leaves
//                                         and joins again 20 times with no
//                                         block left behind in its heap
//   e2e_dedicated_check bots   <orvane>   a server with two bots a team: the
//                                         bots join under their names, one
//                                         makes way for a joining client and
//                                         comes back when it leaves; status 0
//   e2e_dedicated_check replay <orvane>   records a server run with bots,
//                                         stops it with SIGTERM, replays the
//                                         journal without a network: status
//                                         0, the same log
//
// The driver works in a fresh folder under /tmp, where each run writes its
// orvane.log. The replay runs in a network namespace of its own with only a
// loopback that is down (unshare -rn), so any live socket call would fail
// and change the log; where unshare is refused, it runs here while the
// driver holds the recorded port, so a live bind would fail instead.

#include "tests/e2e/child_process.h"
#include "core/memory_functions.h"
#include "game/ship.h"
#include "game/client_ref.h"
#include "game/scoreboard.h"
#include "tests/e2e/dedicated_server.h"
#include "tests/e2e/test_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{

const char* const levels = "ctf1.txt zm1.txt";

using e2e::bind_loopback;
using e2e::free_port;
using e2e::has_line_with;
using e2e::let_run;
using e2e::read_lines;
using e2e::run_client;
using e2e::server_arguments;
using e2e::start_server;
using e2e::wait_for_log;

int fail(const char* what)
{
    printf("FAIL: %s\n", what);
    return 1;
}

// The log lines of bot clients joining.
size_t bots_joined(const std::vector<std::string>& lines)
{
    size_t count = 0;
    for(const std::string& line : lines)
        if(line.find("client \"[BOT]") != std::string::npos && line.find("\" connected.") != std::string::npos)
            count++;
    return count;
}

int check_stop(const std::string& program)
{
    const uint16_t port = free_port();
    e2e::child_process server("server");
    if(!server.start(server_arguments(program, port, free_port(), levels)))
        return fail("cannot start the server");
    if(!wait_for_log(server, "Dedicated server \"e2e\" on localhost:" + std::to_string(port), e2e::now_ms() + 20000))
        return fail("the server did not start");
    if(bind_loopback(port) >= 0)
        return fail("the server's port is free");
    let_run(server, 300);
    server.send_signal(SIGTERM);
    if(server.wait_exit(e2e::now_ms() + 10000) != 0)
        return fail("the server did not end with status 0 on SIGTERM");

    const std::vector<std::string> log = read_lines("orvane.log");
    if(log.empty() || log[0] != "------ Orvane Core Log File ------")
        return fail("the log does not start with its header");
    if(!has_line_with(log, "Added level") || has_line_with(log, "Error") ||
       !has_line_with(log, "Disconnecting connections."))
        return fail("the log misses the levels or the shut-down, or holds an error");
    printf("PASS: the server started, ran and stopped on SIGTERM with status 0\n");
    return 0;
}

// Pings the server and waits for the answer to the query that follows.
bool query(e2e::TestClient& client, e2e::child_process& server, const orvane::address& where,
           e2e::ServerInfo& info)
{
    const size_t before = client.browser->answers.size();
    client.game->getNetInterface()->sendPing(where, 1000 + before);
    if(!run_client(client, server, [&] { return client.browser->answers.size() > before; }, e2e::now_ms() + 5000))
        return false;
    info = client.browser->answers.back();
    return true;
}

int check_join(const std::string& program)
{
    const uint16_t port = free_port();
    e2e::child_process server("server");
    if(!start_server(server, program, port, levels))
        return fail("the server did not start");
    e2e::TestClient client("E2E Player");
    const orvane::address where(orvane::named_address::localhost, port);

    e2e::ServerInfo info;
    if(!query(client, server, where, info))
        return fail("no answer to the LAN ping and query");
    if(info.hostName != "e2e" || info.playerCount != 0 || info.maxPlayers != 128 || !info.dedicated ||
       info.passwordRequired)
        return fail("the query's answer is not the server's");

    orvane::joinGame(where, 0, false);
    const auto joined = [&] {
        return client.established() && client.connection()->getLevelNames().size() == 2 &&
               client.game->getGameType() != nullptr;
    };
    if(!run_client(client, server, joined, e2e::now_ms() + 20000))
        return fail("the client did not join: connected, the level list, the game type");
    if(!wait_for_log(server, "client \"E2E Player\" connected.", e2e::now_ms() + 5000))
        return fail("the server does not log the client");
    if(!query(client, server, where, info) || info.playerCount != 1)
        return fail("the query does not count the player");

    // Held here to read how it ends: the client game lets go of it then.
    const orvane::ref_ptr<orvane::GameConnection> played = client.connection();
    server.send_signal(SIGTERM);
    if(server.wait_exit(e2e::now_ms() + 10000) != 0)
        return fail("the server did not end with status 0 on SIGTERM");
    const auto told = [&] { return played->get_connection_state() == orvane::connection_disconnected; };
    if(!run_client(client, server, told, e2e::now_ms() + 5000) || client.screens.shown.back() != "main menu")
        return fail("the client was not told that the server shut down");

    const std::vector<std::string> log = read_lines("orvane.log");
    if(!has_line_with(log, "Added level") || has_line_with(log, "Error") ||
       !has_line_with(log, "Disconnecting connections."))
        return fail("the log misses the levels or the shut-down, or holds an error");
    printf("PASS: the server answered the query, took the client and told it that it shut down; status 0\n");
    return 0;
}

// The client's own ship, once the server has given it one.
orvane::Ship* own_ship(e2e::TestClient& client)
{
    orvane::GameConnection* const connection = client.connection();
    return connection ? dynamic_cast<orvane::Ship*>(connection->getControlObject()) : nullptr;
}

bool join_and_spawn(e2e::TestClient& client, e2e::child_process& server, const orvane::address& where)
{
    orvane::joinGame(where, 0, false);
    return run_client(client, server, [&] { return client.established() && own_ship(client); },
                      e2e::now_ms() + 20000);
}

// Ends the played game; true once the client game has let go of the
// connection.
bool leave(e2e::TestClient& client, e2e::child_process& server)
{
    orvane::endGame();
    return run_client(client, server, [&] { return client.connection() == nullptr; }, e2e::now_ms() + 5000);
}

void run_client_for(e2e::TestClient& client, e2e::child_process& server, int64_t ms)
{
    run_client(client, server, [] { return false; }, e2e::now_ms() + ms);
}

// Blocks live in the guarded heap.
uint32_t block_count()
{
    uint32_t count = 0;
    orvane::mem_header* const sentinel = orvane::get_alloc_list();
    for(orvane::mem_header* walk = sentinel->next; walk != sentinel; walk = walk->next)
        count++;
    return count;
}

// The blocks live in the guarded heap, counted by the place that made them.
std::map<std::string, int> live_blocks()
{
    std::map<std::string, int> places;
    orvane::mem_header* const sentinel = orvane::get_alloc_list();
    for(orvane::mem_header* walk = sentinel->next; walk != sentinel; walk = walk->next)
        places[std::string(walk->file ? walk->file : "?") + ":" + std::to_string(walk->line)]++;
    return places;
}

// Prints the places whose count of live blocks differs (the maps' own blocks
// count at "?:0"); true when none does.
bool same_blocks(const std::map<std::string, int>& before, const std::map<std::string, int>& after)
{
    std::map<std::string, int> difference = after;
    for(const auto& [place, count] : before)
        difference[place] -= count;
    bool same = true;
    for(const auto& [place, count] : difference)
        if(count != 0)
        {
            printf("  %+d blocks made at %s\n", count, place.c_str());
            same = false;
        }
    return same;
}

int check_flight(const std::string& program)
{
    const uint16_t port = free_port();
    e2e::child_process server("server");
    if(!start_server(server, program, port, levels))
        return fail("the server did not start");
    e2e::TestClient client("Pilot");
    const orvane::address where(orvane::named_address::localhost, port);
    if(!join_and_spawn(client, server, where))
        return fail("the client got no ship");
    run_client_for(client, server, 300);

    // Right for 1.5 s: the predicted ship flies at once, trailing sparks.
    const orvane::vec2 start = own_ship(client)->getActualPos();
    const uint32_t corrections = client.screens.corrections;
    client.screens.input.right = 1;
    client.game->idle(16);
    if(!(own_ship(client)->getActualPos().x > start.x))
        return fail("the ship waits for the server instead of moving at once");
    uint32_t most_sparks = 0;
    run_client(client, server, [&] {
        most_sparks = std::max(most_sparks, client.effects->getSparkCount());
        return false;
    }, e2e::now_ms() + 1500);
    client.screens.input = orvane::Move();
    run_client_for(client, server, 500);
    orvane::Ship* const ship = own_ship(client);
    const float flown = ship ? ship->getActualPos().x - start.x : 0;
    if(flown < 400)
        return fail("the ship did not fly right");
    if(most_sparks == 0)
        return fail("the flying ship made no thrust sparks");
    const uint32_t corrected = client.screens.corrections - corrections;
    // Prediction agrees with the server: a correction comes only when the
    // server skipped a move (a stalled server runs out of time credit).
    if(corrected > 10)
        return fail("the server corrected the predicted ship again and again");

    // Leaving and joining again leaves nothing behind on the client. The
    // first return grows a table of the connection layer once (its keys are
    // new connection numbers), so the count is taken after it.
    if(!leave(client, server))
        return fail("the client game did not let go of its connection");
    if(!join_and_spawn(client, server, where) || !leave(client, server))
        return fail("joining again and leaving failed");
    run_client_for(client, server, 1000);
    const std::map<std::string, int> places = live_blocks();
    const uint32_t before = block_count();
    for(int i = 0; i < 20; i++)
        if(!join_and_spawn(client, server, where) || !leave(client, server))
            return fail("joining again and leaving failed");
    run_client_for(client, server, 1000);
    if(block_count() != before)
    {
        same_blocks(places, live_blocks());
        return fail("leaving and joining again leaves blocks behind");
    }
    server.send_signal(SIGTERM);
    if(server.wait_exit(e2e::now_ms() + 10000) != 0)
        return fail("the server did not end with status 0 on SIGTERM");
    printf("PASS: the ship flew %.0f units with %u sparks at most and %u corrections; 20 joins left no block\n",
           double(flown), most_sparks, corrected);
    return 0;
}

// The bots' records in the client's scoreboard.
size_t bots_seen(e2e::TestClient& client)
{
    orvane::Scoreboard& scoreboard = client.game->getScoreboard();
    size_t count = 0;
    for(uint32_t i = 0; i < scoreboard.getClientCount(); i++)
        if(std::string(scoreboard.getClient(i)->name.c_str()).rfind("[BOT]", 0) == 0)
            count++;
    return count;
}

// Bots join under their profiles' names, two a team; a joining player takes
// the place of one of its team's bots, and when it leaves a new bot comes.
int check_bots(const std::string& program)
{
    const uint16_t port = free_port();
    e2e::child_process server("server");
    if(!server.start(server_arguments(program, port, free_port(), levels, {"-bots", "2", "-botskill", "3"})))
        return fail("cannot start the server");
    if(!wait_for_log(server, "Dedicated server", e2e::now_ms() + 20000))
        return fail("the server did not start");
    if(bots_joined(read_lines("orvane.log")) != 4)
        return fail("the server did not log four bots joining under their profile names");

    e2e::TestClient client("E2E Player");
    const orvane::address where(orvane::named_address::localhost, port);
    orvane::joinGame(where, 0, false);
    if(!run_client(client, server, [&] { return client.established() && bots_seen(client) == 3; },
                   e2e::now_ms() + 20000))
        return fail("the joined client does not see three bots");
    orvane::endGame();
    const int64_t deadline = e2e::now_ms() + 10000;
    while(bots_joined(read_lines("orvane.log")) < 5 && e2e::now_ms() < deadline)
        run_client(client, server, [] { return false; }, e2e::now_ms() + 50);
    if(bots_joined(read_lines("orvane.log")) != 5)
        return fail("no bot took the place of the player who left");

    server.send_signal(SIGTERM);
    if(server.wait_exit(e2e::now_ms() + 10000) != 0)
        return fail("the server did not end with status 0 on SIGTERM");
    const std::vector<std::string> log = read_lines("orvane.log");
    if(has_line_with(log, "Error") || !has_line_with(log, "Disconnecting connections."))
        return fail("the log misses the shut-down, or holds an error");
    printf("PASS: four bots joined, one made way for the player and came back when it left; status 0\n");
    return 0;
}

// The log without what differs between a recording and its replay: the
// lines of the start before the journaled start-up (the working directory
// and the arguments, argument_count of them) and the journal's own notes.
std::vector<std::string> journaled_part(const std::vector<std::string>& log, size_t argument_count)
{
    std::vector<std::string> kept;
    for(size_t i = 1 + 2 + argument_count; i < log.size(); i++)
        if(log[i].find("recording journal;") == std::string::npos &&
           log[i].find("end of journal at bit") == std::string::npos)
            kept.push_back(log[i]);
    return kept;
}

bool unshare_works()
{
    return system("unshare -rn true >/dev/null 2>&1") == 0;
}

int check_replay(const std::string& program, const std::string& folder)
{
    const uint16_t port = free_port();
    const std::string journal = folder + "/server.journal";
    // With bots: their names and ships come from the journaled generator.
    std::vector<std::string> recording =
        server_arguments(program, port, free_port(), levels, {"-bots", "1", "-botskill", "3", "-botlog", "1"});
    recording.insert(recording.begin() + 1, {"-jsave", journal});
    {
        e2e::child_process server("recording");
        if(!server.start(recording))
            return fail("cannot start the recording server");
        if(!wait_for_log(server, "Dedicated server", e2e::now_ms() + 20000))
            return fail("the recording server did not start");
        let_run(server, 500);
        server.send_signal(SIGTERM);
        if(server.wait_exit(e2e::now_ms() + 10000) != 0)
            return fail("the recording server did not end with status 0 on SIGTERM");
    }
    const std::vector<std::string> recorded = read_lines("orvane.log");

    std::vector<std::string> replaying = {program, "-jplay", journal};
    const bool isolated = unshare_works();
    if(isolated)
        replaying.insert(replaying.begin(), {"/usr/bin/unshare", "-rn"});
    else
        printf("unshare refused: the replay runs here while the recorded port is held\n");
    const int holder = bind_loopback(port);
    e2e::child_process player("replay");
    if(!player.start(replaying) || player.wait_exit(e2e::now_ms() + 60000) != 0)
        return fail("the replay did not end with status 0");
    if(holder >= 0)
        close(holder);

    const std::vector<std::string> replayed = read_lines("orvane.log");
    if(!has_line_with(replayed, "end of journal at bit"))
        return fail("the replay did not reach the end of the journal");
    const std::vector<std::string> expected = journaled_part(recorded, recording.size());
    const std::vector<std::string> got = journaled_part(replayed, 3);
    if(expected.empty() || !has_line_with(expected, "Added level") || bots_joined(expected) != 2 ||
       !has_line_with(expected, "Navigation Graph completed"))
        return fail("the recording's log holds no start-up with bots");
    if(got != expected)
    {
        for(size_t i = 0; i < std::max(expected.size(), got.size()); i++)
            printf("%c recorded: %s\n  replayed: %s\n", i < expected.size() && i < got.size() && expected[i] == got[i] ? ' ' : '!',
                   i < expected.size() ? expected[i].c_str() : "", i < got.size() ? got[i].c_str() : "");
        return fail("the replay's log differs from the recording's");
    }
    printf("PASS: the replay%s wrote the recorded log (%zu lines) and ended with status 0\n",
           isolated ? ", without a network," : "", got.size());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if(argc != 3)
    {
        printf("usage: %s stop|join|flight|bots|replay <orvane program>\n", argv[0]);
        return 2;
    }
    char pattern[] = "/tmp/orvane_dedicated_XXXXXX";
    if(!mkdtemp(pattern) || chdir(pattern) != 0)
        return fail("cannot make a working folder");
    const std::string check = argv[1];
    int result = 2;
    if(check == "stop")
        result = check_stop(argv[2]);
    else if(check == "join")
        result = check_join(argv[2]);
    else if(check == "flight")
        result = check_flight(argv[2]);
    else if(check == "bots")
        result = check_bots(argv[2]);
    else if(check == "replay")
        result = check_replay(argv[2], pattern);
    system((std::string("rm -rf ") + pattern).c_str());
    return result;
}
