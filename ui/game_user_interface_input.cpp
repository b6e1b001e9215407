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

// Chat and quick chat claim every key before they see it (a pick may close
// the menu and take up what is held at once); the loadout menu claims the
// keys it used, and leaves the others to play.
void GameUserInterface::onKeyDown(unsigned key)
{
    const PlayInput input = PlayInput::key(key);
    if(isStaleRepeat(input))
        return;
    const uint32_t state = mMenuState;
    switch(mCurrentMode)
    {
    case PlayMode:
    case LoadoutMode:
        if(mCurrentMode == LoadoutMode && mLoadoutHelper.processKey(key))
            mClaims.claim(input, state);
        else
            pressKeyInPlay(upperCaseLetter(key));
        break;
    case ChatMode:
        mClaims.claim(input, state);
        typeChatKey(key);
        break;
    case VChatMode:
        mClaims.claim(input, state);
        mChatHelper.processKey(key);
        break;
    }
}

void GameUserInterface::onKeyUp(unsigned key)
{
    releaseInput(PlayInput::key(key));
}

// The key that opens a menu is that menu's press: its repeats are not the
// menu's input, nor, once the menu has closed, play's.
void GameUserInterface::pressKeyInPlay(unsigned key)
{
    mTeamChat = 0;
    if(pressBinding(PlayInput::key(key)) || pressSharedKey(key))
        return;
    if(mCurrentMode == PlayMode && openMenuByKey(key))
        mClaims.claim(PlayInput::key(key), PressClaims::no_owner);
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
bool GameUserInterface::openMenuByKey(unsigned key)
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

void GameUserInterface::onSpecialKeyDown(unsigned key)
{
    if(key == key_f1 && !isStaleRepeat(PlayInput::key(key)))
        mScreens.showInstructions();
}

// Shift holds the secondary module in play and loadout mode; while the
// player types or picks a quick-chat phrase it is theirs (capitals).
void GameUserInterface::onModifierKeyDown(unsigned which)
{
    const PlayInput shift = PlayInput::shift();
    if(which != ModifierShift || isStaleRepeat(shift))
        return;
    if(playsOrLoads())
        pressBinding(shift);
    else
        mClaims.claim(shift, mMenuState);
}

void GameUserInterface::onModifierKeyUp(unsigned which)
{
    if(which == ModifierShift)
        releaseInput(PlayInput::shift());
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
    const PlayInput button = PlayInput::mouseButton(HeldInput::mouse_left);
    if(playsOrLoads() && !isStaleRepeat(button))
        pressBinding(button);
}

void GameUserInterface::onMouseUp(int, int)
{
    releaseInput(PlayInput::mouseButton(HeldInput::mouse_left));
}

void GameUserInterface::onRightMouseDown(int, int)
{
    const PlayInput button = PlayInput::mouseButton(HeldInput::mouse_right);
    if(playsOrLoads() && !isStaleRepeat(button))
        pressBinding(button);
}

void GameUserInterface::onRightMouseUp(int, int)
{
    releaseInput(PlayInput::mouseButton(HeldInput::mouse_right));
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

// Quick chat and the loadout menu take every pad button; while the player
// types, a button does nothing, and what it holds is taken up when play
// resumes.
void GameUserInterface::onGamepadButtonDown(unsigned button)
{
    const PlayInput input = PlayInput::padButton(button);
    if(isStaleRepeat(input))
        return;
    const uint32_t state = mMenuState;
    switch(mCurrentMode)
    {
    case PlayMode:
        if(!pressBinding(input) && pressPlayButton(button))
            mClaims.claim(input, PressClaims::no_owner);
        break;
    case VChatMode:
        mClaims.claim(input, state);
        mChatHelper.processButton(button);
        break;
    case LoadoutMode:
        mClaims.claim(input, state);
        mLoadoutHelper.processButton(button);
        break;
    }
}

// The buttons of play mode that act once; the shoulders are play_bindings'.
bool GameUserInterface::pressPlayButton(unsigned button)
{
    switch(button)
    {
    case GamepadButtonSouth:
        advanceWeapon();
        return false;
    case GamepadButtonEast:
        zoomCommanderMap();
        return false;
    case GamepadButtonWest:
        enterVChat(true);
        return true;
    case GamepadButtonNorth:
        enterLoadout(true);
        return true;
    }
    ORVANE_LOG("orvane_game", "button down: %d", int(button));
    return false;
}

// In loadout mode too, as the keys: a push-to-talk release dropped there
// would leave the recorder running. A shoulder that picked a loadout row
// was the menu's: its release ends only that.
void GameUserInterface::onGamepadButtonUp(unsigned button)
{
    releaseInput(PlayInput::padButton(button));
}

} // namespace orvane
