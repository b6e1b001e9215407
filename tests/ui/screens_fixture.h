#pragma once
// The screens object as the tests meet it: the UI globals over a canvas of
// the test's own, a sound manager on the stand-in device with the game-sound
// table made (so the menu sound is counted as it is played), and a host
// that counts the run's quit requests.

#include "tests/vantel/fake_sfx_device.h"
#include "tests/vantel/screen_rig.h"
#include "ui/screens.h"
#include "vantel/key_codes.h"
#include "vantel/sfx/game_sounds.h"
#include "vantel/sfx/sfx_manager.h"

#include <gtest/gtest.h>

#include <string>

namespace ui_test
{

class QuitCounter : public orvane::ScreensHost
{
public:
    void requestQuit() override { quits++; }
    int quits = 0;
};

class ScreensTest : public testing::Test
{
protected:
    ScreensTest()
    {
        sound.init(device);
        sound.allocBuffers(orvane::game_sound_count, orvane::gameSounds, false);
    }
    ~ScreensTest() override { sound.shutdown(); }

    // Menu sounds (and any other) started since the last call.
    uint32_t sounds()
    {
        const uint32_t started = sound.playingSounds.size() - counted;
        counted = sound.playingSounds.size();
        return started;
    }

    // A key pressed and let go.
    static void tapKey(orvane::UserInterface& screen, unsigned key)
    {
        screen.onKeyDown(key);
        screen.onKeyUp(key);
    }

    // Each character of text as a key, pressed and let go.
    static void type(orvane::UserInterface& screen, const std::string& text)
    {
        for(char c : text)
            tapKey(screen, static_cast<unsigned char>(c));
    }

    orvane::UserInterface* current() const { return rig.ui.currentInterface; }

    vantel_test::ScreenRig rig;
    test_sfx::fake_sfx_device device;
    orvane::SFXManager sound;
    QuitCounter host;
    orvane::Screens screens{host};

private:
    uint32_t counted = 0;
};

} // namespace ui_test
