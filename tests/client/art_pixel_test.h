#pragma once
// What the client's drawing tests share: the shipped art loaded as the game
// loads it, and a pixel fixture that draws with it through UI globals of its
// own, one canvas unit to a pixel.

#include "core/context.h"
#include "game/game_services.h"
#include "lumarc/gl_api.h"
#include "lumarc/global_resources.h"
#include "tests/lumarc/gl_test_rig.h"
#include "tests/lumarc/shipped_art.h"
#include "tests/vantel/screen_rig.h"
#include "vantel/ui_globals.h"

#include <unistd.h>

namespace client_test
{

// The art as the game loads it, from the repository's folders.
inline bool loadArt(orvane::GlobalResources& art)
{
    char previous[4096];
    if(!getcwd(previous, sizeof previous) || chdir(orvane::test::repository_root().c_str()) != 0)
        return false;
    const bool loaded = art.init();
    return chdir(previous) == 0 && loaded;
}

// The pixel rig with the shared art in the game services and the pixel view.
class ArtPixelTest : public orvane::test::gl_pixel_test
{
protected:
    ArtPixelTest() { engine.set_current_on_thread(); }
    void SetUp() override
    {
        gl_pixel_test::SetUp();
        if(HasFatalFailure())
            return;
        ASSERT_TRUE(loadArt(art));
        orvane::gameServices().art = &art;
        orvane::test::load_pixel_view(C);
        // The line width the program's window starts with (some drawings
        // leave it so, whatever ran before).
        orvane::gl().glLineWidth(2);
    }
    void TearDown() override
    {
        orvane::gameServices() = orvane::GameServices();
        art.release();
        gl_pixel_test::TearDown();
    }

    orvane::context engine;
    vantel_test::FakeWindow fakeWindow;
    orvane::UIGlobals ui{C, fakeWindow};
    orvane::GlobalResources art;
};

} // namespace client_test
