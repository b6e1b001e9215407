// End-to-end check of joining a level of many walls: the program as a
// dedicated server on 127.0.0.1 hosts one level, and the test client joins.
//
//   e2e_wall_join_check <walls> <orvane>   a level of <walls> wall lines,
//                                          each one segment at a place of
//                                          its own
//   e2e_wall_join_check most <orvane>      as many such lines as the level
//                                          reader takes (32 KiB)
//   e2e_wall_join_check most-voids <orvane> as many one-segment voids
//
// The client must receive every wall (one segment each in its game), hear
// that the level's start is complete (it gets its ship), and stay connected
// while the server ticks on; the server must drop no one. While the walls
// still arrive, the match clock the player sees must be the server's: known,
// and within the level's match time less the time since the server started
// (the level's match is shorter than the game's default, so a clock that
// fell back on that shows too much). Status 0 on success.

#include "game/game_type.h"
#include "game/level_loader.h"
#include "game/object_type_mask.h"
#include "game/ship.h"
#include "tests/e2e/dedicated_server.h"
#include "tests/e2e/test_client.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{

using e2e::free_port;
using e2e::has_line_with;
using e2e::read_lines;
using e2e::run_client;

int fail(const char* what)
{
    printf("FAIL: %s\n", what);
    return 1;
}

// A four-minute match.
const char* const level_start = "GameType 4\nTeam Blue 0 0 1\nSpawn 0 -4 -4\n";
constexpr int64_t match_ms = 4 * 60 * 1000;
// Below this many lines the walls may all come in one packet or two, with
// no moment to look at the clock in between.
constexpr uint32_t clock_check_lines = 500;

// Wall line i: one segment one grid unit long, on a grid of its own places
// (the lines never cross, so the client's wall mesh stays plain).
std::string wallLine(uint32_t i, bool voids)
{
    const uint32_t x = (i % 60) * 2, y = (i / 60) * 2;
    const std::string ends = std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x + 1) + " " +
                             std::to_string(y);
    return (voids ? "Void " : "BarrierMaker 9 ") + ends + "\n";
}

// The level of count lines; with count 0, as many as the reader takes.
std::string wallLevel(uint32_t count, bool voids, uint32_t& lines)
{
    std::string text = level_start;
    for(lines = 0; count == 0 || lines < count; lines++)
    {
        const std::string line = wallLine(lines, voids);
        if(count == 0 && text.size() + line.size() > orvane::LevelLoader::max_file_size)
            break;
        text += line;
    }
    return text;
}

// A folder the program takes as its own (its path holds "orvane/exe"), with
// the level in levels/. Its absolute path, or empty.
std::string levelFolder(const std::string& text)
{
    char here[PATH_MAX];
    if(!getcwd(here, sizeof here))
        return "";
    const std::string folder = std::string(here) + "/orvane/exe";
    mkdir((std::string(here) + "/orvane").c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    mkdir((folder + "/levels").c_str(), 0700);
    std::ofstream out(folder + "/levels/walls.txt");
    return out << text ? folder : "";
}

uint32_t wallsOf(orvane::Game* game)
{
    uint32_t count = 0;
    for(orvane::GameObject* object : game->getGameObjectList())
        count += (object->getObjectTypeMask() & orvane::BarrierType) && !object->isDeleted() ? 1 : 0;
    return count;
}

// The clock the client shows while the walls arrive, looked at once per
// client tick between the first wall and the last: a server that started
// at launched has at most match_ms and at least match_ms less the time
// since then left (the client counts down as the server does).
struct ClockWatch
{
    int64_t launched = 0;
    uint32_t looks = 0;
    std::string wrong;

    void look(orvane::Game* game, uint32_t lines)
    {
        orvane::GameType* const gameType = game->getGameType();
        const uint32_t walls = gameType ? wallsOf(game) : 0;
        if(!wrong.empty() || walls == 0 || walls >= lines)
            return;
        looks++;
        const int64_t shown = gameType->getRemainingGameTime();
        const int64_t least = match_ms - (e2e::now_ms() - launched) - 1000;
        if(!gameType->isTimeKnown())
            wrong = "the clock is not known with " + std::to_string(walls) + " walls in";
        else if(shown > match_ms || shown < least)
            wrong = "the clock shows " + std::to_string(shown) + " ms left with " + std::to_string(walls) +
                    " walls in; the server has " + std::to_string(least + 1000) + " to " + std::to_string(match_ms);
    }
};

int checkJoin(const std::string& program, uint32_t count, bool voids)
{
    uint32_t lines = 0;
    const std::string text = wallLevel(count, voids, lines);
    printf("a level of %u wall lines, %zu bytes\n", lines, text.size());
    const std::string folder = levelFolder(text);
    if(folder.empty())
        return fail("cannot lay out the level");
    const std::string log_path = folder + "/orvane.log";
    const uint16_t port = free_port();
    e2e::child_process server("server");
    ClockWatch clock;
    clock.launched = e2e::now_ms();
    if(!server.start(e2e::server_arguments(program, port, free_port(), "walls.txt"), {}, folder))
        return fail("cannot start the server");
    const auto started = [&] { return has_line_with(read_lines(log_path), "Dedicated server"); };
    for(const int64_t deadline = e2e::now_ms() + e2e::patience_ms; !started();)
        if(e2e::now_ms() > deadline)
            return fail("the server did not start");
        else
            e2e::let_run(server, 20);

    e2e::TestClient client("Mason");
    const int64_t joined_at = e2e::now_ms();
    orvane::joinGame(orvane::address(orvane::named_address::localhost, port), 0, false);
    const auto shipped = [&] {
        orvane::GameConnection* const connection = client.connection();
        return connection && dynamic_cast<orvane::Ship*>(connection->getControlObject()) != nullptr;
    };
    // Until the ship comes or the connection, once made, ends. At the game
    // connection's 2000 bytes a second, about 100 walls a second.
    bool connected = false;
    const auto settled = [&] {
        connected = connected || client.established();
        if(!shipped())
            clock.look(client.game, lines);
        return shipped() || (connected && !client.established());
    };
    run_client(client, server, settled, e2e::now_ms() + e2e::patience_ms + int64_t(lines) * 30);
    if(connected && !client.established())
        return fail("the connection ended during the join");
    if(!shipped())
        return fail("the client did not get its ship: the level's start never completed");
    const int64_t took = e2e::now_ms() - joined_at;
    if(!clock.wrong.empty())
    {
        printf("  %s\n", clock.wrong.c_str());
        return fail("the match clock was wrong while the walls arrived");
    }
    if(lines >= clock_check_lines && clock.looks == 0)
        return fail("no moment between the first wall and the last to look at the clock");
    if(wallsOf(client.game) != lines)
    {
        printf("  walls in the client's game: %u of %u\n", wallsOf(client.game), lines);
        return fail("the client did not receive every wall");
    }
    // Connected a while longer: nothing the join left behind ends it.
    const orvane::ref_ptr<orvane::GameConnection> held = client.connection();
    run_client(client, server, [] { return false; }, e2e::now_ms() + 1500);
    if(!client.established() || client.connection() != held.get_pointer())
        return fail("the client's connection ended after the join");
    const std::vector<std::string> log = read_lines(log_path);
    if(!has_line_with(log, "client \"Mason\" connected.") || has_line_with(log, "disconnecting") ||
       has_line_with(log, "connection ended"))
        return fail("the server's log misses the client, or shows a connection it ended");
    printf("PASS: %u wall lines joined in %lld ms, every wall received, the clock right at %u looks, the client kept "
           "its connection\n",
           lines, (long long)took, clock.looks);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if(argc != 3)
    {
        printf("usage: %s <walls>|most|most-voids <orvane program>\n", argv[0]);
        return 2;
    }
    const std::string what = argv[1];
    const bool voids = what == "most-voids";
    const uint32_t count = what == "most" || voids ? 0 : uint32_t(strtoul(argv[1], nullptr, 10));
    if(count == 0 && what != "most" && !voids)
        return fail("the wall count must be a number above 0, most or most-voids");
    char pattern[] = "/tmp/orvane_walls_XXXXXX";
    if(!mkdtemp(pattern) || chdir(pattern) != 0)
        return fail("cannot make a working folder");
    const int result = checkJoin(argv[2], count, voids);
    system((std::string("rm -rf ") + pattern).c_str());
    return result;
}
