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

// ---- Keys ----------------------------------------------------------------------

// A menu claims the press it acts on before it acts (a pick may close the
// menu and take up at once what is held); a press no menu takes stays
// play's. The loadout menu's unused keys act in play.
void GameUserInterface::onKeyDown(unsigned key)
{
    switch(mCurrentMode)
    {
    case PlayMode:
    case LoadoutMode:
        if(mCurrentMode != LoadoutMode || !offerToMenu([&] { return mLoadoutHelper.processKey(key); }))
            pressKeyInPlay(upperCaseLetter(key));
        break;
    case ChatMode:
        if(chatTakes(key))
        {
            claimPress();
            typeChatKey(key);
        }
        break;
    case VChatMode:
        offerToMenu([&] { return mChatHelper.processKey(key); });
        break;
    }
}

// A held key types on into the chat line that took its press; the key that
// opened the line, and one pressed before it, type nothing.
void GameUserInterface::onKeyRepeat(unsigned key)
{
    if(mCurrentMode != ChatMode || !isTypingKey(key))
        return;
    const UIGlobals* const ui = UIGlobals::find();
    if(ui && ui->held.event().press.claim == mMenuState)
        typeChatKey(key);
}

void GameUserInterface::onKeyUp(unsigned key)
{
    releaseInput(DeviceInput::key(key));
}

void GameUserInterface::pressKeyInPlay(unsigned key)
{
    mTeamChat = 0;
    if(!pressBinding(DeviceInput::key(key)) && !pressSharedKey(key) && mCurrentMode == PlayMode)
        openMenuByKey(key);
}

// The keys of play and loadout mode that act once; the held ones are
// play_bindings'.
bool GameUserInterface::pressSharedKey(unsigned key)
{
    switch(key)
    {
    case key_escape:
        leaveGame();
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
    }
    return false;
}

// The keys of play mode alone.
void GameUserInterface::openMenuByKey(unsigned key)
{
    switch(key)
    {
    case 'G':
        startChat(false);
        break;
    case 'T':
        startChat(true);
        break;
    case 'Q':
        enterLoadout(false);
        break;
    case 'V':
        enterVChat(false);
        break;
    }
}

void GameUserInterface::onSpecialKeyDown(unsigned key)
{
    if(key == key_f1)
        mScreens.showInstructions();
}

// Shift holds the secondary module in play and loadout mode; while the
// player types it is the chat line's (capitals).
void GameUserInterface::onModifierKeyDown(unsigned which)
{
    if(which != ModifierShift)
        return;
    if(playsOrLoads())
        pressBinding(routedShiftKey());
    else if(mCurrentMode == ChatMode)
        claimPress();
}

void GameUserInterface::onModifierKeyUp(unsigned which)
{
    if(which == ModifierShift)
        releaseInput(routedShiftKey());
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

// The buttons act in play and loadout mode only: no menu of this screen
// takes them, so what they hold while the player types or picks a phrase is
// taken up when play resumes.
void GameUserInterface::onMouseDown(int, int)
{
    if(playsOrLoads())
        pressBinding(DeviceInput::mouseButton(HeldInput::mouse_left));
}

void GameUserInterface::onMouseUp(int, int)
{
    releaseInput(DeviceInput::mouseButton(HeldInput::mouse_left));
}

void GameUserInterface::onRightMouseDown(int, int)
{
    if(playsOrLoads())
        pressBinding(DeviceInput::mouseButton(HeldInput::mouse_right));
}

void GameUserInterface::onRightMouseUp(int, int)
{
    releaseInput(DeviceInput::mouseButton(HeldInput::mouse_right));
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

// Quick chat and the loadout menu take the pad buttons they act on; while
// the player types, a button does nothing. What a button no menu took holds
// is taken up when play resumes.
void GameUserInterface::onGamepadButtonDown(unsigned button)
{
    switch(mCurrentMode)
    {
    case PlayMode:
        if(!pressBinding(DeviceInput::padButton(button)))
            pressPlayButton(button);
        break;
    case VChatMode:
        offerToMenu([&] { return mChatHelper.processButton(button); });
        break;
    case LoadoutMode:
        offerToMenu([&] { return mLoadoutHelper.processButton(button); });
        break;
    case ChatMode:
        break;
    }
}

// The buttons of play mode that act once; the shoulders are play_bindings'.
void GameUserInterface::pressPlayButton(unsigned button)
{
    switch(button)
    {
    case GamepadButtonSouth:
        advanceWeapon();
        return;
    case GamepadButtonEast:
        zoomCommanderMap();
        return;
    case GamepadButtonWest:
        enterVChat(true);
        return;
    case GamepadButtonNorth:
        enterLoadout(true);
        return;
    }
    ORVANE_LOG("orvane_game", "button down: %d", int(button));
}

// In loadout mode too, as the keys: a push-to-talk release dropped there
// would leave the recorder running. A shoulder that picked a loadout row
// was the menu's: its release lets go of nothing.
void GameUserInterface::onGamepadButtonUp(unsigned button)
{
    releaseInput(DeviceInput::padButton(button));
}

} // namespace orvane
