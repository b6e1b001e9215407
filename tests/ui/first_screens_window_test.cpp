// The first screens as a player meets them, on the private X server: the
// program asks for a name with the prompt centred at canvas y 280, shows
// what is typed centred at y 325 with the cursor after it, goes to the main
// menu on Return and back on Escape with the name kept; started with a
// name it opens on the main menu; a menu's selected row sits on its blue
// bar. The window is 1600 x 1200: two pixels per canvas unit.

#include "game/game_services.h"
#include "lumarc/canvas.h"
#include "platform/orvane_core.h"
#include "tests/harness/program_harness.h"
#include "tests/lumarc/private_xvfb.h"
#include "tests/ui/screen_ink.h"
#include "tests/platform/platform_test_support.h"
#include "vantel/user_interface.h"
#include "vantel/text_wrap.h"

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>
#include <cmath>

using namespace orvane;
using namespace orvane::test;
using namespace ui_test;

namespace
{

class FirstScreens : public window_test
{
};

TEST_F(FirstScreens, TheNameIsAskedForTypedAndKept)
{
    const char* const prompt = "ENTER YOUR NAME:";
    program_run game;
    std::string error;
    ASSERT_TRUE(game.start({}, error)) << error;
    ASSERT_TRUE(game.wait_for_window(patience_ms));
    ASSERT_TRUE(wait_for_frame(game.window(), patience_ms, [&](const rgba_image& frame) {
        return frame.width == 1600 && spans(cell_ink(frame, 280, 20), centred(20, prompt));
    })) << spans(cell_ink(frame(), 280, 20), centred(20, prompt)).message();
    const ink_box ink = cell_ink(frame(), 280, 20);
    const float width = float(UserInterface::getStringWidth(20, prompt));
    EXPECT_NEAR(float(ink.max_x - ink.min_x) / pixels_per_unit, width, 2) << "as wide as its computed width";
    EXPECT_GE(ink.min_y, 280 * pixels_per_unit);
    EXPECT_TRUE(band_ink(frame(), 0, 540).empty) << "nothing above the prompt";

    ASSERT_TRUE(x_input::type("Bob"));
    // The cursor blinks: wait for a frame that shows it after the name.
    const Span name = centred(30, "Bob");
    const Span cursor = at(centredX(30, "Bob") + int(std::ceil(drawnTextWidth(30, "Bob", 3))), 30, "_");
    ASSERT_TRUE(wait_for_frame(game.window(), patience_ms, [&](const rgba_image& frame) {
        return spans(cell_ink(frame, 325, 30), Span{name.low, cursor.high});
    })) << spans(cell_ink(frame(), 325, 30), Span{name.low, cursor.high}).message();

    ASSERT_TRUE(x_input::key("Return"));
    ASSERT_TRUE(wait_for_frame(game.window(), patience_ms, [&](const rgba_image& frame) {
        return bool(spans(title_ink(frame), centred(30, "ORVANE CORE:")));
    })) << "the main menu's title: " << spans(title_ink(frame()), centred(30, "ORVANE CORE:")).message();

    ASSERT_TRUE(x_input::key("Escape"));
    ASSERT_TRUE(wait_for_frame(game.window(), patience_ms, [&](const rgba_image& frame) {
        return !cell_ink(frame, 280, 20).empty && cell_ink(frame, 15, 30).empty;
    })) << "back to the name";
    const ink_box kept = cell_ink(frame(), 325, 30);
    EXPECT_NEAR(float(kept.min_x) / pixels_per_unit, name.low, 1) << "the name is kept";
    EXPECT_EQ(game.stop(patience_ms), 0);
}

// The application object in this process, started as a player's run.
class ScreensWindow : public window_test
{
protected:
    ScreensWindow()
    {
        setenv("ALSOFT_DRIVERS", "null", 1);
    }
    ~ScreensWindow() override
    {
        if(core)
            core->quit();
    }

    bool start(const std::vector<std::string>& args)
    {
        core = std::make_unique<OrvaneCore>((folder.path() + "/orvane.log").c_str());
        if(!platform_test::init_with(*core, args) || !core->platform.get_window())
            return false;
        keep_gl_drivers_loaded();
        window = screen->find_window("Orvane Core", getpid());
        return window != 0;
    }
    void step()
    {
        SDL_Event event;
        while(SDL_PollEvent(&event))
            core->process_event(&event);
        core->idle();
    }

    platform_test::ProgramFolder folder;
    std::unique_ptr<OrvaneCore> core;
    unsigned long window = 0;
};

class ThreeItems : public MenuUserInterface
{
public:
    explicit ThreeItems(Screens& screens) : MenuUserInterface(screens)
    {
        menuTitle = "TEST MENU";
        for(uint32_t i = 0; i < 3; i++)
            menuItems.push_back(MenuItem(("ITEM " + std::to_string(i + 1)).c_str(), i));
    }
    void processSelection(unsigned) override {}
};

TEST_F(ScreensWindow, ANamedRunOpensOnTheMainMenuAndTheSelectedRowIsOnTheBar)
{
    ASSERT_TRUE(start({"-name", "Ann"}));
    EXPECT_EQ(core->ui.currentInterface, &core->screens.mainMenu) << "-name skips the name entry";
    EXPECT_STREQ(core->screens.getPlayerName(), "Ann");
    EXPECT_EQ(gameServices().screens, &core->screens);

    ThreeItems menu(core->screens);
    menu.activate();
    menu.onSpecialKeyDown(0x40000051); // Down: the second row, at canvas y 277
    const int top = 275 * pixels_per_unit, bottom = 307 * pixels_per_unit;
    ASSERT_TRUE(wait_for_frame(
        window, patience_ms, [&](const rgba_image& frame) { return pixel_is(frame, 10, top + 20, rgb{0, 0, 102}); },
        [this] { step(); }));
    // Dark blue across all 800 units between the edges, beside the text.
    EXPECT_TRUE(region_has_colour(frame(), 0, top + 4, 500, bottom - top - 8, rgb{0, 0, 102}));
    EXPECT_TRUE(region_has_colour(frame(), 1100, top + 4, 500, bottom - top - 8, rgb{0, 0, 102}));
    // Blue edges, black above and below the bar and on the other rows.
    EXPECT_TRUE(pixel_is(frame(), 300, top, rgb{0, 0, 255}));
    EXPECT_TRUE(pixel_is(frame(), 300, bottom, rgb{0, 0, 255}));
    EXPECT_TRUE(region_has_colour(frame(), 0, top - 20, 1600, 16, black));
    EXPECT_TRUE(region_has_colour(frame(), 0, bottom + 6, 1600, 16, black));
    EXPECT_TRUE(spans(cell_ink(frame(), 277, 25), centred(25, "ITEM 2")));
    EXPECT_TRUE(spans(cell_ink(frame(), 232, 25), centred(25, "ITEM 1")));

    core->screens.mainMenu.activate();
    core->quit();
    EXPECT_EQ(gameServices().screens, nullptr) << "quit takes the screens out of the game's door";
    EXPECT_EQ(core->ui.currentInterface, nullptr);
    core.reset();
}

// The options' video item switches SDL's window to fullscreen; Alt+Return
// switches it back and the item follows. (Without a window manager the
// window's size on the private screen does not tell.)
TEST_F(ScreensWindow, TheVideoOptionAndAltReturnSwitchTheWindow)
{
    ASSERT_TRUE(start({"-name", "Ann"}));
    auto fullscreen = [&] { return (SDL_GetWindowFlags(core->platform.get_window()) & SDL_WINDOW_FULLSCREEN) != 0; };
    OptionsMenuUserInterface& options = core->screens.optionsMenu;
    options.activate();
    ASSERT_EQ(std::string(options.menuItems[3].text.c_str()), "VIDEO: WINDOW");
    options.selectionIndex = 3;
    ASSERT_FALSE(fullscreen());
    ASSERT_TRUE(x_input::key("Return"));
    ASSERT_TRUE(wait_until(fullscreen, patience_ms, [this] { step(); }));
    ASSERT_TRUE(wait_for_frame(
        window, patience_ms,
        [&](const rgba_image& frame) {
            return bool(spans(cell_ink(frame, 300, 25), centred(25, "VIDEO: FULLSCREEN")));
        },
        [this] { step(); }));
    ASSERT_TRUE(x_input::key("alt+Return"));
    ASSERT_TRUE(wait_until([&] { return !fullscreen(); }, patience_ms, [this] { step(); }));
    ASSERT_TRUE(wait_for_frame(
        window, patience_ms,
        [&](const rgba_image& frame) { return bool(spans(cell_ink(frame, 300, 25), centred(25, "VIDEO: WINDOW"))); },
        [this] { step(); }));
    core->screens.mainMenu.activate();
}

// The credits and the backstory as they scroll: the title centred over the
// 700 units from x 50; the credits' lines centred, the backstory's
// paragraphs from the left margin.
TEST_F(ScreensWindow, TheScrollersShowTheirTexts)
{
    ASSERT_TRUE(start({"-name", "Ann"}));
    const struct
    {
        TextScrollerUserInterface* screen;
        unsigned ms;
        const char* name;
        bool centred;
    } scrollers[] = {{&core->screens.credits, 4000, "credits", true},
                     {&core->screens.backstory, 12000, "backstory", false}};
    for(const auto& scroller : scrollers)
    {
        SCOPED_TRACE(scroller.name);
        scroller.screen->activate();
        scroller.screen->idle(scroller.ms);
        // Held still, so the frame shows the text where the test expects it.
        scroller.screen->setScrollRate(0);
        const int top = int(scroller.screen->getPosition());
        const int title = 50 + (700 - int(UserInterface::getStringWidth(80, "ORVANE CORE"))) / 2;
        // The first lines below the title, the subtitle and a blank line.
        const int body = top + 102 + 40 + 30;
        auto bodyInk = [&](const rgba_image& frame) {
            return band_ink(frame, (body + 2) * pixels_per_unit, (body + 60) * pixels_per_unit);
        };
        ASSERT_TRUE(wait_for_frame(
            window, patience_ms,
            [&](const rgba_image& frame) {
                const ink_box lines = bodyInk(frame);
                return spans(cell_ink(frame, top, 80), at(title, 80, "ORVANE CORE")) && !lines.empty &&
                       (std::abs(lines.min_x / pixels_per_unit - 50) <= 3) != scroller.centred;
            },
            [this] { step(); }))
            << spans(cell_ink(frame(), top, 80), at(title, 80, "ORVANE CORE")).message();
        const ink_box lines = bodyInk(frame());
        EXPECT_LE(float(lines.max_x) / pixels_per_unit, 751);
        if(scroller.centred)
        {
            EXPECT_NEAR(float(lines.min_x + lines.max_x) / 2 / pixels_per_unit, 400, 3);
        }
        std::string error;
        if(std::getenv("ORVANE_KEEP_FRAMES"))
            write_png(frame(), failure_picture_path() + "." + scroller.name + ".png", error);
    }
}

} // namespace
