// The in-game screen as a player meets it: the program (build/orvane) joins
// a dedicated server program over real UDP on 127.0.0.1 with -name Bob
// -connect, on the private X server, driven by XTEST keys and clicks. Bob
// flies (the world moves under his ship), fires (shots ahead of the ship,
// the energy bar shorter), holds Tab (the scoreboard panel), chats (his line
// at the top left, gone again with time), and picks a quick-chat phrase and
// a loadout, which a second player in this process (Ann, the test client)
// hears and sees on Bob's ship once it crosses the level's loadout zone.
// A key or button Bob holds into the game menu lets go there; back in play,
// his move (as Ann's game receives it) follows what he holds then.
// The window is 1600 x 1200: two pixels per canvas unit.

#include "game/game_connection.h"
#include "game/game_services.h"
#include "game/main.h"
#include "game/ship.h"
#include "tests/e2e/test_client.h"
#include "tests/harness/program_harness.h"
#include "tests/lumarc/stroke_ink.h"
#include "tests/ui/screen_ink.h"
#include "tests/support/taken_port.h"
#include "ui/game_message_area.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace orvane;
using namespace orvane::test;
using namespace ui_test;

namespace
{

const char* const level = "../tests/ui/levels/game_screen.txt";

// Ann's screens: the lines the server shows her.
class Listener : public e2e::ScreensStandIn
{
public:
    void displayColoredMessage(const Color&, const char* text) override { lines.push_back(text); }
    bool heard(const std::string& text) const
    {
        for(const std::string& line : lines)
            if(line == text)
                return true;
        return false;
    }
    std::vector<std::string> lines;
};

class GameScreenWindow : public window_test
{
protected:
    // A dedicated server on the test level, and Bob's program joined to it,
    // his ship on the screen.
    void startGame()
    {
        std::string error;
        port = test_support::free_port();
        const std::string master = "IP:127.0.0.1:" + std::to_string(silentMaster.port());
        ASSERT_TRUE(server.start({"-master", master, "-levels", level, "-hostname", "screen", "-dedicated",
                                  "IP:127.0.0.1:" + std::to_string(port)},
                                 error))
            << error;
        ASSERT_TRUE(server.wait_for_log("Dedicated server", patience_ms));
        ASSERT_TRUE(bob.start({"-name", "Bob", "-master", master, "-connect", "IP:127.0.0.1:" + std::to_string(port)},
                              error))
            << error;
        ASSERT_TRUE(bob.wait_for_window(patience_ms));
        // The ship warps in at the centre.
        ASSERT_TRUE(wait_for_frame(bob.window(), patience_ms, [](const rgba_image& frame) {
            return energyBarEnd(frame) > 0 && bright_pixels(frame, 760, 560, 80, 80) > 40;
        }));
    }

    // Ann, in this process, joins the same server.
    void joinAnn()
    {
        ann = std::make_unique<e2e::TestClient>("Ann");
        listener.playerName = "Ann";
        gameServices().screens = &listener;
        joinGame(address(named_address::localhost, port), 0, false);
        ASSERT_TRUE(wait_until([&] { return ann->game->hasValidControlObject(); }, patience_ms, [&] { tickAnn(); }));
        // Both ships start on the level's one spawn point: Ann moves down,
        // out of Bob's way.
        listener.input.down = 1.0f;
        GameObject* const own = ann->connection()->getControlObject();
        const float start = own->getActualPos().y;
        // Bounded generously: a loaded machine runs the server slowly.
        ASSERT_TRUE(wait_until([&] { return own->getActualPos().y > start + 150; }, patience_ms, [&] { tickAnn(); }));
        listener.input = Move();
    }
    void tickAnn()
    {
        if(!ann)
            return;
        const int64_t now = e2e::now_ms();
        const int64_t ms = lastTick ? now - lastTick : 10;
        if(ms < 10)
            return;
        lastTick = now;
        ann->game->idle(uint32_t(std::min<int64_t>(ms, 1000)));
    }
    // Bob's ship as Ann's game holds it.
    Ship* bobAsAnnSeesHim() const
    {
        const array<GameObject*>& objects = ann->game->getGameObjectList();
        for(uint32_t i = 0; i < objects.size(); i++)
            if(Ship* const ship = dynamic_cast<Ship*>(objects[i]); ship && !ship->isDeleted() &&
                                                                    std::string(ship->getPlayerName().c_str()) == "Bob")
                return ship;
        return nullptr;
    }

    // Ann keeps within sight of Bob, however long a busy machine lets him
    // thrust: the server sends her his ship only while it is near hers. Out
    // of sight, she makes for where she saw him last.
    void followBob()
    {
        listener.input = Move();
        GameObject* const own = ann->connection() ? ann->connection()->getControlObject() : nullptr;
        Ship* const ship = bobAsAnnSeesHim();
        if(ship)
        {
            lastSeen = ship->getRenderPos();
            seenOnce = true;
        }
        if(own && seenOnce)
        {
            const vec2 gap = lastSeen - own->getRenderPos();
            if(gap.len() > (ship ? 250.0f : 50.0f))
            {
                listener.input.right = gap.x > 50 ? 1.0f : 0.0f;
                listener.input.left = gap.x < -50 ? 1.0f : 0.0f;
                listener.input.down = gap.y > 50 ? 1.0f : 0.0f;
                listener.input.up = gap.y < -50 ? 1.0f : 0.0f;
            }
        }
        tickAnn();
    }
    // Bob's move as the server relays it to Ann: true once it answers yes.
    bool bobsMove(const std::function<bool(const Move&)>& accept)
    {
        return wait_until(
            [&] {
                Ship* const ship = bobAsAnnSeesHim();
                return ship && accept(ship->getCurrentMove());
            },
            patience_ms, [&] { followBob(); });
    }

    void TearDown() override
    {
        if(ann)
        {
            endGame();
            ann.reset();
        }
        if(bob.window())
        {
            EXPECT_EQ(bob.stop(patience_ms), 0);
        }
        EXPECT_EQ(server.stop(patience_ms), 0);
        window_test::TearDown();
    }

    test_support::taken_port silentMaster;
    uint16_t port = 0;
    program_run server;
    program_run bob;
    Listener listener;
    std::unique_ptr<e2e::TestClient> ann;
    int64_t lastTick = 0;
    vec2 lastSeen;
    bool seenOnce = false;
};

TEST_F(GameScreenWindow, BobFliesFiresSeesTheScoreboardAndChats)
{
    startGame();
    const unsigned long window = bob.window();
    const rgba_image still = capture(window);
    const int fullBar = energyBarEnd(still);

    // Fire the burst (E twice from the phaser, past the mine dropper), whose
    // shots cost more energy than the ship recharges meanwhile. The mouse
    // aims nowhere yet, so along +x, to the right.
    ASSERT_TRUE(x_input::key("e"));
    ASSERT_TRUE(x_input::key("e"));
    ASSERT_TRUE(x_input::mouse_down(1));
    ASSERT_TRUE(wait_for_frame(window, patience_ms, [&](const rgba_image& frame) {
        return bright_pixels(frame, 900, 560, 500, 80) > bright_pixels(still, 900, 560, 500, 80) + 20 &&
               energyBarEnd(frame) < fullBar - 4;
    })) << "shots ahead of the ship; the bar was " << fullBar << ", is " << energyBarEnd(frame());
    ASSERT_TRUE(x_input::mouse_up(1));

    // Thrust up for a second: the stars and the grid move under the ship.
    const rgba_image before = capture(window);
    ASSERT_TRUE(x_input::key_down("w"));
    const int64_t start = e2e::now_ms();
    // At least a second, and until a frame shows it: a loaded machine draws
    // few frames in that second.
    EXPECT_TRUE(wait_for_frame(window, patience_ms, [&](const rgba_image& frame) {
        return e2e::now_ms() - start > 1000 && changedPixels(before, frame, 1000, 100, 500, 300) > 500;
    })) << "the world moved: " << changedPixels(before, frame(), 1000, 100, 500, 300) << " pixels changed";
    ASSERT_TRUE(x_input::key_up("w"));
    EXPECT_GT(bright_pixels(frame(), 760, 560, 80, 80), 40) << "the ship stays at the centre";

    // Tab held: the scoreboard's blue panel across the middle.
    auto panelBlue = [](const rgba_image& frame) { return scoreboardBlue(frame); };
    const int blueBefore = panelBlue(frame());
    ASSERT_TRUE(x_input::key_down("Tab"));
    EXPECT_TRUE(wait_for_frame(window, patience_ms, [&](const rgba_image& frame) { return panelBlue(frame) > 80; }))
        << "blue samples before: " << blueBefore << ", now " << panelBlue(frame());
    ASSERT_TRUE(x_input::key_up("Tab"));
    EXPECT_TRUE(wait_for_frame(window, patience_ms, [&](const rgba_image& frame) { return panelBlue(frame) < 20; }));

    // Chat to everyone: the line comes back from the server at the top left
    // and leaves with time. The line cannot show before Return is pressed,
    // so from then to the first frame without it is at least its 2.5 s,
    // however late this machine draws or reads frames; how long a line stays
    // by the game's clock is the message area's unit test.
    ASSERT_TRUE(x_input::key("g"));
    ASSERT_TRUE(x_input::type("hello"));
    const int64_t sent = e2e::now_ms();
    ASSERT_TRUE(x_input::key("Return"));
    ASSERT_TRUE(wait_for_frame(window, patience_ms,
                               [&](const rgba_image& frame) { return messageRowWith(frame, "Bob: hello") >= 0; }));
    ASSERT_TRUE(wait_for_frame(window, patience_ms,
                               [&](const rgba_image& frame) { return messageRowWith(frame, "Bob: hello") < 0; }));
    EXPECT_GE(e2e::now_ms() - sent, int64_t(GameMessageArea::shift_ms)) << "a line stays at least 2.5 s";
}

TEST_F(GameScreenWindow, QuickChatAndLoadoutReachTheServerAndAnotherPlayer)
{
    startGame();
    joinAnn();
    const unsigned long window = bob.window();

    // V opens quick chat; V, A: "Attack!" to the team, which Ann is on. The
    // menu closes after 3.5 s without a choice, so the keys go together, a
    // few milliseconds apart: a key let go and pressed again in the same
    // instant reads as the key repeating, which the menu V opened ignores.
    ASSERT_TRUE(x_input::xdotool({"key", "--delay", "20", "v", "v", "a"}));
    EXPECT_TRUE(wait_until([&] { return listener.heard("Bob: Attack!"); }, patience_ms, [&] { tickAnn(); }))
        << testing::PrintToString(listener.lines);

    // Q and five choices, together as well (as far apart as V and V above:
    // 1 comes twice): boost and shield, phaser, three-way and mine dropper;
    // the zone to the right fits them once the ship crosses it.
    ASSERT_TRUE(x_input::xdotool({"key", "--delay", "20", "q", "1", "2", "1", "3", "5"}));
    ASSERT_TRUE(x_input::key_down("d"));
    auto fitted = [&] {
        Ship* const ship = bobAsAnnSeesHim();
        return ship && ship->getModule(0) == 1 && ship->getModule(1) == 0 && ship->getWeapon(0) == 0 &&
               ship->getWeapon(1) == 2 && ship->getWeapon(2) == 4;
    };
    std::string seen = "Bob not in Ann's game";
    EXPECT_TRUE(wait_until(fitted, patience_ms, [&] {
        tickAnn();
        capture(window);
        if(Ship* const ship = bobAsAnnSeesHim())
            seen = "Bob at x " + std::to_string(ship->getActualPos().x) + ", modules " +
                   std::to_string(ship->getModule(0)) + " " + std::to_string(ship->getModule(1)) + ", weapons " +
                   std::to_string(ship->getWeapon(0)) + " " + std::to_string(ship->getWeapon(1)) + " " +
                   std::to_string(ship->getWeapon(2));
    })) << seen;
    ASSERT_TRUE(x_input::key_up("d"));
}

// A control held, Escape to the game menu, the control let go there or
// not, Escape back to play.
struct HeldControl
{
    const char* name;
    std::function<bool(bool)> hold;
    std::function<bool(const Move&)> acts;
};

TEST_F(GameScreenWindow, WhatIsLetGoInTheGameMenuStaysLetGoAndWhatIsHeldThroughActsAgain)
{
    startGame();
    joinAnn();
    const unsigned long window = bob.window();
    auto inMenu = [&](bool shown) {
        return wait_for_frame(
            window, patience_ms,
            [&](const rgba_image& frame) { return bool(titleShows(frame, "GAME MENU:")) == shown; },
            [&] { followBob(); });
    };
    const HeldControl controls[] = {
        // Left, towards the wall three grid units away: however long a busy
        // machine lets him thrust, Bob stays near Ann.
        {"A", [](bool down) { return down ? x_input::key_down("a") : x_input::key_up("a"); },
         [](const Move& move) { return move.left == 1.0f; }},
        {"the left button", [](bool down) { return down ? x_input::mouse_down(1) : x_input::mouse_up(1); },
         [](const Move& move) { return bool(move.fire); }},
    };
    for(const HeldControl& control : controls)
    {
        SCOPED_TRACE(control.name);
        auto acting = [&](bool on) { return bobsMove([&](const Move& move) { return control.acts(move) == on; }); };

        // Let go in the menu: back in play it does not act, while D does.
        ASSERT_TRUE(control.hold(true));
        ASSERT_TRUE(acting(true)) << "held in play";
        ASSERT_TRUE(x_input::key("Escape"));
        ASSERT_TRUE(inMenu(true));
        EXPECT_TRUE(acting(false)) << "let go on leaving play";
        ASSERT_TRUE(control.hold(false));
        ASSERT_TRUE(x_input::key("Escape"));
        ASSERT_TRUE(inMenu(false));
        ASSERT_TRUE(x_input::key_down("d"));
        Move seen;
        EXPECT_TRUE(bobsMove([&](const Move& move) {
            seen = move;
            return move.right == 1.0f;
        }));
        EXPECT_FALSE(control.acts(seen)) << "let go while away: it does not act on in play";
        ASSERT_TRUE(x_input::key_up("d"));
        ASSERT_TRUE(bobsMove([](const Move& move) { return move.right == 0.0f; }));

        // Held through the menu: back in play it acts again.
        ASSERT_TRUE(control.hold(true));
        ASSERT_TRUE(acting(true));
        ASSERT_TRUE(x_input::key("Escape"));
        ASSERT_TRUE(inMenu(true));
        EXPECT_TRUE(acting(false)) << "let go on leaving play";
        ASSERT_TRUE(x_input::key("Escape"));
        ASSERT_TRUE(inMenu(false));
        EXPECT_TRUE(acting(true)) << "still held on return: it acts";
        ASSERT_TRUE(control.hold(false));
        EXPECT_TRUE(acting(false));
    }
}

// Whether the team line being typed (canvas y 110, glyph height 20) shows
// its prompt, "(Team): ", with nothing after it: no text, the cursor in its
// dark phase.
bool teamLineEmpty(const rgba_image& frame)
{
    float low, high;
    stroke_extent(15, 20, "(Team): ", low, high);
    bool prompt = false;
    for(int y = 112 * pixels_per_unit; y < 134 * pixels_per_unit; y++)
        for(int x = 0; x < 400 * pixels_per_unit; x++)
            if(isTeamChatInk(frame.at(x, y)))
            {
                if(float(x) / pixels_per_unit > high + 1.5f)
                    return false;
                prompt = true;
            }
    return prompt;
}

// A key that picks in quick chat, or opens chat, acts only there, however
// long it is held. V, S, W sends "Incoming from above." to the team, Ann's;
// W, still down, does not thrust Bob's ship, while D, pressed after it,
// does. T, held past the key repeat delay (the X server repeats it for the
// hold alone), opens the team line and types nothing into it: the line
// shows its prompt alone, and what Bob types then reaches Ann as he typed
// it.
TEST_F(GameScreenWindow, AKeyThatPicksInQuickChatOrOpensChatActsOnlyThere)
{
    startGame();
    joinAnn();
    const unsigned long window = bob.window();

    // Together: the menu closes after 3.5 s without a choice.
    ASSERT_TRUE(x_input::xdotool({"key", "--delay", "0", "v", "s", "keydown", "w"}));
    EXPECT_TRUE(wait_until([&] { return listener.heard("Bob: Incoming from above."); }, patience_ms,
                           [&] { followBob(); }))
        << testing::PrintToString(listener.lines);
    ASSERT_TRUE(x_input::key_down("d"));
    Move seen;
    EXPECT_TRUE(bobsMove([&](const Move& move) {
        seen = move;
        return move.right == 1.0f;
    })) << "D thrusts";
    EXPECT_EQ(seen.up, 0.0f) << "W picked the phrase: it does not thrust";
    ASSERT_TRUE(x_input::key_up("w") && x_input::key_up("d"));
    ASSERT_TRUE(bobsMove([](const Move& move) { return move.right == 0.0f; }));

    {
        key_repeat repeating(*screen, 250, 33);
        ASSERT_TRUE(repeating.ok());
        ASSERT_TRUE(x_input::key_down("t"));
        const int64_t start = e2e::now_ms();
        EXPECT_TRUE(wait_for_frame(
            window, patience_ms,
            [&](const rgba_image& frame) { return e2e::now_ms() - start > 1000 && teamLineEmpty(frame); },
            [&] { followBob(); }))
            << "a second on, the team line shows nothing typed";
        ASSERT_TRUE(x_input::key_up("t"));
    }
    ASSERT_TRUE(x_input::keys({"x", "Return"}));
    EXPECT_TRUE(wait_until([&] { return listener.heard("Bob: x"); }, patience_ms, [&] { followBob(); }))
        << testing::PrintToString(listener.lines);
}

// A key acts once per press. F1 shows the instructions, F1 leaves them,
// and F1 shows them again. Escape held past the key repeat delay (the X
// server repeats it for the hold alone) opens the game menu and leaves it
// open; pressed again, it closes it.
TEST_F(GameScreenWindow, F1AndEscapeActOncePerPress)
{
    startGame();
    const unsigned long window = bob.window();
    auto instructions = [&](bool shown) {
        return wait_for_frame(window, patience_ms, [&](const rgba_image& frame) {
            return bool(instructionsTitle(frame, "CONTROLS")) == shown;
        });
    };
    for(const bool shown : {true, false, true})
    {
        ASSERT_TRUE(x_input::key("F1"));
        EXPECT_TRUE(instructions(shown)) << (shown ? "F1 shows the instructions" : "F1 leaves them");
    }
    ASSERT_TRUE(x_input::key("F1"));
    ASSERT_TRUE(instructions(false));

    auto inMenu = [&](bool shown) {
        return wait_for_frame(window, patience_ms, [&](const rgba_image& frame) {
            return bool(titleShows(frame, "GAME MENU:")) == shown;
        });
    };
    // Every frame for ms from now shows the game menu.
    auto menuStaysOpen = [&](int64_t ms) {
        bool closed = false;
        const int64_t start = e2e::now_ms();
        const bool watched = wait_for_frame(window, patience_ms, [&](const rgba_image& frame) {
            closed = closed || !titleShows(frame, "GAME MENU:");
            return e2e::now_ms() - start > ms;
        });
        return watched && !closed;
    };
    {
        key_repeat repeating(*screen, 250, 33);
        ASSERT_TRUE(repeating.ok());
        ASSERT_TRUE(x_input::key_down("Escape"));
        ASSERT_TRUE(inMenu(true));
        EXPECT_TRUE(menuStaysOpen(1200)) << "held well past the repeat delay, the game menu stays open";
        ASSERT_TRUE(x_input::key_up("Escape"));
    }
    EXPECT_TRUE(menuStaysOpen(300)) << "let go, it stays open";
    ASSERT_TRUE(x_input::key("Escape"));
    EXPECT_TRUE(inMenu(false)) << "pressed again, it closes";
}

// Where the 4:3 picture lies in a window of width x height: its left and
// top edges and its canvas-unit scale, in window pixels.
struct Picture
{
    float left = 0;
    float top = 0;
    float scale = 1;

    Picture(int width, int height)
    {
        float w = float(width);
        float h = float(height);
        if(w / h > 4.0f / 3.0f)
            w = h * 4.0f / 3.0f;
        else
            h = w * 3.0f / 4.0f;
        left = (float(width) - w) / 2;
        top = (float(height) - h) / 2;
        scale = w / 800.0f;
    }
};

// The chat-coloured ink of the message area's top rows: how many of its
// first four rows hold some, and the rightmost ink's canvas x.
struct ChatInk
{
    int rows = 0;
    float right = 0;
};

ChatInk chatInk(const rgba_image& frame, const Picture& picture)
{
    ChatInk ink;
    for(int row = 0; row < 4; row++)
    {
        bool any = false;
        const int top = int(picture.top + float(15 + 24 * row) * picture.scale);
        const int bottom = int(picture.top + float(15 + 24 * row + 20) * picture.scale);
        for(int y = top; y < bottom && y < frame.height; y++)
            for(int x = 0; x < frame.width; x++)
                if(isChatInk(frame.at(x, y)))
                {
                    any = true;
                    ink.right = std::max(ink.right, (float(x) - picture.left) / picture.scale);
                }
        ink.rows += any;
    }
    return ink;
}

// A chat line wider than the screen wraps in the message area at every
// window size: two rows, none reaching past the right margin (canvas x 785)
// of the picture the window shows, wide or tall. Each size waits for the
// line before to leave (a line stays at most 10 s).
TEST_F(GameScreenWindow, ALongChatLineWrapsInsideTheScreenAtEveryWindowSize)
{
    startGame();
    const unsigned long window = bob.window();
    const std::pair<int, int> sizes[] = {{1600, 1200}, {1600, 700}, {800, 1100}};
    for(const auto& [width, height] : sizes)
    {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        ASSERT_TRUE(x_input::resize(window, width, height));
        ASSERT_TRUE(wait_for_frame(window, patience_ms, [&](const rgba_image& frame) {
            return frame.width == width && frame.height == height;
        }));
        const Picture picture(width, height);
        // The line sent at the size before has left the area.
        ASSERT_TRUE(wait_for_frame(window, patience_ms,
                                   [&](const rgba_image& frame) { return chatInk(frame, picture).rows == 0; }));
        ASSERT_TRUE(x_input::key("g"));
        ASSERT_TRUE(x_input::type(std::string(48, 'W')));
        ASSERT_TRUE(x_input::key("Return"));
        // "Bob: " and 48 W take 880 canvas units at glyph height 20.
        ChatInk seen;
        EXPECT_TRUE(wait_for_frame(window, patience_ms, [&](const rgba_image& frame) {
            seen = chatInk(frame, picture);
            return seen.rows >= 2;
        })) << "rows with the line: " << seen.rows;
        EXPECT_LE(seen.right, 786.0f) << "the ink ends inside the right margin";
    }
}

} // namespace
