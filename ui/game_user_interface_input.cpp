// The in-game screen's keys, modifier keys, mouse and pad buttons.
#include "ui/game_user_interface.h"

#include "client/client_game.h"
#include "core/log.h"
#include "game/game_connection.h"
#include "ui/server_connection.h"
#include "ui/screens.h"
#include "vantel/gamepad.h"
#include "vantel/key_codes.h"
#include "vantel/ui_globals.h"

#include <cmath>

namespace orvane
{

namespace
{

// Letters only: other key codes (F2, the keypad) pass unchanged.
unsigned upperCase(unsigned key)
{
    return key >= 'a' && key <= 'z' ? key - ('a' - 'A') : key;
}

} // namespace

// ---- Keys ----------------------------------------------------------------------

void GameUserInterface::onKeyDown(unsigned key)
{
    if(mCurrentMode == LoadoutMode && mLoadoutHelper.processKey(key))
        return;
    switch(mCurrentMode)
    {
    case PlayMode:
    case LoadoutMode:
        mTeamChat = 0;
        if(!pressSharedKey(upperCase(key)) && mCurrentMode == PlayMode)
            pressPlayKey(upperCase(key));
        break;
    case ChatMode:
        typeChatKey(key);
        break;
    case VChatMode:
        mChatHelper.processKey(key);
        break;
    }
}

void GameUserInterface::onKeyUp(unsigned key)
{
    if(playsOrLoads())
        releaseSharedKey(upperCase(key));
}

// The table of play and loadout mode: true when key is in it.
bool GameUserInterface::pressSharedKey(unsigned key)
{
    switch(key)
    {
    case key_tab:
        showScoreboard(true);
        return true;
    case key_escape:
        leaveGame();
        return true;
    case key_space:
        mInputMove.module0 = true;
        return true;
    case 'A':
        mInputMove.left = 1.0f;
        return true;
    case 'D':
        mInputMove.right = 1.0f;
        return true;
    case 'W':
        mInputMove.up = 1.0f;
        return true;
    case 'S':
        mInputMove.down = 1.0f;
        return true;
    case 'C':
        zoomCommanderMap();
        return true;
    case 'E':
        advanceWeapon();
        return true;
    case 'P':
        mShowFPS = !mShowFPS;
        return true;
    case 'R':
        mVoiceRecorder.start();
        return true;
    }
    return false;
}

// The table of play mode alone.
bool GameUserInterface::pressPlayKey(unsigned key)
{
    switch(key)
    {
    case 'G':
        startChat(false);
        return true;
    case 'T':
        startChat(true);
        return true;
    case 'Q':
        enterLoadout(false);
        return true;
    case 'V':
        enterVChat(false);
        return true;
    }
    return false;
}

void GameUserInterface::releaseSharedKey(unsigned key)
{
    switch(key)
    {
    case key_tab:
        showScoreboard(false);
        break;
    case key_space:
        mInputMove.module0 = false;
        break;
    case 'A':
        mInputMove.left = 0.0f;
        break;
    case 'D':
        mInputMove.right = 0.0f;
        break;
    case 'W':
        mInputMove.up = 0.0f;
        break;
    case 'S':
        mInputMove.down = 0.0f;
        break;
    case 'R':
        mVoiceRecorder.stop();
        break;
    }
}

void GameUserInterface::onSpecialKeyDown(unsigned key)
{
    if(key == key_f1)
        mScreens.showInstructions();
}

void GameUserInterface::onModifierKeyDown(unsigned which)
{
    if(which == ModifierShift && playsOrLoads())
        mInputMove.module1 = true;
}

void GameUserInterface::onModifierKeyUp(unsigned which)
{
    if(which == ModifierShift && playsOrLoads())
        mInputMove.module1 = false;
}

// ---- What the keys do ----------------------------------------------------------

void GameUserInterface::showScoreboard(bool shown)
{
    mShowScoreboard = shown;
    if(GameConnection* const server = connectedServer())
        server->call(&GameConnection::rpc_c2sRequestScoreboardUpdates, shown);
}

void GameUserInterface::advanceWeapon()
{
    if(GameConnection* const server = connectedServer())
        server->call(&GameConnection::rpc_c2sAdvanceWeapon, true);
}

void GameUserInterface::zoomCommanderMap()
{
    if(ClientGame* const game = clientGame())
        game->zoomCommanderMap();
}

// Escape: the game menu while connected; otherwise the attempt ends.
void GameUserInterface::leaveGame()
{
    if(connectedServer())
        mScreens.showGameMenu();
    else
        mScreens.leaveGame();
}

// ---- Mouse ---------------------------------------------------------------------

// The buttons act in play and loadout mode only: what they hold while the
// player types is taken up when play resumes.
void GameUserInterface::onMouseDown(int, int)
{
    if(playsOrLoads())
        mInputMove.fire = true;
}

void GameUserInterface::onMouseUp(int, int)
{
    if(playsOrLoads())
        mInputMove.fire = false;
}

void GameUserInterface::onRightMouseDown(int, int)
{
    if(playsOrLoads())
        mInputMove.module1 = true;
}

void GameUserInterface::onRightMouseUp(int, int)
{
    if(playsOrLoads())
        mInputMove.module1 = false;
}

// The aim follows the accumulated relative motion, capped at 200 units and
// changed only once it is longer than 0.1; the pointer, clamped into the
// viewport, is only kept.
void GameUserInterface::onMouseMoved(int x, int y, float dx, float dy)
{
    const UIGlobals& ui = UIGlobals::get();
    float vx, vy, vw, vh;
    getViewport(vx, vy, vw, vh);
    const float px = std::fmin(std::fmax(float(x), vx), vx + vw);
    const float py = std::fmin(std::fmax(float(y), vy), vy + vh);

    mRelativeMouse += vec2(dx, dy);
    const float length = mRelativeMouse.len();
    if(length > mMaxMouseDistance)
        mRelativeMouse *= mMaxMouseDistance / length;
    if(length > 0.1f)
        mInputMove.setAngle(mRelativeMouse);

    if(vw > 0 && vh > 0)
        mMousePoint = vec2((px - vx - vw / 2) * float(ui.canvasWidth) / vw,
                           (py - vy - vh / 2) * float(ui.canvasHeight) / vh);
}

void GameUserInterface::onMouseDragged(int x, int y, float dx, float dy)
{
    onMouseMoved(x, y, dx, dy);
}

// ---- Pad buttons ---------------------------------------------------------------

void GameUserInterface::onGamepadButtonDown(unsigned button)
{
    switch(mCurrentMode)
    {
    case PlayMode:
        pressPlayButton(button);
        break;
    case VChatMode:
        mChatHelper.processButton(button);
        break;
    case LoadoutMode:
        mLoadoutHelper.processButton(button);
        break;
    }
}

void GameUserInterface::pressPlayButton(unsigned button)
{
    switch(button)
    {
    case GamepadButtonSouth:
        advanceWeapon();
        break;
    case GamepadButtonEast:
        zoomCommanderMap();
        break;
    case GamepadButtonWest:
        enterVChat(true);
        break;
    case GamepadButtonNorth:
        enterLoadout(true);
        break;
    case GamepadButtonLeftShoulder:
        mVoiceRecorder.start();
        break;
    case GamepadButtonRightShoulder:
        showScoreboard(true);
        break;
    default:
        ORVANE_LOG("orvane_game", "button down: %d", int(button));
        break;
    }
}

// In loadout mode too, as the keys: a push-to-talk release dropped there
// would leave the recorder running. The right shoulder also picks a loadout
// row; its release hides only a scoreboard it showed.
void GameUserInterface::onGamepadButtonUp(unsigned button)
{
    if(!playsOrLoads())
        return;
    if(button == GamepadButtonLeftShoulder)
        mVoiceRecorder.stop();
    else if(button == GamepadButtonRightShoulder && mShowScoreboard)
        showScoreboard(false);
}

} // namespace orvane
