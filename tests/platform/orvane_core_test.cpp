#include "platform/orvane_core.h"

#include "core/base_type_io.h"
#include "game/game.h"
#include "game/game_services.h"
#include "game/server_game.h"
#include "tests/platform/platform_test_support.h"
#include "tests/support/taken_port.h"

#include <SDL.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace orvane;
using platform_test::LogLines;
using platform_test::ScratchFolder;

namespace
{

std::vector<uint8_t> read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> read_lines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for(std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Bits of a journal file image, least significant bit of each byte first.
uint32_t bits_at(const std::vector<uint8_t>& bytes, uint32_t position, uint32_t width)
{
    uint32_t value = 0;
    for(uint32_t i = 0; i < width; i++, position++)
        value |= uint32_t(bytes[position / 8] >> (position % 8) & 1) << i;
    return value;
}

// The application in a working directory whose path holds "orvane/exe", so
// start-up stays there, with one small level in a levels folder of its own
// (not the link to the shipped levels that the program folder makes). No
// display is reachable (a run without -dedicated fails to open its window)
// and sound goes to OpenAL's null output.
class Application : public testing::Test
{
protected:
    Application()
    {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("ALSOFT_DRIVERS", "null", 1);
        std::filesystem::remove("levels");
        std::filesystem::create_directories("levels");
        std::ofstream("levels/square.txt") << "GridSize 128\nBotsPerTeam 1\n";
        log_path = folder.path() + "/orvane.log";
        journal_path = folder.path() + "/run.journal";
    }

    std::unique_ptr<OrvaneCore> make_core() { return std::make_unique<OrvaneCore>(log_path.c_str()); }

    bool init(OrvaneCore& core, std::vector<std::string> args) { return platform_test::init_with(core, args); }

    // One main-loop step that finds more than 10 ms of real time gone.
    SDL_AppResult tick(OrvaneCore& core)
    {
        core.J.tickClock.lastTickTime = orvane::time::get_monotonic() - orvane::time(15);
        return core.idle();
    }

    // Main-loop steps until the run ends; CONTINUE when it did not within
    // the bound.
    SDL_AppResult run_out(OrvaneCore& core)
    {
        for(int step = 0; step < 10000; step++)
            if(const SDL_AppResult result = core.idle(); result != SDL_APP_CONTINUE)
                return result;
        return SDL_APP_CONTINUE;
    }

    ServerGame* server() { return static_cast<ServerGame*>(gameServices().serverGame); }

    // Quiet: no master server is asked for (address any:0 means none).
    const std::vector<std::string> dedicated = {"-master", "any:0", "-levels", "square.txt", "-dedicated",
                                                "IP:127.0.0.1:0"};

    platform_test::ProgramFolder folder;
    std::string log_path;
    std::string journal_path;
};

} // namespace

TEST_F(Application, TheLogFileStartsWithItsHeaderAndTheDoorsAreFilledForTheRun)
{
    {
        auto core = make_core();
        EXPECT_EQ(gameServices().typeDatabase, &core->J.typeDatabase);
        EXPECT_EQ(gameServices().random, &core->J.random);
        EXPECT_EQ(context::get_current(), &core->J.engine);
        EXPECT_EQ(core->J.stringTable, core->J.engine.get_string_table());
    }
    EXPECT_EQ(gameServices().typeDatabase, nullptr);
    EXPECT_EQ(gameServices().random, nullptr);
    EXPECT_EQ(read_lines(log_path).at(0), "------ Orvane Core Log File ------");
}

// The journal stores the entry numbers: 0 to 9 the input (button up before
// button down), 10 the tick, 11 the start-up.
TEST_F(Application, EntryPointsHaveTheirJournalNumbers)
{
    struct Row
    {
        void (*make_call)(OrvaneCoreJournal&);
        uint32_t number;
    };
    const Row rows[] = {
        {[](OrvaneCoreJournal& j) { j.call(&vantel_journal::key, 97u, true, 0u); }, 3},
        {[](OrvaneCoreJournal& j) { j.call(&vantel_journal::gamepad_buttonup, 1u, 2u); }, 7},
        {[](OrvaneCoreJournal& j) { j.call(&vantel_journal::gamepad_buttondown, 1u, 2u); }, 8},
        {[](OrvaneCoreJournal& j) { j.call(&OrvaneCoreJournal::idle, 10u); }, 10},
        {[](OrvaneCoreJournal& j) { j.call(&OrvaneCoreJournal::startup, array<string>()); }, 11},
    };
    for(const Row& row : rows)
    {
        auto core = make_core();
        core->J.set_current_on_thread();
        ASSERT_TRUE(core->J.start_record(journal_path.c_str()));
        row.make_call(core->J);
        core->J.end_record();
        const std::vector<uint8_t> bytes = read_file(journal_path);
        ASSERT_GE(bytes.size(), 7u);
        EXPECT_EQ(bits_at(bytes, 32, 16), 0x1234u);
        EXPECT_EQ(bits_at(bytes, 48, 4), row.number);
    }
}

TEST_F(Application, ArgumentsAreLoggedAsTheyAreButPasswordsAreNot)
{
    LogLines log;
    auto core = make_core();
    EXPECT_FALSE(init(*core, {"-hostname", "100% fun", "-PASSWORD", "s3cret", "-adminpassword", "adm1n"}));
    EXPECT_TRUE(log.has("orvane_game 100% fun"));
    EXPECT_TRUE(log.has("orvane_game -PASSWORD"));
    EXPECT_EQ(log.count("orvane_game ****"), 2u);
    core.reset();
    for(const std::string& line : read_lines(log_path))
    {
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
        EXPECT_EQ(line.find("adm1n"), std::string::npos) << line;
    }
}

TEST_F(Application, AWorkingDirectoryInAnOrvaneExeFolderIsKept)
{
    LogLines log;
    auto core = make_core();
    init(*core, {});
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(folder.path()));
    EXPECT_TRUE(log.has("CWD = \"" + folder.path() + "\""));
    EXPECT_FALSE(log.has("Setting CWD"));
}

TEST_F(Application, ElsewhereTheProgramMovesIntoItsOwnFolder)
{
    ScratchFolder elsewhere;
    std::filesystem::current_path(elsewhere.path);
    LogLines log;
    auto core = make_core();
    init(*core, {});
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(std::filesystem::current_path(), program.parent_path());
    EXPECT_TRUE(log.has("Setting CWD to \"" + program.parent_path().string() + "\""));
}

// More arguments than a journal entry holds, or a longer one, are refused
// before the start-up is journaled: nothing is recorded and nothing starts.
TEST_F(Application, TooManyOrTooLongArgumentsAreRefusedBeforeStartUp)
{
    std::vector<std::string> many(129, "-window");
    std::vector<std::string> long_one = {"-hostname", std::string(256, 'h')};
    for(std::vector<std::string> args : {many, long_one})
    {
        LogLines log;
        args.insert(args.begin(), {"-jsave", journal_path});
        auto core = make_core();
        EXPECT_FALSE(init(*core, args));
        EXPECT_TRUE(log.has("Error: 129 arguments; the program takes at most 128") ||
                    log.has("Error: argument 2 is longer than 255 characters"))
            << log.all();
        EXPECT_FALSE(std::filesystem::exists(journal_path));
        EXPECT_FALSE(log.has("init sfx:")); // start-up never ran
    }
    // The most the program takes: start-up runs (and refuses the number).
    std::vector<std::string> most(124, "-window");
    most.insert(most.end(), {"-maxplayers", "1000", "-hostname", std::string(255, 'h')});
    auto core = make_core();
    LogLines log;
    init(*core, most);
    EXPECT_TRUE(log.has("Error: -maxplayers")) << log.all();
}

TEST_F(Application, StartUpFailuresEndTheRunWithAFailureStatus)
{
    struct Row
    {
        std::vector<std::string> args;
        const char* error;
    };
    const Row rows[] = {
        {{"-master", "127.0.0.1:", "-dedicated"}, "Error: -master: \"127.0.0.1:\""},
        {{"-maxplayers", "1000", "-dedicated"}, "Error: -maxplayers"},
        {{"-jplay", "/nonexistent/run.journal"}, "Error: cannot play back the journal file \"/nonexistent/run.journal\""},
        {{"-jsave", "/nonexistent/run.journal"}, "Error: cannot record the journal file \"/nonexistent/run.journal\""},
        {{"-dedicated", "-jsave"}, "Error: -jsave needs a journal file name"},
    };
    for(const Row& row : rows)
    {
        SCOPED_TRACE(testing::PrintToString(row.args));
        LogLines log;
        auto core = make_core();
        EXPECT_FALSE(init(*core, row.args));
        EXPECT_TRUE(log.has(row.error)) << log.all();
        EXPECT_EQ(gameServices().serverGame, nullptr);
        if(core->J.quitRequested)
        {
            EXPECT_EQ(core->idle(), SDL_APP_FAILURE);
            SDL_Event quit;
            SDL_zero(quit);
            quit.type = SDL_QUIT;
            EXPECT_EQ(core->process_event(&quit), SDL_APP_FAILURE);
        }
        core->quit();
    }
}

TEST_F(Application, ADedicatedServerThatCannotBindItsPortDoesNotStart)
{
    const test_support::taken_port held;
    ASSERT_TRUE(held.bound());
    const std::string taken = "IP:127.0.0.1:" + std::to_string(held.port());

    LogLines log;
    auto core = make_core();
    EXPECT_FALSE(init(*core, {"-master", "any:0", "-levels", "square.txt", "-dedicated", taken}));
    EXPECT_TRUE(log.has("Cannot host a game on localhost:" + std::to_string(held.port())));
    EXPECT_EQ(gameServices().serverGame, nullptr);
    EXPECT_EQ(core->runResult(), SDL_APP_FAILURE);
}

TEST_F(Application, ADedicatedRunTicksItsServerAndEndsItOnQuit)
{
    LogLines log;
    auto core = make_core();
    ASSERT_TRUE(init(*core, dedicated)) << log.all();
    ASSERT_NE(server(), nullptr);
    EXPECT_TRUE(log.has("Added level  of type KrizzMatch")) << log.all();
    EXPECT_TRUE(log.has("Dedicated server \"Orvane Core Game\" on localhost:0"));
    EXPECT_EQ(server()->getLevelCount(), 1u);
    // No sound, no video.
    EXPECT_FALSE(log.has("init sfx:"));
    EXPECT_EQ(SFXManager::get_active(), nullptr);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_FALSE(core->J.hasClient());

    EXPECT_EQ(tick(*core), SDL_APP_CONTINUE);
    const uint32_t first_tick = server()->getCurrentTime();
    EXPECT_GE(first_tick, 15u);
    // Under 10 ms since the last tick (counted from now, so a slow machine
    // does not make it one): no tick.
    core->J.tickClock.lastTickTime = orvane::time::get_monotonic();
    EXPECT_EQ(core->idle(), SDL_APP_CONTINUE);
    EXPECT_EQ(server()->getCurrentTime(), first_tick);

    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    EXPECT_EQ(core->process_event(&quit), SDL_APP_SUCCESS);
    core->quit();
    EXPECT_EQ(gameServices().serverGame, nullptr);
    // The last lines, those of the shut-down, are the server's: nothing drew.
    const std::vector<std::string> written = read_lines(log_path);
    ASSERT_GE(written.size(), 2u);
    EXPECT_EQ(written[written.size() - 2], "server:notify_socket Disconnecting connections.");
    EXPECT_EQ(written.back(), "server:notify_socket Done.");
}

// A player's run needs a window: without a display start-up stops after
// sound, before the UI globals, and the run fails.
TEST_F(Application, AClientStartWithoutADisplayFailsTheRun)
{
    LogLines log;
    auto core = make_core();
    EXPECT_FALSE(init(*core, {"-name", "Bob"}));
    EXPECT_TRUE(log.has("vantel Error: SDL/GL init failed: ")) << log.all();
    EXPECT_TRUE(log.has("orvane_game Render Init Fail."));
    EXPECT_FALSE(log.has("orvane_game Render Init."));
    EXPECT_TRUE(core->ui.sceneSurface.is_null());
    EXPECT_EQ(core->idle(), SDL_APP_FAILURE);
    core->quit();
    EXPECT_EQ(core->platform.get_window(), nullptr);
}

// Once a quit is requested no step ticks and every answer ends the run.
TEST_F(Application, AQuitRequestEndsTheRunAtTheNextStep)
{
    auto core = make_core();
    ASSERT_TRUE(init(*core, dedicated));
    core->J.quitRequested = true;
    const uint32_t before = server()->getCurrentTime();
    EXPECT_EQ(tick(*core), SDL_APP_SUCCESS);
    EXPECT_EQ(server()->getCurrentTime(), before);
    SDL_Event key;
    SDL_zero(key);
    key.type = SDL_KEYDOWN;
    EXPECT_EQ(core->process_event(&key), SDL_APP_SUCCESS);
    core->quit();
}

TEST_F(Application, ARecordedRunReplaysItsStartUpAndTicksAndEndsWithStatusZero)
{
    std::vector<uint32_t> recorded_times;
    {
        auto core = make_core();
        std::vector<std::string> args = dedicated;
        args.insert(args.begin(), {"-jsave", journal_path});
        ASSERT_TRUE(init(*core, args));
        for(int i = 0; i < 3; i++)
        {
            tick(*core);
            recorded_times.push_back(server()->getCurrentTime());
        }
        core->quit();
    }
    // The recording was finished at quit: its header counts every bit.
    const std::vector<uint8_t> bytes = read_file(journal_path);
    EXPECT_EQ((bits_at(bytes, 0, 32) + 7) / 8, bytes.size());

    LogLines log;
    auto core = make_core();
    ASSERT_TRUE(init(*core, {"-jplay", journal_path, "-name", "ignored"}));
    EXPECT_EQ(core->idle(), SDL_APP_CONTINUE); // the recorded start-up
    ASSERT_NE(server(), nullptr);
    std::vector<uint32_t> replayed_times;
    for(int i = 0; i < 3; i++)
    {
        EXPECT_EQ(core->idle(), SDL_APP_CONTINUE);
        replayed_times.push_back(server()->getCurrentTime());
    }
    EXPECT_EQ(replayed_times, recorded_times);
    EXPECT_EQ(core->idle(), SDL_APP_SUCCESS);
    EXPECT_TRUE(log.has("end of journal")) << log.all();
    EXPECT_FALSE(log.has("init sfx:")); // the live arguments would start a client
    core->quit();
}

TEST_F(Application, ADamagedJournalEndsThePlaybackWithAFailureStatusAndTheFailedCheck)
{
    {
        auto core = make_core();
        std::vector<std::string> args = dedicated;
        args.insert(args.begin(), {"-jsave", journal_path});
        ASSERT_TRUE(init(*core, args));
        tick(*core);
        core->quit();
    }
    std::vector<uint8_t> bytes = read_file(journal_path);
    bytes[4] ^= 0xFF; // the first entry's begin token
    std::ofstream(journal_path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    LogLines log;
    auto core = make_core();
    ASSERT_TRUE(init(*core, {"-jplay", journal_path}));
    EXPECT_EQ(run_out(*core), SDL_APP_FAILURE);
    EXPECT_TRUE(log.has("journal playback failed at bit 32")) << log.all();
    core->quit();
    core.reset();

    std::ofstream(journal_path, std::ios::binary | std::ios::trunc) << "ab";
    auto short_one = make_core();
    ASSERT_TRUE(init(*short_one, {"-jplay", journal_path}));
    EXPECT_EQ(run_out(*short_one), SDL_APP_FAILURE);
    short_one->quit();
}
