// The in-game screen's two small menus: quick chat (the phrase tree, the key
// and pad layouts, what it sends and when it closes) and the loadout menu
// (its five choices, what it sends and when it closes), each driven alone
// with a client game whose connection keeps the calls it would send; and
// both drawn, as text positions and as pixels.

#include "client/client_game.h"
#include "core/context.h"
#include "core/type_database.h"
#include "game/game_connection.h"
#include "game/game_services.h"
#include "game/net_class_registry.h"
#include "tests/game/ship_world.h"
#include "tests/lumarc/gl_recorder.h"
#include "tests/lumarc/gl_test_rig.h"
#include "tests/modes/match_runner.h"
#include "tests/ui/client_game_fixture.h"
#include "ui/loadout_helper.h"
#include "ui/vchat_helper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvane;
using namespace ui_test;
using game_test::RecordingConnection;
using vantel_test::DrawnText;
using vantel_test::TextSpy;

namespace
{

using Node = VChatHelper::VChatNode;

// A client game on 127.0.0.1 whose connection to the server keeps every call
// instead of sending it; the menus under test close through closeMenu.
class MenuTest : public ClientGameScreensTest
{
protected:
    // Setting enabledGamepad to 0 is what the tests use to turn the pad layout on; at 193, show
    // takes that layout whatever its argument is.
    void enablePad() { rig.ui.enabledGamepad = 0; }

    // The calls kept since the last look, as text: "rpc_c2sSendChatSTE(true,
    // 3, 32, "Attack!")".
    std::vector<std::string> sent()
    {
        std::vector<std::string> calls;
        for(const ref_ptr<functor>& call : server->calls)
        {
            // Each kept call is matched by its functor hash against the two RPCs the menus can
            // send. Any other call becomes "another call", so an unexpected send makes an equality
            // check fail instead of being dropped.
            if(call->_functor_hash == hash_method(&GameConnection::rpc_c2sSendChatSTE))
                calls.push_back("rpc_c2sSendChatSTE(" +
                                match_test::describeArguments(&GameConnection::rpc_c2sSendChatSTE, *call) + ")");
            else if(call->_functor_hash == hash_method(&GameConnection::rpc_c2sRequestLoadout))
                calls.push_back("rpc_c2sRequestLoadout(" +
                                match_test::describeArguments(&GameConnection::rpc_c2sRequestLoadout, *call) + ")");
            else
                calls.push_back("another call");
        }
        // Clearing here means each call to sent() returns only what was kept since the previous
        // call. The tests call it between steps to check that a step sent nothing.
        server->calls.clear();
        return calls;
    }

    // Feeds the keys in order and ignores whether each was used.
    static void press(VChatHelper& menu, const std::vector<unsigned>& keys)
    {
        for(unsigned key : keys)
            menu.processKey(key);
    }

    // Both menus' close callbacks bump this one counter, so each test case resets it before
    // showing a menu. It is declared before the helpers, so it is initialised before either lambda
    // can run.
    int closes = 0;
    VChatHelper quickChat{[this] { closes++; }};
    LoadoutHelper loadout{[this] { closes++; }};
};

using QuickChat = MenuTest;
using Loadout = MenuTest;

// ---- The phrase tree ------------------------------------------------------------

// The children of node: the following rows of depth one more, up to the first
// row that is not deeper than node.
std::vector<const Node*> childrenOf(const Node* node)
{
    // The tree is a flat array in pre-order, so a node's subtree is the run of deeper rows after
    // it. The loop stops at the first row that is not deeper, which is why the tree needs a
    // closing row of depth 0 (root[62]) or this would read past the end. For a group at depth 1,
    // the next group, also at depth 1, ends its run.
    std::vector<const Node*> children;
    for(const Node* row = node + 1; row->depth > node->depth; row++)
        if(row->depth == node->depth + 1)
            children.push_back(row);
    return children;
}

TEST(QuickChatTree, EveryGroupHoldsItsPhrasesWithKeysClipsAndButtons)
{
    // The marker for a row with no pad button; such rows drop out of the pad layout.
    constexpr uint32_t none = VChatHelper::no_button;
    // One entry per group in tree order. phraseKeys holds the phrases' keys in row order, and
    // clips and buttons line up with it index by index.
    const struct
    {
        const char* group;
        char key;
        uint32_t button;
        const char* phraseKeys;
        std::vector<uint32_t> clips;
        std::vector<uint32_t> buttons;
        bool teamOnly;
    } groups[] = {
        {"Global", 'G', 10, "ZSDCEXGTAON", {0, 1, 2, 3, 4, 5, 53, 6, 7, 51, 52},
         {10, 9, 3, 13, 2, 14, 11, 1, 0, none, none}, false},
        {"Defense", 'D', 9, "AENTCQDG", {8, 9, 10, 11, 12, 13, 14, 15}, {13, 10, 9, 3, 2, 1, 0, 14}, true},
        {"Flag", 'F', 3, "GEHSRF", {16, 17, 18, 19, 20, 21}, {10, 9, 3, 2, 1, 0}, true},
        {"Incoming", 'S', none, "VADWS", {22, 23, 24, 25, 26}, {none, none, none, none, none}, true},
        {"Quick", 'V', 2, "ZGEVWAOJRQ", {27, 28, 29, 30, 31, 32, 33, 34, 50, 49},
         {10, 9, 3, 2, 1, 0, none, none, 13, 14}, true},
        {"Reponses", 'R', 1, "DTSYNA", {35, 6, 37, 38, 39, 40}, {10, 9, 3, 2, 1, 0}, true},
        {"Taunts", 'T', 0, "EQWXDCRY", {41, 42, 43, 44, 45, 46, 47, 54}, {10, 4, 3, 2, 1, 0, 13, 14}, false},
    };

    const Node* const root = VChatHelper::getChatTree();
    EXPECT_EQ(root->depth, 0u);
    // There are 7 groups and 11+8+6+5+10+6+8 = 54 phrases, which gives 61 rows after the root at
    // index 0. Row 62 is the closing row.
    EXPECT_EQ(root[62].depth, 0u) << "the row that ends the tree";
    const std::vector<const Node*> found = childrenOf(root);
    ASSERT_EQ(found.size(), std::size(groups));
    // Taunts, the last group, sits at row 53 with 8 phrases, and 53 + 8 + 1 = 62. This shows that
    // no row between the groups and the closing row is left outside a group.
    EXPECT_EQ(found.back() + childrenOf(found.back()).size() + 1, root + 62) << "every row up to the end is in a group";
    for(size_t g = 0; g < found.size(); g++)
    {
        const Node& group = *found[g];
        SCOPED_TRACE(groups[g].group);
        EXPECT_STREQ(group.caption, groups[g].group);
        EXPECT_EQ(group.key, groups[g].key);
        EXPECT_EQ(group.padButton, groups[g].button);
        // A group only opens its phrases, so it has no clip and an empty message.
        EXPECT_EQ(group.voiceClip, VChatHelper::no_clip) << "a group sends nothing";
        EXPECT_STREQ(group.message, "");
        std::string keys;
        std::vector<uint32_t> clips, buttons;
        for(const Node* phrase : childrenOf(&group))
        {
            keys += phrase->key;
            clips.push_back(phrase->voiceClip);
            buttons.push_back(phrase->padButton);
            // teamOnly is set per group: Global and Taunts are false, every other group true.
            EXPECT_EQ(phrase->teamOnly, groups[g].teamOnly) << phrase->caption;
            EXPECT_TRUE(childrenOf(phrase).empty()) << phrase->caption << " is a phrase";
            EXPECT_STRNE(phrase->message, "") << phrase->caption;
        }
        EXPECT_EQ(keys, groups[g].phraseKeys);
        EXPECT_EQ(clips, groups[g].clips);
        EXPECT_EQ(buttons, groups[g].buttons);
    }
}

// ---- Quick chat -----------------------------------------------------------------

TEST_F(QuickChat, TwoKeysSendAPhraseWithThePlayersVoicePackAndClose)
{
    connect();
    // The voice pack set here shows up as the second argument of every call below.
    screens.optionsMenu.mVoicePack = 3;
    const struct
    {
        std::vector<unsigned> keys;
        const char* call;
    } phrases[] = {
        {{'v', 'a'}, "rpc_c2sSendChatSTE(false, 3, 32, \"Attack!\")"},
        {{'g', 'z'}, "rpc_c2sSendChatSTE(true, 3, 0, \"Doh!\")"},
        {{'T', 'Q'}, "rpc_c2sSendChatSTE(true, 3, 42, \"How'd THAT feel?\")"},
        {{'r', 'T'}, "rpc_c2sSendChatSTE(false, 3, 6, \"Thanks.\")"},
        {{'s', 'v'}, "rpc_c2sSendChatSTE(false, 3, 22, \"Incoming enemies!\")"},
    };
    for(const auto& phrase : phrases)
    {
        SCOPED_TRACE(phrase.call);
        closes = 0;
        quickChat.show(false);
        // The result is dropped so that the check at 176 counts only this case's two choices.
        sounds();
        quickChat.processKey(phrase.keys[0]);
        EXPECT_EQ(closes, 0) << "a group stays open";
        EXPECT_TRUE(sent().empty());
        quickChat.processKey(phrase.keys[1]);
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(sounds(), 2u) << "a menu sound per choice";
        EXPECT_EQ(sent(), std::vector<std::string>{phrase.call});
    }
}

TEST_F(QuickChat, APhraseChosenWhileNotConnectedClosesAndSendsNothing)
{
    // No connect() here. The phrase still closes the menu, but nothing reaches the connection.
    quickChat.show(false);
    press(quickChat, {'v', 'a'});
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(sent().empty());
}

TEST_F(QuickChat, ThePadLayoutListsOnlyRowsWithAButtonAndTakesButtons)
{
    connect();
    enablePad();
    quickChat.show(false); // the pad layout whenever a pad is enabled
    // Renders one frame with the text spy and keeps only the row captions, which are drawn with a
    // "- " prefix apart from their glyph.
    auto captions = [&] {
        TextSpy spy;
        orvane::test::gl_recorder gl(false);
        quickChat.render();
        std::vector<std::string> listed;
        for(const DrawnText& drawn : spy.drawn)
            if(drawn.text.rfind("- ", 0) == 0)
                listed.push_back(drawn.text.substr(2));
        return listed;
    };
    // Incoming is left out because every one of its rows has the no_button marker.
    EXPECT_EQ(captions(), (std::vector<std::string>{"Global", "Defense", "Flag", "Quick", "Reponses", "Taunts"}));

    // This opens Global, the group whose button is 10. Its listing drops the two phrases with no
    // button, so 11 rows become 9.
    quickChat.processButton(GamepadButtonRightShoulder);
    EXPECT_EQ(captions(), (std::vector<std::string>{"Doh", "Shazbot", "Damnit", "Crap", "Duh", "You idiot!",
                                                    "Good game", "Thanks", "No problem"}));
    // This picks "Thanks" (clip 6), Global's phrase with button 1. The voice pack is 0 because
    // this test does not set one.
    quickChat.processButton(GamepadButtonEast);
    EXPECT_EQ(sent(), std::vector<std::string>{"rpc_c2sSendChatSTE(true, 0, 6, \"Thanks.\")"});

    // Quick: "Go on the offensive" and "Capture the objective" have no button.
    quickChat.show(true);
    // This opens Quick (button 2). Of its 10 phrases, 2 have no button, which leaves the 8 checked
    // below.
    quickChat.processButton(GamepadButtonWest);
    const std::vector<std::string> quick = captions();
    EXPECT_EQ(quick.size(), 8u);
    EXPECT_EQ(std::count(quick.begin(), quick.end(), "Go on the offensive"), 0);
    // This picks Quick's 'Q' row (button 14, clip 49). It sends false because Quick is team-only.
    quickChat.processButton(GamepadButtonDPadRight);
    EXPECT_EQ(sent(), std::vector<std::string>{"rpc_c2sSendChatSTE(false, 0, 49, \"Repair this.\")"});
}

TEST_F(QuickChat, AnUnknownChoiceKeepsItOpenUntil3500MsAfterTheLastMatch)
{
    quickChat.show(false);
    // This idle runs 3000 ms from show. The 'v' match then restarts the timer. Without that
    // restart, the menu would close 500 ms into the second idle.
    quickChat.idle(3000);
    quickChat.processKey('v');
    quickChat.idle(3000);
    sounds();
    // These include a function key, a keypad key and the largest code. None names a row in the
    // open group.
    for(unsigned key : {unsigned('k'), key_f2, key_keypad_1, 0xFFFFFFFFu})
        quickChat.processKey(key);
    EXPECT_EQ(sounds(), 0u) << "no sound for an unknown choice";
    // The second 3000 ms plus 499 ms gives 3499 ms since 'v', so the menu stays open. One more
    // millisecond reaches 3500 and closes it.
    quickChat.idle(499);
    EXPECT_EQ(closes, 0) << "the unknown keys did not restart the timer";
    quickChat.idle(1);
    EXPECT_EQ(closes, 1);
    // Once the menu has closed, more idle time does not call the callback again.
    quickChat.idle(5000);
    EXPECT_EQ(closes, 1) << "closed once";
    EXPECT_TRUE(sent().empty());
}

TEST_F(QuickChat, BackspaceEscapeAndTheRightStickClose)
{
    connect();
    enablePad();
    const struct
    {
        unsigned code;
        bool button;
    } closers[] = {{key_backspace, false}, {key_escape, false}, {GamepadButtonRightStick, true}};
    for(const auto& closer : closers)
    {
        closes = 0;
        quickChat.show(false);
        // A group is opened first so that each closer is tried from inside a group, not from the
        // top level.
        quickChat.processButton(GamepadButtonWest);
        sounds();
        // Each closer costs one menu sound and sends nothing.
        if(closer.button)
            quickChat.processButton(closer.code);
        else
            quickChat.processKey(closer.code);
        EXPECT_EQ(closes, 1) << closer.code;
        EXPECT_EQ(sounds(), 1u) << closer.code;
    }
    EXPECT_TRUE(sent().empty());
}

// ---- The loadout menu -------------------------------------------------------------

// A keyboard key is never taken for the pad button of the same number, nor a
// button for the key: code 0 (a key the platform cannot name) is no south
// button, Tab is no left shoulder and Return no d-pad button.
TEST_F(MenuTest, KeysMatchKeyCharactersAndButtonsMatchButtons)
{
    connect();
    enablePad();
    const struct
    {
        const char* name;
        bool quickChat;
        unsigned code;
        bool button;
        bool chooses;
    } cases[] = {
        {"loadout, key 0", false, 0, false, false},
        {"loadout, key Tab", false, key_tab, false, false},
        {"loadout, south button", false, GamepadButtonSouth, true, true},
        {"loadout, key 1", false, '1', false, true},
        {"loadout, button '1'", false, '1', true, false},
        {"quick chat, key Tab", true, key_tab, false, false},
        {"quick chat, key Return", true, key_return, false, false},
        {"quick chat, left shoulder", true, GamepadButtonLeftShoulder, true, true},
        {"quick chat, key V", true, 'v', false, true},
    };
    for(const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if(c.quickChat)
        {
            quickChat.show(false);
            sounds();
            // For quick chat, only the menu sound shows whether the code was taken as a choice.
            c.button ? quickChat.processButton(c.code) : quickChat.processKey(c.code);
            EXPECT_EQ(sounds(), c.chooses ? 1u : 0u) << "a menu sound for a choice";
        }
        else
        {
            // The loadout layout follows whether this case feeds a button or a key.
            loadout.show(c.button);
            // Both methods return whether the menu used the code.
            const bool used = c.button ? loadout.processButton(c.code) : loadout.processKey(c.code);
            EXPECT_EQ(used, c.chooses);
        }
    }
}

// The value sent is not the row number. On the first step, key '1' sends 1 and key '4' sends 2. On
// the later steps in these cases, each key sends one less than its digit. Pad buttons map to
// values of their own.
TEST_F(Loadout, FiveChoicesSendTheirValuesNotTheirRows)
{
    connect();
    const struct
    {
        bool gamepad;
        std::vector<unsigned> keys;
        const char* call;
    } loadouts[] = {
        {false, {'1', '2', '1', '3', '5'}, "rpc_c2sRequestLoadout([1, 0, 0, 2, 4])"},
        {false, {'4', '3', '4', '2', '1'}, "rpc_c2sRequestLoadout([2, 3, 3, 1, 0])"},
        {true, {10, 0, 10, 0, 1}, "rpc_c2sRequestLoadout([5, 1, 4, 0, 1])"},
    };
    for(const auto& choice : loadouts)
    {
        SCOPED_TRACE(choice.call);
        closes = 0;
        loadout.show(choice.gamepad);
        // Nothing may be sent and the menu may not close before the fifth choice, and each of the
        // five must report itself used.
        for(size_t i = 0; i < choice.keys.size(); i++)
        {
            EXPECT_TRUE(sent().empty()) << i;
            EXPECT_EQ(closes, 0) << i;
            EXPECT_TRUE(choice.gamepad ? loadout.processButton(choice.keys[i]) : loadout.processKey(choice.keys[i]))
                << i;
        }
        EXPECT_EQ(sent(), std::vector<std::string>{choice.call});
        EXPECT_EQ(closes, 1);
    }
}

TEST_F(Loadout, ARepeatedChoiceKeepsTheStepAndRestartsTheTimer)
{
    connect();
    loadout.show(false);
    loadout.processKey('1');
    loadout.idle(3000);
    // This '1' repeats the first step's choice. It is used but the menu stays on the second step,
    // and the timer restarts. The 3000 ms idles on either side of it add to 6000 ms, yet the menu
    // stays open.
    EXPECT_TRUE(loadout.processKey('1')) << "used, though it changes nothing";
    loadout.idle(3000);
    EXPECT_EQ(closes, 0) << "the repeat restarted the timer";
    // Traced: '2' and '1' fill the second and third steps. The next '1' repeats the third step's
    // choice and is skipped. '3' fills the fourth step, then '3' and '1' repeat the fourth and
    // third steps' choices. '5' fills the fifth step, giving the same call as the first case at
    // 312.
    for(unsigned key : {'2', '1', '1', '3', '3', '1', '5'})
        EXPECT_TRUE(loadout.processKey(key));
    EXPECT_EQ(sent(), std::vector<std::string>{"rpc_c2sRequestLoadout([1, 0, 0, 2, 4])"});
}

TEST_F(Loadout, AnUnmatchedKeyLetsTheTimerRunOut)
{
    connect();
    loadout.show(false);
    // This is the last key the menu takes. The 3500 ms count runs from here, since none of the
    // keys below restart it.
    EXPECT_TRUE(loadout.processKey('1'));
    loadout.idle(3000);
    // The loop checks that each key is refused, so none of them restart the timer.
    for(unsigned key : {unsigned('6'), unsigned('a'), unsigned('A'), key_f2, 0x4000001Eu /* not a digit key */})
        EXPECT_FALSE(loadout.processKey(key)) << key;
    // 3000 + 499 ms since the '1' is still open, and one more millisecond closes the menu.
    loadout.idle(499);
    EXPECT_EQ(closes, 0);
    loadout.idle(1);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(sent().empty());
}

TEST_F(Loadout, NotConnectedTheFifthChoiceClosesWithNothingSent)
{
    loadout.show(false);
    // Every choice is still used, and the fifth closes the menu without anything reaching the
    // connection.
    for(unsigned key : {'1', '2', '1', '3', '5'})
        EXPECT_TRUE(loadout.processKey(key));
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(sent().empty());
}

TEST_F(Loadout, EscapeAndBackspaceCloseAtAnyStepWithNothingSent)
{
    connect();
    for(unsigned key : {key_escape, key_backspace})
    {
        closes = 0;
        loadout.show(false);
        for(unsigned choice : {'1', '2', '1'})
            loadout.processKey(choice);
        // Closing from the fourth step counts as using the key.
        EXPECT_TRUE(loadout.processKey(key));
        EXPECT_EQ(closes, 1);
    }
    EXPECT_TRUE(sent().empty());
    // Opening again starts at the first module.
    loadout.show(false);
    for(unsigned key : {'5', '4', '3', '2', '1'})
        loadout.processKey(key);
    EXPECT_EQ(sent(), std::vector<std::string>{"rpc_c2sRequestLoadout([5, 2, 2, 1, 0])"});
}

TEST_F(Loadout, TheMenuListsTheStepsRowsAndMarksTheChosenOnes)
{
    // Three choices leave the menu on its fourth step, which lists weapons.
    loadout.show(false);
    loadout.processKey('1');
    loadout.processKey('2');
    loadout.processKey('3');
    TextSpy spy;
    orvane::test::gl_recorder gl;
    loadout.render();
    // The title sits at y 300 and each row 19 lower: the row number at x 15, the caption at x 35,
    // all at size 15.
    EXPECT_EQ(spy.drawn, (std::vector<DrawnText>{
                             {15, 300, 15, "Choose Secondary Weapon:"},
                             {15, 319, 15, "1"},
                             {35, 319, 15, "- Phaser"},
                             {15, 338, 15, "2"},
                             {35, 338, 15, "- Bouncer"},
                             {15, 357, 15, "3"},
                             {35, 357, 15, "- Three-Way"},
                             {15, 376, 15, "4"},
                             {35, 376, 15, "- Burster"},
                             {15, 395, 15, "5"},
                             {35, 395, 15, "- Mine Dropper"},
                         }));
    // Each line's colour: the chosen primary weapon dimmer than the rest.
    std::vector<std::vector<float>> colours;
    // Runs of primitives in the same colour are merged. That leaves four runs: the title, rows
    // 1–2, row 3 (Three-Way, the third step's choice) and rows 4–5.
    for(const orvane::test::gl_recorder::primitive& line : gl.primitives())
    {
        std::vector<float> colour(line.colour, line.colour + 3);
        if(colours.empty() || colours.back() != colour)
            colours.push_back(colour);
    }
    const std::vector<float> title = {0.8f, 1, 0.8f}, chosen = {0.3f, 0.7f, 0.3f}, open = {0.1f, 1, 0.1f};
    EXPECT_EQ(colours, (std::vector<std::vector<float>>{title, open, chosen, open}));
}

// ---- Pixels ----------------------------------------------------------------------------

class MenuPixels : public orvane::test::gl_pixel_test
{
protected:
    // The engine is made current on this thread before anything is drawn.
    MenuPixels() { engine.set_current_on_thread(); }

    // Whether the frame has ink in x0..x1, y0..y1 (inclusive).
    static bool inkIn(const orvane::test::rgba_image& image, int x0, int y0, int x1, int y1)
    {
        // A pixel counts as ink at threshold 40, and the first one found ends the scan.
        for(int y = y0; y <= y1; y++)
            for(int x = x0; x <= x1; x++)
                if(image.is_ink(x, y, 40))
                    return true;
        return false;
    }

    // Line i (from 0) of a menu whose first line is at y 300 and whose lines
    // are 19 apart: its glyph (x 15 to 30) and its text (from x 35) lie in
    // the line's 15 units, and nothing lies between glyph and text.
    static void expectLine(const orvane::test::rgba_image& image, int i)
    {
        const int top = 300 + 19 * i;
        EXPECT_TRUE(inkIn(image, 15, top, 30, top + 14)) << "glyph of line " << i;
        EXPECT_TRUE(inkIn(image, 35, top, 60, top + 14)) << "text of line " << i;
    }

    // A picture of the frame to look at, beside the failure pictures.
    static void keep(const orvane::test::rgba_image& image, const char* name)
    {
        std::string path = orvane::test::failure_picture_path();
        // The last four characters of the failure path are swapped for ".name.png", so the picture
        // lands beside the failure pictures under its own name.
        path.replace(path.size() - 4, 4, std::string(".") + name + ".png");
        std::string error;
        EXPECT_TRUE(write_png(image, path, error)) << error;
    }

    context engine;
    vantel_test::FakeWindow fakeWindow;
    UIGlobals ui{C, fakeWindow};
    int closes = 0;
};

TEST_F(MenuPixels, BothMenusDrawTheirLinesDownFrom300InGreen)
{
    orvane::test::load_screen_view(C);
    VChatHelper quickChat([this] { closes++; });
    quickChat.show(false);
    quickChat.render();
    const orvane::test::rgba_image& image = read_frame();
    keep(image, "quick_chat");
    // Seven groups, each its letter then "- caption", in (0.3, 1, 0.3).
    for(int i = 0; i < 7; i++)
        expectLine(image, i);
    // This finds the bounding box of all ink at the same threshold, across the whole frame.
    const orvane::test::ink_box box = orvane::test::find_ink(image, 40);
    EXPECT_GE(box.min_x, 14);
    EXPECT_GE(box.min_y, 299);
    // 300 + 19 × 7 + 4 = 437. This allows for the seventh line's descenders only.
    EXPECT_LT(box.max_y, 300 + 19 * 7 + 4) << "no eighth line";
    bool green = true;
    // Every ink pixel inside the box must have green more than twice its red and twice its blue.
    for(int y = box.min_y; y <= box.max_y; y++)
        for(int x = box.min_x; x <= box.max_x; x++)
            if(image.is_ink(x, y, 40))
                green = green && image.at(x, y)[1] > 2 * image.at(x, y)[0] && image.at(x, y)[1] > 2 * image.at(x, y)[2];
    EXPECT_TRUE(green) << "every line in green";

    // The frame is cleared so that each read holds one menu only.
    glClear(GL_COLOR_BUFFER_BIT);
    LoadoutHelper loadout([this] { closes++; });
    loadout.show(false);
    loadout.render();
    const orvane::test::rgba_image& menu = read_frame();
    keep(menu, "loadout");
    // The title at 300, then the five rows.
    EXPECT_TRUE(inkIn(menu, 15, 300, 200, 314)) << "the title";
    // These are rows 1 to 5 below the title, with their tops at 319 to 395.
    for(int i = 1; i <= 5; i++)
        expectLine(menu, i);
    const orvane::test::ink_box rows = orvane::test::find_ink(menu, 40);
    EXPECT_GE(rows.min_y, 299);
    // 300 + 19 × 6 + 4 = 418, which leaves room for the title and five rows only.
    EXPECT_LT(rows.max_y, 300 + 19 * 6 + 4) << "no seventh line";

    // The pad layout: six groups, each with its button's glyph.
    glClear(GL_COLOR_BUFFER_BIT);
    // Enabling a pad switches the next show to the pad layout, which leaves out Incoming.
    ui.enabledGamepad = 0;
    quickChat.show(true);
    quickChat.render();
    const orvane::test::rgba_image& pad = read_frame();
    keep(pad, "quick_chat_pad");
    for(int i = 0; i < 6; i++)
        expectLine(pad, i);
    // Nothing may be drawn below y 418 anywhere across the 800 × 600 frame.
    EXPECT_FALSE(inkIn(pad, 0, 300 + 19 * 6 + 4, 799, 599)) << "no seventh line";
}

} // namespace
