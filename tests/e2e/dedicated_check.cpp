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
//   e2e_dedicated_check rotation <orvane> bots play one short level of each
//                                         game type, twice round, with
//                                         steady memory; status 0
//   e2e_dedicated_check botreplay <orvane> the same rotation with chatting,
//                                         tracing bots and a test client that
//                                         flies, fires and asks for help,
//                                         recorded and replayed without a
//                                         network: the same log; a second
//                                         recording draws fresh seeds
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
#include "tests/support/shipped_levels.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <climits>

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
    if(!wait_for_log(server, "Dedicated server \"e2e\" on localhost:" + std::to_string(port),
                     e2e::now_ms() + e2e::patience_ms))
        return fail("the server did not start");
    if(bind_loopback(port) >= 0)
        return fail("the server's port is free");
    let_run(server, 300);
    server.send_signal(SIGTERM);
    if(server.wait_exit(e2e::now_ms() + e2e::patience_ms) != 0)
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
    if(!run_client(client, server, [&] { return client.browser->answers.size() > before; },
                   e2e::now_ms() + e2e::patience_ms))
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
    if(!run_client(client, server, joined, e2e::now_ms() + e2e::patience_ms))
        return fail("the client did not join: connected, the level list, the game type");
    if(!wait_for_log(server, "client \"E2E Player\" connected.", e2e::now_ms() + e2e::patience_ms))
        return fail("the server does not log the client");
    if(!query(client, server, where, info) || info.playerCount != 1)
        return fail("the query does not count the player");

    // Held here to read how it ends: the client game lets go of it then.
    const orvane::ref_ptr<orvane::GameConnection> played = client.connection();
    server.send_signal(SIGTERM);
    if(server.wait_exit(e2e::now_ms() + e2e::patience_ms) != 0)
        return fail("the server did not end with status 0 on SIGTERM");
    const auto told = [&] { return played->get_connection_state() == orvane::connection_disconnected; };
    if(!run_client(client, server, told, e2e::now_ms() + e2e::patience_ms) ||
       client.screens.shown.back() != "main menu")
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
                      e2e::now_ms() + e2e::patience_ms);
}

// Ends the played game; true once the client game has let go of the
// connection.
bool leave(e2e::TestClient& client, e2e::child_process& server)
{
    orvane::endGame();
    return run_client(client, server, [&] { return client.connection() == nullptr; }, e2e::now_ms() + e2e::patience_ms);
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
    if(server.wait_exit(e2e::now_ms() + e2e::patience_ms) != 0)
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
    if(!wait_for_log(server, "Dedicated server", e2e::now_ms() + e2e::patience_ms))
        return fail("the server did not start");
    if(bots_joined(read_lines("orvane.log")) != 4)
        return fail("the server did not log four bots joining under their profile names");

    e2e::TestClient client("E2E Player");
    const orvane::address where(orvane::named_address::localhost, port);
    orvane::joinGame(where, 0, false);
    if(!run_client(client, server, [&] { return client.established() && bots_seen(client) == 3; },
                   e2e::now_ms() + e2e::patience_ms))
        return fail("the joined client does not see three bots");
    orvane::endGame();
    const int64_t deadline = e2e::now_ms() + e2e::patience_ms;
    while(bots_joined(read_lines("orvane.log")) < 5 && e2e::now_ms() < deadline)
        run_client(client, server, [] { return false; }, e2e::now_ms() + 50);
    if(bots_joined(read_lines("orvane.log")) != 5)
        return fail("no bot took the place of the player who left");

    server.send_signal(SIGTERM);
    if(server.wait_exit(e2e::now_ms() + e2e::patience_ms) != 0)
        return fail("the server did not end with status 0 on SIGTERM");
    const std::vector<std::string> log = read_lines("orvane.log");
    if(has_line_with(log, "Error") || !has_line_with(log, "Disconnecting connections."))
        return fail("the log misses the shut-down, or holds an error");
    printf("PASS: four bots joined, one made way for the player and came back when it left; status 0\n");
    return 0;
}

// The log without what differs between a recording and its replay: the
// lines of the start before the journaled start-up (the working directory in
// folder_lines and the arguments, argument_count of them) and the journal's
// own notes.
std::vector<std::string> journaled_part(const std::vector<std::string>& log, size_t argument_count,
                                        size_t folder_lines = 2)
{
    std::vector<std::string> kept;
    for(size_t i = 1 + folder_lines + argument_count; i < log.size(); i++)
        if(log[i].find("recording journal;") == std::string::npos &&
           log[i].find("end of journal at bit") == std::string::npos)
            kept.push_back(log[i]);
    return kept;
}

// True when the two logs are equal; otherwise prints them side by side.
bool same_lines(const std::vector<std::string>& expected, const std::vector<std::string>& got)
{
    if(got == expected)
        return true;
    for(size_t i = 0; i < std::max(expected.size(), got.size()); i++)
        printf("%c recorded: %s\n  replayed: %s\n", i < expected.size() && i < got.size() && expected[i] == got[i] ? ' ' : '!',
               i < expected.size() ? expected[i].c_str() : "", i < got.size() ? got[i].c_str() : "");
    return false;
}

bool unshare_works()
{
    return system("unshare -rn true >/dev/null 2>&1") == 0;
}

// Plays the journal back in directory (empty: here) inside a network
// namespace of its own with only a loopback that is down, or, where unshare
// is refused, here while the recorded port is held; true when the replay
// ends with status 0 within limit_ms.
bool replay_journal(const std::string& program, const std::string& journal, uint16_t port,
                    const std::string& directory, int64_t limit_ms, bool& isolated)
{
    std::vector<std::string> replaying = {program, "-jplay", journal};
    isolated = unshare_works();
    if(isolated)
        replaying.insert(replaying.begin(), {"/usr/bin/unshare", "-rn"});
    else
        printf("unshare refused: the replay runs here while the recorded port is held\n");
    const int holder = bind_loopback(port);
    e2e::child_process player("replay");
    const bool ended = player.start(replaying, {}, directory) && player.wait_exit(e2e::now_ms() + limit_ms) == 0;
    if(holder >= 0)
        close(holder);
    return ended;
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
        if(!wait_for_log(server, "Dedicated server", e2e::now_ms() + e2e::patience_ms))
            return fail("the recording server did not start");
        let_run(server, 500);
        server.send_signal(SIGTERM);
        if(server.wait_exit(e2e::now_ms() + e2e::patience_ms) != 0)
            return fail("the recording server did not end with status 0 on SIGTERM");
    }
    const std::vector<std::string> recorded = read_lines("orvane.log");

    bool isolated = false;
    if(!replay_journal(program, journal, port, "", 60000, isolated))
        return fail("the replay did not end with status 0");

    const std::vector<std::string> replayed = read_lines("orvane.log");
    if(!has_line_with(replayed, "end of journal at bit"))
        return fail("the replay did not reach the end of the journal");
    const std::vector<std::string> expected = journaled_part(recorded, recording.size());
    const std::vector<std::string> got = journaled_part(replayed, 3);
    if(expected.empty() || !has_line_with(expected, "Added level") || bots_joined(expected) != 2 ||
       !has_line_with(expected, "Navigation Graph completed"))
        return fail("the recording's log holds no start-up with bots");
    if(!same_lines(expected, got))
        return fail("the replay's log differs from the recording's");
    printf("PASS: the replay%s wrote the recorded log (%zu lines) and ended with status 0\n",
           isolated ? ", without a network," : "", got.size());
    return 0;
}


// ---- Bots through every game type -----------------------------------------------------------

// Match times of a few seconds, in minutes as the game-type line reads them:
// the rotation's, and the replay's, long enough for a client to join and fly
// between the level changes (each stalls the server while the level's graph
// is built, seconds under the sanitizers on a loaded machine).
const char* const short_match_minutes = "0.03";
const char* const replay_match_minutes = "0.15";

// A folder under the working one that the program keeps as its working
// folder (it stays in a folder whose path holds "orvane/exe" instead of
// moving to its own): one short level of each game type, named after its
// type, and links to the program's art. Its absolute path, or empty when it
// cannot be made.
std::string rotation_folder(const std::string& program, const char* minutes, std::string& level_list)
{
    char here[PATH_MAX];
    if(!getcwd(here, sizeof here))
        return "";
    const std::string folder = std::string(here) + "/orvane/exe";
    mkdir((std::string(here) + "/orvane").c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    mkdir((folder + "/levels").c_str(), 0700);
    const std::string art = program.substr(0, program.rfind('/'));
    for(const char* name : {"models", "images", "sfx"})
        if(symlink((art + "/" + name).c_str(), (folder + "/" + name).c_str()) != 0)
            return "";
    level_list.clear();
    for(const orvane::test::game_type_level& level : orvane::test::game_type_levels())
    {
        const std::string text = orvane::test::shipped_level_copy(level.file, minutes);
        std::ofstream out(folder + "/levels/" + level.name + ".txt");
        if(text.empty() || !(out << text))
            return "";
        level_list += (level_list.empty() ? "" : " ") + std::string(level.name) + ".txt";
    }
    return folder;
}

std::vector<std::string> rotation_arguments(const std::string& program, const std::string& levels, uint16_t port,
                                            const std::vector<std::string>& more)
{
    std::vector<std::string> arguments = {program, "-master", "IP:127.0.0.1:" + std::to_string(free_port()),
                                          "-levels", levels, "-hostname", "e2e", "-bots", "2"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    arguments.insert(arguments.end(), {"-dedicated", "IP:127.0.0.1:" + std::to_string(port)});
    return arguments;
}

// Lines of the log holding text.
size_t lines_with(const std::vector<std::string>& lines, const std::string& text)
{
    size_t count = 0;
    for(const std::string& line : lines)
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

// Every level start with bots builds the level's graph, which the bots' log
// shows: the first level's start, then one after each game over.
const char* const level_start = "Generating Navigation Graph...";

// Waits (draining the child's output) until the log at path holds count
// lines with text.
bool wait_for_count(e2e::child_process& child, const std::string& path, const std::string& text, size_t count,
                    int64_t deadline_ms)
{
    std::string line;
    while(e2e::now_ms() < deadline_ms)
    {
        if(lines_with(read_lines(path), text) >= count)
            return true;
        const int64_t next_look = e2e::now_ms() + 100;
        while(child.read_line(line, next_look))
        {
        }
    }
    return false;
}

// The child's resident memory in kB; 0 when it cannot be read.
long resident_kb(pid_t pid)
{
    for(const std::string& line : read_lines("/proc/" + std::to_string(pid) + "/status"))
        if(line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

int check_rotation(const std::string& program)
{
    std::string levels;
    const std::string folder = rotation_folder(program, short_match_minutes, levels);
    if(folder.empty())
        return fail("cannot lay out the levels");
    const std::string log_path = folder + "/orvane.log";
    const size_t level_count = orvane::test::game_type_levels().size();
    e2e::child_process server("server");
    // The bots' log shows each level start (its graph is built).
    if(!server.start(rotation_arguments(program, levels, free_port(), {"-botlog", "1"}), {}, folder))
        return fail("cannot start the server");
    if(!wait_for_count(server, log_path, "Dedicated server", 1, e2e::now_ms() + e2e::patience_ms))
        return fail("the server did not start");

    // Each level is added once, under its type's name.
    std::vector<std::string> added;
    for(const std::string& line : read_lines(log_path))
        if(const size_t at = line.find("Added level "); at != std::string::npos)
            added.push_back(line.substr(line.find(" of type ", at) + 9));
    const std::vector<std::string> types = {"KrizzMatch", "Capture the Flag", "Retrieve", "BustIn",
                                            "Zone Control", "Rabbit", "Soccer", "Hunters"};
    if(added != types)
    {
        for(const std::string& type : added)
            printf("  added: %s\n", type.c_str());
        return fail("the levels were not added once each under their eight types");
    }

    // Twice round: every level reaches game over, and the next one starts.
    // The second round may not keep more memory than the first left.
    const int64_t round_ms = int64_t(level_count) * 30000;
    if(!wait_for_count(server, log_path, level_start, level_count + 1, e2e::now_ms() + round_ms))
        return fail("the first round did not end");
    const long after_first = resident_kb(server.pid());
    if(!wait_for_count(server, log_path, level_start, 2 * level_count + 1, e2e::now_ms() + round_ms))
        return fail("the second round did not end");
    const long after_second = resident_kb(server.pid());
    printf("resident memory: %ld kB after the first round, %ld kB after the second\n", after_first, after_second);
    if(after_first <= 0 || after_second > after_first + after_first / 20)
        return fail("the second round kept more than 5% more memory");

    server.send_signal(SIGTERM);
    if(server.wait_exit(e2e::now_ms() + e2e::patience_ms) != 0)
        return fail("the server did not end with status 0 on SIGTERM");
    const std::vector<std::string> log = read_lines(log_path);
    if(has_line_with(log, "Error") || !has_line_with(log, "Disconnecting connections."))
        return fail("the log misses the shut-down, or holds an error");
    printf("PASS: bots played the eight game types twice round; status 0\n");
    return 0;
}

// The test client's pilot: flies in a slow square and fires, and asks once
// for help when it has a ship.
void pilot_client(e2e::TestClient& client, int64_t started_ms, bool& asked)
{
    const int64_t flown = e2e::now_ms() - started_ms;
    orvane::Move move;
    const int64_t side = (flown / 1500) % 4;
    move.right = side == 0 ? 1.0f : 0.0f;
    move.down = side == 1 ? 1.0f : 0.0f;
    move.left = side == 2 ? 1.0f : 0.0f;
    move.up = side == 3 ? 1.0f : 0.0f;
    move.fire = (flown / 500) % 2 == 0;
    client.screens.input = move;
    orvane::GameConnection* const server = client.connection();
    if(!asked && flown > 3000 && server && own_ship(client))
    {
        // "Help!": the quick-chat clip that asks the nearest bot to escort.
        server->call(&orvane::GameConnection::rpc_c2sSendChatSTE, false, orvane::GameConnection::VoiceSetValue(0),
                     orvane::GameConnection::VoiceCommandValue(30), orvane::indexed_string(client.engine.get_string_table(), "Help!"));
        asked = true;
    }
}

int check_bot_replay(const std::string& program, const std::string& scratch)
{
    std::string levels;
    const std::string folder = rotation_folder(program, replay_match_minutes, levels);
    if(folder.empty())
        return fail("cannot lay out the levels");
    const std::string log_path = folder + "/orvane.log";
    const std::string journal = scratch + "/bots.journal";
    const uint16_t port = free_port();
    std::vector<std::string> recording =
        rotation_arguments(program, levels, port, {"-botskill", "3", "-botchat", "1", "-botlog", "1"});
    recording.insert(recording.begin() + 1, {"-jsave", journal});
    {
        e2e::child_process server("recording");
        if(!server.start(recording, {}, folder))
            return fail("cannot start the recording server");
        if(!wait_for_count(server, log_path, "Dedicated server", 1, e2e::now_ms() + e2e::patience_ms))
            return fail("the recording server did not start");
        e2e::TestClient client("E2E Player");
        // A join the server could not answer while it built a level's graph
        // is tried again.
        bool spawned = false;
        for(int attempt = 0; attempt < 3 && !spawned; attempt++)
        {
            spawned = join_and_spawn(client, server, orvane::address(orvane::named_address::localhost, port));
            if(!spawned)
                leave(client, server);
        }
        if(!spawned)
            return fail("the test client got no ship");
        const int64_t started = e2e::now_ms();
        bool asked = false;
        run_client(client, server, [&] {
            pilot_client(client, started, asked);
            return false;
        }, started + 30000);
        if(!asked)
            return fail("the test client never asked for help");
        server.send_signal(SIGTERM);
        if(server.wait_exit(e2e::now_ms() + e2e::patience_ms) != 0)
            return fail("the recording server did not end with status 0 on SIGTERM");
    }
    const std::vector<std::string> recorded = read_lines(log_path);
    const std::vector<std::string> expected = journaled_part(recorded, recording.size(), 1);
    if(!has_line_with(expected, "client \"E2E Player\" connected.") || lines_with(expected, level_start) < 2 ||
       !has_line_with(expected, "Navigation Graph completed"))
        return fail("the recording's log lacks the client, a level change or the bots' traces");

    bool isolated = false;
    if(!replay_journal(program, journal, port, folder, 120000, isolated))
        return fail("the replay did not end with status 0");
    const std::vector<std::string> replayed = read_lines(log_path);
    if(!has_line_with(replayed, "end of journal at bit"))
        return fail("the replay did not reach the end of the journal");
    if(!same_lines(expected, journaled_part(replayed, 3, 1)))
        return fail("the replay's log differs from the recording's");

    // The comparison has teeth: the same arguments draw fresh seeds, so a
    // second recording logs another run.
    {
        e2e::child_process server("second recording");
        if(!server.start(recording, {}, folder))
            return fail("cannot start the second recording");
        if(!wait_for_count(server, log_path, "Dedicated server", 1, e2e::now_ms() + e2e::patience_ms))
            return fail("the second recording did not start");
        let_run(server, 1000);
        server.send_signal(SIGTERM);
        if(server.wait_exit(e2e::now_ms() + e2e::patience_ms) != 0)
            return fail("the second recording did not end with status 0 on SIGTERM");
    }
    const std::vector<std::string> second = journaled_part(read_lines(log_path), recording.size(), 1);
    const size_t shared = std::min(second.size(), expected.size());
    if(std::equal(second.begin(), second.begin() + ptrdiff_t(shared), expected.begin()))
        return fail("a second recording logged the same run");
    printf("PASS: the bots' run with a client replayed%s line for line (%zu lines); a second recording differs\n",
           isolated ? " without a network" : "", expected.size());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if(argc != 3)
    {
        printf("usage: %s stop|join|flight|bots|replay|rotation|botreplay <orvane program>\n", argv[0]);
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
    else if(check == "rotation")
        result = check_rotation(argv[2]);
    else if(check == "botreplay")
        result = check_bot_replay(argv[2], pattern);
    system((std::string("rm -rf ") + pattern).c_str());
    return result;
}
