// The application object of a player's run, in this process, with its real
// window on the private X server: input injected through XTEST reaches the
// current screen through the journal, frames are letterboxed on the screen,
// Alt+Return switches fullscreen, a recorded run replays the same screen
// calls, a missing GL entry point fails the start, and quit leaves no GL
// call for after the context.

#include "platform/orvane_core.h"

#include "client/client_game.h"
#include "game/game_services.h"
#include "lumarc/gl_api.h"
#include "tests/harness/program_harness.h"
#include "tests/lumarc/private_xvfb.h"
#include "tests/platform/platform_test_support.h"
#include "tests/vantel/spy_screen.h"

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <unistd.h>
#include <vector>

using namespace orvane;
using namespace orvane::test;
using platform_test::LogLines;
using vantel_test::SpyScreen;

namespace
{

// Fills the whole canvas white.
class WhiteScreen : public SpyScreen
{
public:
    void render() override
    {
        SpyScreen::render();
        canvas& C = UIGlobals::get().C;
        C.colorf(1, 1, 1, 1);
        fill_rect(C, 0, 0, 800, 600);
    }
};

// A player's run of the application object in a working directory whose
// path holds "orvane/exe" (so start-up stays there), with sound on OpenAL's
// null output.
class ClientWindow : public window_test
{
protected:
    ClientWindow()
    {
        journal_path = folder.path() + "/run.journal";
        setenv("ALSOFT_DRIVERS", "null", 1);
        // As for the harness's programs: a click just after the focus counts.
        setenv("SDL_MOUSE_FOCUS_CLICKTHROUGH", "1", 1);
    }
    ~ClientWindow() override
    {
        if(core)
            core->quit();
    }

    // Starts a run; the window is found and focused when the start opens
    // one.
    bool start(const std::vector<std::string>& args)
    {
        core = std::make_unique<OrvaneCore>((folder.path() + "/orvane.log").c_str());
        if(!platform_test::init_with(*core, args))
            return false;
        if(core->platform.get_window())
            return find_window();
        return true;
    }

    bool find_window()
    {
        keep_gl_drivers_loaded();
        window = screen->find_window("Orvane Core", getpid());
        return window != 0 && x_input::focus(window);
    }

    void stop()
    {
        core->quit();
        core.reset();
    }

    // One round of the main loop: the pending events, then a step.
    void step()
    {
        SDL_Event event;
        while(SDL_PollEvent(&event))
            core->process_event(&event);
        core->idle();
    }

    bool run_until(const std::function<bool()>& condition, int timeout_ms = 20000)
    {
        return wait_until(condition, timeout_ms, [this] { step(); });
    }

    bool has_call(const SpyScreen& spy, const std::string& start)
    {
        for(const std::string& call : spy.calls)
            if(call.rfind(start, 0) == 0)
                return true;
        return false;
    }

    platform_test::ProgramFolder folder;
    std::string journal_path;
    std::unique_ptr<OrvaneCore> core;
    unsigned long window = 0;
};

// The calls without the repeated downs of a key still down. A key the X
// server holds when the program takes in its focus is reported down by the
// focus and again by its own press, a repeat as a held key's are; the input
// given is read without them. A key's up may carry another code than its
// down (the shifted letter goes down, the plain one up), so an up of a kind
// lets go of every key of that kind.
std::vector<std::string> without_key_repeats(const std::vector<std::string>& calls)
{
    std::vector<std::string> kept;
    std::map<std::string, std::set<std::string>> held; // kind ("key") to its downs
    for(const std::string& call : calls)
    {
        const std::string kind = call.substr(0, call.find(' '));
        const bool down = kind.size() > 4 && kind.compare(kind.size() - 4, 4, "down") == 0;
        const bool up = kind.size() > 2 && kind.compare(kind.size() - 2, 2, "up") == 0;
        const bool key = kind.rfind("key", 0) == 0 || kind.rfind("modifier", 0) == 0 || kind.rfind("special", 0) == 0;
        if(key && down && !held[kind.substr(0, kind.size() - 4)].insert(call).second)
            continue;
        if(key && up)
            held[kind.substr(0, kind.size() - 2)].clear();
        kept.push_back(call);
    }
    return kept;
}

} // namespace

TEST_F(ClientWindow, TheWindowOpensAtItsSizeAndLocksTheMouse)
{
    LogLines log;
    ASSERT_TRUE(start({})) << log.all();
    EXPECT_TRUE(log.has("orvane_game init sfx:"));
    EXPECT_TRUE(log.has("orvane_game Render Init."));
    window_geometry where;
    ASSERT_TRUE(screen->geometry(window, where));
    EXPECT_EQ(where.width, 1600);
    EXPECT_EQ(where.height, 1200);
    EXPECT_EQ(core->ui.windowWidth, 1600);
    EXPECT_EQ(core->ui.windowHeight, 1200);
    EXPECT_TRUE(SDL_GetRelativeMouseMode());
    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_TRUE(core->ui.sceneSurface.is_valid() && core->ui.sceneSurface->isValid());
    EXPECT_TRUE(core->J.hasClient());
}

TEST_F(ClientWindow, AWideWindowShowsTheCanvasBetweenBlackBars)
{
    ASSERT_TRUE(start({}));
    WhiteScreen filled;
    filled.activate();
    ASSERT_TRUE(x_input::resize(window, 1600, 900));
    ASSERT_TRUE(run_until([&] { return core->ui.windowHeight == 900; }));
    EXPECT_EQ(core->ui.windowWidth, 1600);
    ASSERT_TRUE(wait_for_frame(
        window, patience_ms,
        // The frame after the resize may still have the old height.
        [](const rgba_image& frame) {
            return frame.height == 900 && pixel_is(frame, 800, 5, white) && pixel_is(frame, 800, 895, white);
        },
        [this] { step(); }));
    EXPECT_TRUE(region_has_colour(frame(), 0, 0, 200, 900, black));
    EXPECT_TRUE(region_has_colour(frame(), 200, 0, 1200, 900, white));
    EXPECT_TRUE(region_has_colour(frame(), 1400, 0, 200, 900, black));
    EXPECT_EQ(core->ui.sceneSurface->getWidth(), 1200u);
    EXPECT_GT(filled.renders, 0);
}

TEST_F(ClientWindow, AltReturnGoesFullscreenAndBack)
{
    ASSERT_TRUE(start({}));
    SpyScreen spy;
    spy.activate();
    SDL_Window* const sdl_window = core->platform.get_window();
    auto fullscreen = [&] {
        return (SDL_GetWindowFlags(sdl_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    };
    ASSERT_FALSE(fullscreen());

    ASSERT_TRUE(x_input::key("alt+Return"));
    ASSERT_TRUE(run_until(fullscreen));
    EXPECT_TRUE(core->platform.is_fullscreen());
    ASSERT_TRUE(x_input::key("alt+Return"));
    ASSERT_TRUE(run_until([&] { return !fullscreen(); }));
    EXPECT_FALSE(core->platform.is_fullscreen());
    EXPECT_TRUE(SDL_GetWindowFlags(sdl_window) & SDL_WINDOW_RESIZABLE);
    // The screen saw the releases only, never a Return press.
    EXPECT_FALSE(has_call(spy, "keydown 0xd"));
    EXPECT_TRUE(has_call(spy, "keyup 0xd"));
}

// Keys, relative motion and buttons, recorded with -jsave, replay with -jplay
// as the same screen calls between the same ticks.
TEST_F(ClientWindow, RecordedInputReplaysAsTheSameScreenCalls)
{
    SpyScreen recorded;
    ASSERT_TRUE(start({"-jsave", journal_path}));
    recorded.activate();
    ASSERT_TRUE(x_input::key("shift+a"));
    ASSERT_TRUE(x_input::key("F1"));
    ASSERT_TRUE(x_input::mouse_move_relative(25, -10));
    ASSERT_TRUE(x_input::click(1));
    ASSERT_TRUE(x_input::click(3));
    ASSERT_TRUE(run_until([&] { return has_call(recorded, "rightup"); }));
    for(int i = 0; i < 3; i++)
        step();
    stop();
    const std::vector<std::string> expected_start = {"activate", "modifierdown 0", "keydown 0x41"};
    ASSERT_GE(recorded.calls.size(), expected_start.size());
    EXPECT_EQ(std::vector<std::string>(recorded.calls.begin(), recorded.calls.begin() + 3), expected_start);
    EXPECT_TRUE(has_call(recorded, "specialdown 0x4000003a"));
    EXPECT_TRUE(has_call(recorded, "moved ") && has_call(recorded, "mousedown ") && has_call(recorded, "mouseup "))
        << testing::PrintToString(recorded.calls);
    bool relative_motion = false;
    for(const std::string& call : recorded.calls)
        relative_motion = relative_motion || call.find(" 25 -10") != std::string::npos;
    EXPECT_TRUE(relative_motion) << testing::PrintToString(recorded.calls);

    SpyScreen replayed;
    LogLines log;
    ASSERT_TRUE(start({"-jplay", journal_path}));
    step(); // the recorded start-up opens the window again
    replayed.activate();
    ASSERT_TRUE(run_until([&] { return core->J.get_playback_state() != journal_playback_running; }, 20000));
    EXPECT_EQ(core->J.get_playback_state(), journal_playback_finished) << log.all();
    EXPECT_EQ(replayed.calls, recorded.calls);
    EXPECT_EQ(replayed.idles, recorded.idles);
}

// The program itself (build/orvane), given input by XTEST, records it; the
// journal replays here as the same keys, motion and buttons on a screen.
TEST_F(ClientWindow, TheProgramRecordsTheInputItIsGiven)
{
    const std::string recording = folder.path() + "/program.journal";
    {
        program_run game;
        std::string error;
        ASSERT_TRUE(game.start({"-jsave", recording}, error)) << error;
        ASSERT_TRUE(game.wait_for_window(patience_ms));
        ASSERT_TRUE(x_input::key("shift+a"));
        ASSERT_TRUE(x_input::key("F1"));
        ASSERT_TRUE(x_input::mouse_move_relative(25, -10));
        ASSERT_TRUE(x_input::click(1));
        ASSERT_TRUE(x_input::click(3));
        ASSERT_EQ(game.stop(patience_ms), 0);
    }
    SpyScreen replayed;
    ASSERT_TRUE(start({"-jplay", recording}));
    step(); // the recorded start-up
    replayed.activate();
    ASSERT_TRUE(run_until([&] { return core->J.get_playback_state() != journal_playback_running; }, 20000));
    EXPECT_EQ(core->J.get_playback_state(), journal_playback_finished);
    std::vector<std::string> input;
    for(const std::string& call : without_key_repeats(replayed.calls))
        if(call.rfind("moved", 0) != 0 || call.find(" 25 -10") != std::string::npos)
            input.push_back(call);
    ASSERT_GE(input.size(), 11u) << testing::PrintToString(replayed.calls);
    const std::vector<std::string> expected = {"activate",       "modifierdown 0",         "keydown 0x41",
                                               "modifierup 0",   "keyup 0x61",             "specialdown 0x4000003a",
                                               "specialup 0x4000003a"};
    EXPECT_EQ(std::vector<std::string>(input.begin(), input.begin() + 7), expected);
    EXPECT_TRUE(input[7].rfind("moved ", 0) == 0);
    EXPECT_TRUE(input[8].rfind("mousedown ", 0) == 0 && input[9].rfind("mouseup ", 0) == 0 &&
                input[10].rfind("rightdown ", 0) == 0)
        << testing::PrintToString(input);
}

// The GL entry points come from the lookup right after the context is made;
// one missing fails the start like a missing window.
TEST_F(ClientWindow, AMissingGLEntryPointFailsTheStart)
{
    LogLines log;
    core = std::make_unique<OrvaneCore>((folder.path() + "/orvane.log").c_str());
    core->platform.use_gl_lookup([](const char* name) -> void* {
        return strcmp(name, "glGenFramebuffers") == 0 ? nullptr : SDL_GL_GetProcAddress(name);
    });
    char program[] = "orvane";
    char* argv[] = {program};
    EXPECT_FALSE(core->init(1, argv));
    EXPECT_TRUE(log.has("glGenFramebuffers")) << log.all();
    EXPECT_TRUE(log.has("orvane_game Render Init Fail."));
    EXPECT_FALSE(log.has("orvane_game Render Init."));
    EXPECT_TRUE(core->ui.sceneSurface.is_null());
    EXPECT_EQ(core->runResult(), SDL_APP_FAILURE);
    EXPECT_EQ(core->idle(), SDL_APP_FAILURE);
    stop();
}

// The art is read after the window opens; the first file missing fails the
// start (exit status 1) with the start-up's own words, and nothing after it
// is loaded.
TEST_F(ClientWindow, MissingArtFailsTheStart)
{
    std::filesystem::remove("models");
    std::filesystem::copy(repository_root() + "/models", "models");
    std::filesystem::remove("models/shipShield.kvm");
    LogLines log;
    EXPECT_FALSE(start({}));
    EXPECT_TRUE(log.has("orvane_game Render Init."));
    EXPECT_TRUE(log.has("orvane_game Resourcs init Fail.")) << log.all();
    EXPECT_NE(core->art.shipInvulModel, nullptr);
    EXPECT_EQ(core->art.turretPhaser.model, nullptr);
    EXPECT_EQ(core->runResult(), SDL_APP_FAILURE);
    EXPECT_EQ(core->idle(), SDL_APP_FAILURE);
    stop();
}

// -server: the player's client game, its doors filled, hosts on the address
// and joins its own game; the ticks fly it.
TEST_F(ClientWindow, AListenServerStartHostsAndJoinsItsOwnGame)
{
    LogLines log;
    ASSERT_TRUE(start({"-levels", "ctf1.txt", "-server", "IP:127.0.0.1:0"})) << log.all();
    EXPECT_TRUE(core->art.shipModel != nullptr && core->art.sparkTexture.is_valid());
    const GameServices& services = gameServices();
    ASSERT_NE(core->J.clientGame, nullptr);
    EXPECT_EQ(services.clientGame, core->J.clientGame);
    EXPECT_EQ(services.clientSession, core->J.clientGame);
    EXPECT_EQ(services.effects, &core->fx);
    EXPECT_EQ(services.sounds, &core->soundPlayer);
    ASSERT_NE(services.serverGame, nullptr);
    EXPECT_TRUE(run_until([&] { return core->J.clientGame->hasValidControlObject(); }, 20000))
        << "the host's own ship";
    stop();
    EXPECT_EQ(gameServices().clientGame, nullptr) << "quit deletes the client game";
}

namespace
{

// A GL table that forwards to libGL while a context is current and counts
// every call made without one.
int calls_without_context = 0;
std::string first_call_without_context;

template <typename R>
R nothing()
{
    if constexpr(!std::is_void_v<R>)
        return R();
}

bool context_current(const char* name)
{
    if(SDL_GL_GetCurrentContext())
        return true;
    if(calls_without_context++ == 0)
        first_call_without_context = name;
    return false;
}

#define CHECKED_GL(ret, name, params, args)                                                                  \
    ret checked_##name params                                                                                \
    {                                                                                                        \
        if(!context_current(#name) || !gl_libgl().name)                                                      \
            return nothing<ret>();                                                                           \
        return gl_libgl().name args;                                                                         \
    }
LUMARC_GL_ALL(CHECKED_GL)
#undef CHECKED_GL

gl_api checked_table()
{
    gl_api table;
#define CHECKED_ENTRY(ret, name, params, args) table.name = &checked_##name;
    LUMARC_GL_ALL(CHECKED_ENTRY)
#undef CHECKED_ENTRY
    return table;
}

} // namespace

// Quit releases the render surfaces while the context is current, then
// closes it: nothing after, the application's destructors included, calls GL.
TEST_F(ClientWindow, QuitLeavesNoGLCallForAfterTheContext)
{
    const gl_api checked = checked_table();
    const gl_api* const previous = gl_install(&checked);
    calls_without_context = 0;
    {
        ASSERT_TRUE(start({}));
        WhiteScreen filled;
        filled.activate();
        ASSERT_TRUE(run_until([&] { return filled.renders >= 2; }));
        ASSERT_TRUE(core->ui.sceneSurface->isValid());
        core->quit();
        EXPECT_TRUE(core->ui.sceneSurface.is_null());
        EXPECT_EQ(core->platform.get_window(), nullptr);
        core.reset();
    }
    gl_install(previous);
    EXPECT_EQ(calls_without_context, 0) << "first: " << first_call_without_context;
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}
