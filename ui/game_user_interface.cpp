// The in-game screen's modes, the calls the rest of the program makes on it
// (messages, the loadout menu, control updates) and its way to the server.
#include "ui/game_user_interface.h"

#include "client/client_game.h"
#include "game/game_connection.h"
#include "game/game_services.h"
#include "game/game_sound.h"
#include "replicator/net_connection.h"
#include "ui/screens.h"
#include "vantel/sfx/sfx_object.h"

#include <cstdio>

namespace orvane
{

// Each helper gets a callback back to play mode, so closing a menu passes through changeMode. The
// seeded ring gives 32000 / (32 × 50) = 20 fps before the first tick.
GameUserInterface::GameUserInterface(Screens& screens)
    : mScreens(screens), mChatHelper([this] { setPlayMode(); }), mLoadoutHelper([this] { setPlayMode(); }),
      mVoiceRecorder(screens.optionsMenu.mVoiceEcho)
{
    for(uint32_t& slot : mFrameTimes)
        slot = initial_frame_ms;
}

ClientGame* GameUserInterface::clientGame()
{
    // This is null when the services hold no client game or one of another type.
    return dynamic_cast<ClientGame*>(gameServices().clientGame);
}

void GameUserInterface::cancelLoadout()
{
    // Any other mode is left alone, so a chat line or quick-chat menu stays open.
    if(mCurrentMode == LoadoutMode)
        setPlayMode();
}

void GameUserInterface::enterLoadout(bool fromGamepad)
{
    playBoop();
    mLoadoutHelper.show(fromGamepad);
    changeMode(LoadoutMode);
}

void GameUserInterface::enterVChat(bool fromGamepad)
{
    playBoop();
    mChatHelper.show(fromGamepad);
    changeMode(VChatMode);
}

void GameUserInterface::displayMessage(const Color& color, const char* format, ...)
{
    // Output longer than 2047 characters is cut here, the same length add keeps.
    char text[GameMessageArea::line_size];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    mMessages.add(color, text);
}

void GameUserInterface::displayMessage(uint32_t colorIndex, uint32_t soundIndex, const char* text)
{
    mMessages.add(GameMessageArea::messageColor(colorIndex), text);
    if(soundIndex != SFXNone)
        SFXObject::play(soundIndex, 1.0f);
}

} // namespace orvane
