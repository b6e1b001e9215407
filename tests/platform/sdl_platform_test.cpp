/*
 * Checks how sdl_platform turns SDL events into input calls on a vantel_journal. NotingJournal
 * notes each call as formatted text, so a test clears its calls, sends events through
 * process_event and compares the notes. Further tests cover focus loss, quit, the windowless state
 * and face_button_labels; the VirtualGamepad tests attach a virtual pad to SDL to check opening,
 * announcing and removal, and that a mapping cut to max_gamepad_text survives recording and replay
 * through a journal file.
 */
#include "platform/sdl_platform.h"

#include "core/base_type_io.h"
#include "platform/gamepad_labels.h"
#include "tests/platform/platform_test_support.h"
#include "tests/support/format.h"
#include "vantel/vantel_journal.h"

#include <SDL.h>

#include <string>
#include <vector>

using namespace orvane;

namespace
{

using test_support::format;

// Notes every input entry point it receives, as text.
class NotingJournal : public vantel_journal
{
public:
    void windowResized(int w, int h) override { calls.push_back(format("windowResized %d %d", w, h)); }
    void mouseDragged(int x, int y, float dx, float dy) override
    {
        calls.push_back(format("mouseDragged %d %d %g %g", x, y, dx, dy));
    }
    void mouseMoved(int x, int y, float dx, float dy) override
    {
        calls.push_back(format("mouseMoved %d %d %g %g", x, y, dx, dy));
    }
    void key(unsigned int code, bool down, unsigned int mods) override
    {
        // %#x prints the code and mods in hex with a 0x prefix, except a zero, which prints as
        // plain 0: SDLK_F2 with no mods gives "key 0x4000003b 0 0".
        calls.push_back(format("key %#x %d %#x", code, down, mods));
    }
    void mouseButton(int button, bool down, int x, int y) override
    {
        calls.push_back(format("mouseButton %d %d %d %d", button, down, x, y));
    }
    void gamepad_added(unsigned int id, string name, string mapping, unsigned int south, unsigned int east,
                       unsigned int west, unsigned int north) override
    {
        // Name and mapping are kept apart from calls so they can be compared whole, while the call
        // text holds only the id and the four labels.
        names.push_back(name.c_str());
        mappings.push_back(mapping.c_str());
        calls.push_back(format("gamepad_added %u %u %u %u %u", id, south, east, west, north));
    }
    void gamepad_removed(unsigned int id) override { calls.push_back(format("gamepad_removed %u", id)); }
    void gamepad_buttondown(unsigned int id, unsigned int b) override
    {
        calls.push_back(format("gamepad_buttondown %u %u", id, b));
    }
    void gamepad_buttonup(unsigned int id, unsigned int b) override
    {
        calls.push_back(format("gamepad_buttonup %u %u", id, b));
    }
    void gamepad_axis(unsigned int id, unsigned int axis, float value) override
    {
        // %.7g prints whole values bare, so the ends of an axis show as "-1" and "1".
        calls.push_back(format("gamepad_axis %u %u %.7g", id, axis, value));
    }

    std::vector<std::string> calls;
    std::vector<std::string> names;
    std::vector<std::string> mappings;
};

// Everything but the type is zeroed, so fields a row leaves unset, such as repeat, mod or motion
// state, are 0.
SDL_Event event_of(uint32_t type)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    return event;
}

class SdlPlatform : public testing::Test
{
protected:
    // journal is declared before platform, so it is built first and destroyed after the platform
    // that holds its address.
    SdlPlatform() { platform.use_journal(&journal); }

    SDL_AppResult send(SDL_Event event) { return platform.process_event(&event); }

    NotingJournal journal;
    sdl_platform platform;
};

} // namespace

TEST_F(SdlPlatform, EventsBecomeJournaledInputCalls)
{
    struct Row
    {
        SDL_Event event;
        const char* call; // null: no call
    };
    std::vector<Row> rows;
    auto add = [&](SDL_Event event, const char* call) { rows.push_back(Row{event, call}); };

    SDL_Event e = event_of(SDL_WINDOWEVENT);
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = 1600;
    e.window.data2 = 900;
    add(e, "windowResized 1600 900");
    // Same event with only the sub-type changed: a move gives no call, only a size change does.
    e.window.event = SDL_WINDOWEVENT_MOVED;
    add(e, nullptr);

    e = event_of(SDL_KEYDOWN);
    e.key.keysym.sym = SDLK_a;
    e.key.keysym.mod = KMOD_LSHIFT;
    add(e, "key 0x61 1 0x1");
    e.key.repeat = 1;
    add(e, "key 0x61 1 0x1");
    e = event_of(SDL_KEYUP);
    e.key.keysym.sym = SDLK_F2;
    add(e, "key 0x4000003b 0 0");

    e = event_of(SDL_MOUSEMOTION);
    e.motion.x = 10;
    e.motion.y = 20;
    e.motion.xrel = -3;
    e.motion.yrel = 4;
    // With the left button held the motion is a drag; with only the right button held it is an
    // ordinary move.
    e.motion.state = SDL_BUTTON_LMASK;
    add(e, "mouseDragged 10 20 -3 4");
    e.motion.state = SDL_BUTTON_RMASK;
    add(e, "mouseMoved 10 20 -3 4");

    e = event_of(SDL_MOUSEBUTTONDOWN);
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 7;
    e.button.y = 8;
    add(e, "mouseButton 3 1 7 8");
    e.type = SDL_MOUSEBUTTONUP;
    add(e, "mouseButton 3 0 7 8");

    e = event_of(SDL_CONTROLLERAXISMOTION);
    e.caxis.which = 4;
    e.caxis.axis = SDL_CONTROLLER_AXIS_RIGHTY;
    // The extremes -32768 and 32767 come out as -1 and 1, and 0 stays 0; the right-y axis is
    // number 3.
    e.caxis.value = -32768;
    add(e, "gamepad_axis 4 3 -1");
    e.caxis.value = 32767;
    add(e, "gamepad_axis 4 3 1");
    e.caxis.value = 0;
    add(e, "gamepad_axis 4 3 0");

    e = event_of(SDL_CONTROLLERBUTTONDOWN);
    e.cbutton.which = 4;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_START;
    add(e, "gamepad_buttondown 4 6");
    e.type = SDL_CONTROLLERBUTTONUP;
    add(e, "gamepad_buttonup 4 6");

    e = event_of(SDL_CONTROLLERDEVICEREMOVED);
    e.cdevice.which = 99; // never opened
    add(e, nullptr);
    add(event_of(SDL_JOYBUTTONDOWN), nullptr);
    add(event_of(SDL_TEXTINPUT), nullptr);

    for(const Row& row : rows)
    {
        SCOPED_TRACE(row.call ? row.call : "no call");
        // Cleared per row, so each row is checked against the calls its own event made.
        journal.calls.clear();
        EXPECT_EQ(send(row.event), SDL_APP_CONTINUE);
        EXPECT_EQ(journal.calls, row.call ? std::vector<std::string>{row.call} : std::vector<std::string>{});
    }
}

// Once the window has lost the focus, the player's releases go elsewhere:
// whatever went down and not up is released, once.
TEST_F(SdlPlatform, LosingTheFocusReleasesWhatIsHeld)
{
    SDL_Event e = event_of(SDL_KEYDOWN);
    e.key.keysym.sym = SDLK_w;
    send(e);
    e.key.keysym.sym = SDLK_a;
    send(e);
    // e still names a, so a goes up and has nothing left to release; only w stays held.
    e.type = SDL_KEYUP;
    send(e);
    e = event_of(SDL_MOUSEBUTTONDOWN);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 7;
    e.button.y = 8;
    send(e);
    // The mouse moves after the press, so the release is reported at the last position 30, 40, not
    // at 7, 8.
    e = event_of(SDL_MOUSEMOTION);
    e.motion.x = 30;
    e.motion.y = 40;
    send(e);
    e = event_of(SDL_CONTROLLERBUTTONDOWN);
    e.cbutton.which = 4;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
    send(e);
    e = event_of(SDL_CONTROLLERAXISMOTION);
    e.caxis.which = 4;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    e.caxis.value = -32768;
    send(e);
    // An axis already at 0 needs no reset, so only the left-y axis (number 1) is set back to 0.
    e.caxis.axis = SDL_CONTROLLER_AXIS_RIGHTX;
    e.caxis.value = 0;
    send(e);

    SDL_Event lost = event_of(SDL_WINDOWEVENT);
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    journal.calls.clear();
    EXPECT_EQ(send(lost), SDL_APP_CONTINUE);
    // Expected order: keys, then mouse buttons, then gamepad buttons (left shoulder is 9), then
    // axes.
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"key 0x77 0 0", "mouseButton 1 0 30 40",
                                                       "gamepad_buttonup 4 9", "gamepad_axis 4 1 0"}));
    journal.calls.clear();
    // The first release cleared the held state, so a second focus loss has nothing to send.
    send(lost);
    EXPECT_TRUE(journal.calls.empty()) << "released once";
}

TEST_F(SdlPlatform, TheQuitEventEndsTheRunWithoutACall)
{
    EXPECT_EQ(send(event_of(SDL_QUIT)), SDL_APP_SUCCESS);
    EXPECT_TRUE(journal.calls.empty());
}

TEST_F(SdlPlatform, WithoutAJournalInputIsIgnored)
{
    // Built without use_journal: a key still lets the run go on and quit still ends it.
    sdl_platform alone;
    SDL_Event key = event_of(SDL_KEYDOWN);
    EXPECT_EQ(alone.process_event(&key), SDL_APP_CONTINUE);
    SDL_Event quit = event_of(SDL_QUIT);
    EXPECT_EQ(alone.process_event(&quit), SDL_APP_SUCCESS);
}

TEST_F(SdlPlatform, WithoutAWindowTheSizeIsZeroAndNothingSwitches)
{
    // Started at -1 so the test sees that get_canvas_size writes 0 rather than leaving the values.
    int width = -1, height = -1;
    platform.get_canvas_size(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_FALSE(platform.set_fullscreen(true));
    EXPECT_FALSE(platform.is_fullscreen());
    EXPECT_FALSE(platform.set_mouse_lock(true));
    platform.present();
    platform.shutdown();
    platform.shutdown();
}

TEST(GamepadLabels, FaceButtonLabelsFollowTheControllerType)
{
    struct Row
    {
        int type;
        uint32_t labels[4];
    };
    // PlayStation types share one set, the two Nintendo types another, and every other type,
    // unknown and virtual included, gets 1, 2, 3, 4.
    const Row rows[] = {
        {SDL_CONTROLLER_TYPE_PS4, {5, 6, 7, 8}},
        {SDL_CONTROLLER_TYPE_PS5, {5, 6, 7, 8}},
        {SDL_CONTROLLER_TYPE_PS3, {5, 6, 7, 8}},
        {SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO, {2, 1, 4, 3}},
        {SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR, {2, 1, 4, 3}},
        {SDL_CONTROLLER_TYPE_XBOXONE, {1, 2, 3, 4}},
        {SDL_CONTROLLER_TYPE_VIRTUAL, {1, 2, 3, 4}},
        {SDL_CONTROLLER_TYPE_UNKNOWN, {1, 2, 3, 4}},
    };
    for(const Row& row : rows)
    {
        uint32_t labels[4] = {};
        face_button_labels(row.type, labels);
        EXPECT_EQ(std::vector<uint32_t>(labels, labels + 4), std::vector<uint32_t>(row.labels, row.labels + 4))
            << "type " << row.type;
    }
}

namespace
{

// SDL's game controller part with one virtual pad. SDL makes its mapping
// from the pad's name and every button and axis: longer than a journal
// records.
class VirtualGamepad : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        // A 100-character name makes SDL's generated mapping longer than max_gamepad_text, which
        // the last assertion of SetUp checks.
        const std::string name(100, 'n');
        SDL_VirtualJoystickDesc description;
        SDL_zero(description);
        description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        description.naxes = SDL_CONTROLLER_AXIS_MAX;
        description.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        description.name = name.c_str();
        device_index = SDL_JoystickAttachVirtualEx(&description);
        ASSERT_GE(device_index, 0) << SDL_GetError();

        full_name = SDL_GameControllerNameForIndex(device_index);
        // The mapping string is allocated by SDL, so it is copied and then released with SDL_free.
        char* const mapping = SDL_GameControllerMappingForDeviceIndex(device_index);
        ASSERT_NE(mapping, nullptr);
        full_mapping = mapping;
        SDL_free(mapping);
        ASSERT_GT(full_mapping.size(), sdl_platform::max_gamepad_text);
    }

    void TearDown() override
    {
        // Detached and SDL shut down after each test, so every test attaches a fresh pad to a
        // freshly started SDL.
        SDL_JoystickDetachVirtual(device_index);
        SDL_Quit();
    }

    // Hands every pending SDL event to the platform layer.
    void pump(sdl_platform& platform)
    {
        SDL_Event event;
        // Drains the queue, including the device events the attach and detach produce.
        while(SDL_PollEvent(&event))
            platform.process_event(&event);
    }

    SDL_Event added_event()
    {
        SDL_Event event = event_of(SDL_CONTROLLERDEVICEADDED);
        event.cdevice.which = device_index;
        return event;
    }

    std::string full_name;
    std::string full_mapping;
    int device_index = -1;
};

} // namespace

TEST_F(VirtualGamepad, APadIsOpenedAndAnnouncedOnceWithItsMappingCutToTheJournalsLimit)
{
    NotingJournal journal;
    sdl_platform platform;
    platform.use_journal(&journal);
    // The first pump delivers SDL's own added event; the extra one for the same index must neither
    // open a second pad nor announce it again.
    pump(platform);
    SDL_Event again = added_event();
    platform.process_event(&again);

    ASSERT_EQ(platform.get_open_gamepads().size(), 1u);
    const uint32_t id = platform.get_open_gamepads()[0].id;
    ASSERT_EQ(journal.calls.size(), 1u) << testing::PrintToString(journal.calls);
    // The virtual pad gets the labels 1, 2, 3, 4, as the table above gives for virtual pads.
    EXPECT_EQ(journal.calls[0], format("gamepad_added %u 1 2 3 4", id));
    EXPECT_EQ(journal.names[0], full_name);
    // Only the mapping is cut, to its first max_gamepad_text characters; the 100-character name
    // arrives whole.
    EXPECT_EQ(journal.mappings[0], full_mapping.substr(0, sdl_platform::max_gamepad_text));

    SDL_JoystickDetachVirtual(device_index);
    pump(platform);
    EXPECT_EQ(journal.calls.back(), format("gamepad_removed %u", id));
    EXPECT_EQ(platform.get_open_gamepads().size(), 0u);
}

// The text is cut before the call, so the recorded run and its replay hand
// the same name and mapping to the game.
TEST_F(VirtualGamepad, AReplayedPadHasTheTextsTheRecordedRunSaw)
{
    platform_test::ScratchFolder folder;
    const std::string path = folder.path + "/pad.journal";
    NotingJournal recorder;
    {
        sdl_platform platform;
        platform.use_journal(&recorder);
        recorder.set_current_on_thread();
        ASSERT_TRUE(recorder.start_record(path.c_str()));
        pump(platform);
        // The record is ended and the platform shut down inside the scope, before the journal file
        // is played back.
        recorder.end_record();
        platform.shutdown();
    }
    ASSERT_EQ(recorder.names.size(), 1u);

    NotingJournal player;
    player.set_current_on_thread();
    ASSERT_TRUE(player.start_playback(path.c_str()));
    // The first step replays the pad's arrival and the second reaches the end of the journal.
    EXPECT_EQ(player.process_next_entry(), journal_playback_running);
    EXPECT_EQ(player.process_next_entry(), journal_playback_finished) << player.get_failed_check();
    // The replay makes the same calls with the same texts, so the mapping was already cut when it
    // was recorded.
    EXPECT_EQ(player.calls, recorder.calls);
    EXPECT_EQ(player.names, recorder.names);
    EXPECT_EQ(player.mappings, recorder.mappings);
}
