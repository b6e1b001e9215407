// The menu framework: moving the selection (with and without the menu
// sound), choosing and backing out, the rows drawn and where, the selection
// bar, and the game darkened behind a menu while connected.

#include "core/context.h"
#include "core/type_database.h"
#include "game/client_session.h"
#include "game/game_connection.h"
#include "game/game_services.h"
#include "game/net_class_registry.h"
#include "tests/lumarc/gl_recorder.h"
#include "tests/ui/screens_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvane;
using namespace ui_test;
using orvane::test::gl_call;
using orvane::test::gl_entry;
using orvane::test::gl_recorder;
using vantel_test::DrawnText;
using vantel_test::TextSpy;

namespace
{

// One drawn row: the item's position in menuItems, whether it carries the selection, and its y;
// the defaulted == lets whole frames be compared as vectors in EXPECT_EQ.
struct Row
{
    uint32_t item; // position in the list
    bool selected;
    unsigned y;
    bool operator==(const Row&) const = default;
};

// Prints a row in failure messages, e.g. {1, selected, 277} or {0, 255}.
std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << "{" << row.item << (row.selected ? ", selected, " : ", ") << row.y << "}";
}

// A menu of count items whose indices are 100 + position; it keeps what it
// is asked to do and which rows it drew.
class TestMenu : public MenuUserInterface
{
public:
    // Menu items carry the index 100 + position, so a chosen index is never mistaken for a
    // position: position 2 reports 102.
    TestMenu(Screens& screens, uint32_t count) : MenuUserInterface(screens) { fill(count); }
    void fill(uint32_t count)
    {
        // Clearing first lets a test shrink the list under a selection that was valid before.
        menuItems.clear();
        for(uint32_t i = 0; i < count; i++)
            menuItems.push_back(MenuItem(("ITEM " + std::to_string(i + 1)).c_str(), 100 + i));
    }
    void drawMenuItem(MenuItem& item, bool selected, unsigned y) override
    {
        // Records the position as the item's offset from menuItems[0], so a scrolled frame reports
        // positions in the whole list, not in the visible window.
        rows.push_back({uint32_t(&item - &menuItems[0]), selected, y});
        // Left false, only rows are recorded and no text or bar is drawn; the drawing test sets it
        // to see the base class's output.
        if(drawItems)
            MenuUserInterface::drawMenuItem(item, selected, y);
    }
    // Keeps the chosen index instead of acting on it, so a test can check what Return or the pad's
    // south button picked.
    void processSelection(unsigned index) override { chosen.push_back(index); }

    std::vector<Row> rows;
    std::vector<unsigned> chosen;
    bool drawItems = false;
};

class Menus : public ScreensTest
{
protected:
    // The rows a frame draws.
    std::vector<Row> frame(TestMenu& menu)
    {
        // Clearing before render makes the result hold only this frame's rows.
        gl_recorder gl(false);
        menu.rows.clear();
        menu.render();
        return menu.rows;
    }
};

TEST_F(Menus, MovementWrapsShortMenusAndStopsLongOnesSilently)
{
    // Six and seven items wrap with the sound, while eight and ten stop at either end in silence.
    // A single item plays the sound without moving, and Left and Right neither move nor sound.
    const struct
    {
        uint32_t count;
        uint32_t from;
        unsigned key;
        uint32_t to;
        uint32_t sounds;
    } moves[] = {
        {6, 0, key_up, 5, 1},  {6, 5, key_down, 0, 1}, {6, 0, key_down, 1, 1}, {6, 3, key_up, 2, 1},
        {7, 0, key_up, 6, 1},  {7, 6, key_down, 0, 1}, {8, 0, key_up, 0, 0},   {8, 7, key_down, 7, 0},
        {8, 6, key_down, 7, 1}, {10, 0, key_up, 0, 0}, {10, 9, key_down, 9, 0}, {10, 9, key_up, 8, 1},
        {1, 0, key_up, 0, 1},  {1, 0, key_down, 0, 1}, {6, 2, key_left, 2, 0}, {6, 2, key_right, 2, 0},
    };
    for(const auto& move : moves)
    {
        TestMenu menu(screens, move.count);
        menu.selectionIndex = move.from;
        // Read and dropped so the later sounds() counts only this key; the counts at 765 and 769
        // show that each call starts afresh.
        sounds();
        menu.onSpecialKeyDown(move.key);
        EXPECT_EQ(menu.selectionIndex, move.to) << move.count << " items, from " << move.from << " key " << move.key;
        EXPECT_EQ(sounds(), move.sounds) << move.count << " items, from " << move.from << " key " << move.key;
    }
}

TEST_F(Menus, ReturnChoosesTheItemsIndexAndEscapeOnlySounds)
{
    TestMenu menu(screens, 4);
    menu.activate();
    // Two Downs from position 0 land on position 2, whose index is 102.
    menu.onSpecialKeyDown(key_down);
    menu.onSpecialKeyDown(key_down);
    sounds();
    menu.onKeyDown(key_return);
    EXPECT_EQ(menu.chosen, std::vector<unsigned>{102}) << "the item's index, not its position";
    EXPECT_EQ(sounds(), 1u);
    menu.onKeyDown(key_escape);
    EXPECT_EQ(sounds(), 1u) << "the base's Escape plays the sound and does nothing else";
    EXPECT_EQ(menu.chosen.size(), 1u);
    menu.onKeyDown('a');
    menu.onKeyDown(key_tab);
    EXPECT_EQ(sounds(), 0u);
    // A pad: south is Return, the d-pad the arrows.
    menu.onGamepadButtonDown(GamepadButtonDPadUp);
    // The d-pad Up moved the selection from position 2 to 1, so south chooses 101.
    menu.onGamepadButtonDown(GamepadButtonSouth);
    EXPECT_EQ(menu.chosen, (std::vector<unsigned>{102, 101}));
    menu.activate();
    EXPECT_EQ(menu.selectionIndex, 0u) << "activation resets the selection";
}

TEST_F(Menus, AnEmptyMenuTakesNoChoiceAndNoMove)
{
    TestMenu menu(screens, 0);
    menu.activate();
    sounds();
    // With no items, Return chooses nothing and the arrows neither move nor sound.
    menu.onKeyDown(key_return);
    menu.onSpecialKeyDown(key_up);
    menu.onSpecialKeyDown(key_down);
    EXPECT_TRUE(menu.chosen.empty());
    EXPECT_EQ(menu.selectionIndex, 0u);
    EXPECT_EQ(sounds(), 0u);
    EXPECT_TRUE(frame(menu).empty());
}

TEST_F(Menus, ASelectionPastTheEndOfAShrunkListGoesBackToTheFirst)
{
    TestMenu menu(screens, 5);
    menu.selectionIndex = 4;
    menu.fill(2);
    // The frame puts a selection at 4 of a two-item list back on row 0; two rows sit at 255 and
    // 300.
    EXPECT_EQ(frame(menu), (std::vector<Row>{{0, true, 255}, {1, false, 300}}));
    EXPECT_EQ(menu.selectionIndex, 0u);
    menu.selectionIndex = 4;
    // Return checks the range too: position 4 is out of range, so position 0 (index 100) is
    // chosen.
    menu.onKeyDown(key_return);
    EXPECT_EQ(menu.chosen, std::vector<unsigned>{100}) << "also when chosen before the next frame";
}

TEST_F(Menus, RowsAreCentredAndALongListShowsSevenAroundTheSelection)
{
    // Seven rows 45 apart from y 142, starting at list position first.
    auto rows = [](uint32_t first, uint32_t selected) {
        std::vector<Row> result;
        for(uint32_t i = 0; i < 7; i++)
            result.push_back({first + i, first + i == selected, 142 + 45 * i});
        return result;
    };
    TestMenu three(screens, 3);
    three.selectionIndex = 1;
    // Three rows are centred on 277: 232, 277, 322.
    EXPECT_EQ(frame(three), (std::vector<Row>{{0, false, 232}, {1, true, 277}, {2, false, 322}}));
    TestMenu seven(screens, 7);
    EXPECT_EQ(frame(seven), rows(0, 0));

    const struct
    {
        uint32_t count;
        uint32_t selected;
        uint32_t first;
    } windows[] = {{10, 0, 0}, {10, 3, 0}, {10, 4, 1}, {10, 6, 3}, {10, 9, 3}, {8, 7, 1}, {8, 4, 1}, {12, 7, 4}};
    for(const auto& window : windows)
    {
        TestMenu menu(screens, window.count);
        menu.selectionIndex = window.selected;
        EXPECT_EQ(frame(menu), rows(window.first, window.selected))
            << window.count << " items, selection " << window.selected;
    }
}

TEST_F(Menus, DrawsTitlesItemsAndTheSelectionBar)
{
    TestMenu menu(screens, 3);
    menu.menuTitle = "TITLE";
    menu.menuSubTitle = "SUB";
    menu.drawItems = true;
    menu.selectionIndex = 1;
    TextSpy spy;
    gl_recorder gl;
    menu.render();

    auto centred = [](int y, int size, const char* text) {
        // Text is centred on an 800-unit-wide canvas, e.g. a 100-unit-wide string starts at x 350.
        return DrawnText{(800 - int(UserInterface::getStringWidth(size, text))) / 2, y, size, text};
    };
    EXPECT_EQ(spy.drawn, (std::vector<DrawnText>{centred(15, 30, "TITLE"), centred(50, 18, "SUB"),
                                                 centred(565, 18, menu.menuFooter), centred(232, 25, "ITEM 1"),
                                                 centred(277, 25, "ITEM 2"), centred(322, 25, "ITEM 3")}));

    // The bar: one filled quadrilateral from y - 2 to y + 30 in dark blue,
    // then its top and bottom edges in blue; no other row has one. (The
    // glyphs are white lines.)
    struct Shape
    {
        GLenum mode;
        float r, g, b;
        std::vector<vec2> points;
    };
    std::vector<Shape> bar;
    // Keeps only the primitives whose red is not 1; the white glyphs are dropped and the bar is
    // left.
    for(const gl_recorder::primitive& p : gl.primitives())
        if(p.colour[0] != 1)
            bar.push_back({p.mode, p.colour[0], p.colour[1], p.colour[2], p.vertices});
    ASSERT_EQ(bar.size(), 3u);
    const struct
    {
        GLenum mode;
        float b;
        std::vector<vec2> points;
    } expected[] = {
        {GL_TRIANGLE_FAN, 0.4f, {vec2(0, 275), vec2(800, 275), vec2(800, 307), vec2(0, 307)}},
        {GL_LINES, 1, {vec2(0, 275), vec2(799, 275)}},
        {GL_LINES, 1, {vec2(799, 307), vec2(0, 307)}},
    };
    for(size_t i = 0; i < 3; i++)
    {
        EXPECT_EQ(bar[i].mode, expected[i].mode) << i;
        EXPECT_TRUE(bar[i].r == 0 && bar[i].g == 0 && bar[i].b == expected[i].b) << i;
        ASSERT_EQ(bar[i].points.size(), expected[i].points.size()) << i;
        for(size_t k = 0; k < bar[i].points.size(); k++)
            EXPECT_TRUE(bar[i].points[k].x == expected[i].points[k].x && bar[i].points[k].y == expected[i].points[k].y)
                << i << "." << k << ": " << bar[i].points[k].x << ", " << bar[i].points[k].y;
    }
}

// A session whose connection to a server exists (established or not).
class HeldSession : public ClientSession
{
public:
    // Hands back whatever connection the test stored, so the menu sees "connected" exactly while
    // connection is set.
    GameConnection* getConnectionToServer() override { return connection.get_pointer(); }
    void setConnectionToServer(GameConnection* made) override { connection = made; }
    void returnToMainMenu(const char*) override {}
    void setMOTD(const char*) override {}
    ref_ptr<GameConnection> connection;
};

TEST_F(Menus, WhileConnectedTheGameIsDarkenedBehind)
{
    context engine;
    engine.set_current_on_thread();
    type_database database(&engine);
    // The engine context and registered net classes are in place before any GameConnection is made
    // in this test.
    register_orvane_net_classes(database);
    gameServices().typeDatabase = &database;
    HeldSession session;
    gameServices().clientSession = &session;
    TestMenu menu(screens, 2);

    auto darkening = [&] {
        gl_recorder gl;
        menu.render();
        // The game screen draws first; the dark quad comes over it.
        for(const gl_call& colour : gl.of(gl_entry::glColor4f))
            if(colour.is(gl_entry::glColor4f, 0, 0, 0, 0.6f))
                return true;
        return false;
    };
    EXPECT_FALSE(darkening()) << "no connection";
    session.connection = new(__FILE__, __LINE__) GameConnection(true);
    EXPECT_TRUE(darkening());
    session.connection = nullptr;
    // gameServices() is reset before the test ends because it holds pointers to the local session
    // and database, which go away here.
    gameServices() = GameServices();
}

} // namespace
