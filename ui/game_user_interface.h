#pragma once
// GameUserInterface: the in-game screen, current while the player flies
// (joinGame shows it). It turns keyboard, mouse and pad input into the
// player's Move, which the client game takes once per tick, and draws the
// world with the heads-up display over it: the reticle, the message area,
// the chat line being typed, the voice meter, the frame-rate line, the
// quick-chat or loadout menu and the game mode's overlay. The menus and the administrator
// password screen draw it behind themselves through its render.
//
// Input modes: play (keys fly the ship), chat (keys type a line), quick
// chat and loadout (keys go to their menus first). The held controls (the
// move keys, both mouse buttons, the module, talk and scoreboard keys, the
// pad's sticks, triggers and shoulder buttons; ui/play_input.h) act only in
// play and loadout mode while this screen is current: leaving that (for
// chat, quick chat or another screen) lets go of everything they hold, and
// coming back takes up what the player's devices hold at that moment
// (UIGlobals::held), so a key let go while away stays let go and one still
// held acts again. Only a press that is play's acts, by its press or taken
// up: one made on this screen in this game that no menu claimed. A menu
// claims the presses it acts on (a chat letter, a quick-chat or loadout
// choice) on the press itself, so the claim ends with its release however
// that arrives; a key pressed on another screen is that screen's. A key's
// repeats act on nothing but the chat line that took its press. Remote calls
// go out only while the client game's connection is established; the local
// effect of the key (the scoreboard flag, say) happens regardless.
//
// Units: mouse positions are window pixels, mMousePoint canvas units about
// the canvas centre, the aim vector canvas units; times are ms.
//
// The bodies live by purpose: modes and the screens' calls here, keys and
// buttons in game_user_interface_input.cpp, what is held across modes and
// screens in game_user_interface_held.cpp, sticks, moves and the tick in
// game_user_interface_moves.cpp, chat typing in
// game_user_interface_chat.cpp, the frame in game_user_interface_frame.cpp.
//
// Lifetime: a member of the screens object for the whole run; its input
// state and messages survive screen changes and games. Main thread only.

#include "core/color.h"
#include "core/vector_math.h"
#include "game/move.h"
#include "ui/game_message_area.h"
#include "ui/loadout_helper.h"
#include "ui/play_input.h"
#include "ui/vchat_helper.h"
#include "ui/voice_recorder.h"
#include "vantel/user_interface.h"

#include <cstdarg>
#include <cstdint>
#include <functional>

namespace orvane
{

class ClientGame;
class GameConnection;
class Screens;

class GameUserInterface : public UserInterface
{
public:
    enum Mode : uint32_t
    {
        PlayMode = 0,
        ChatMode = 1,
        VChatMode = 2,
        LoadoutMode = 3,
    };

    // The voice recorder that R and the left shoulder start and stop.
    using VoiceRecorder = orvane::VoiceRecorder;

    // The longest chat line kept, in characters.
    static constexpr uint32_t max_chat_length = 48;
    static constexpr uint32_t chat_buffer_size = 50;
    static constexpr uint32_t frame_ring_size = 32;
    // Every slot of the frame ring before the first ticks.
    static constexpr uint32_t initial_frame_ms = 50;
    static constexpr float max_mouse_distance = 200.0f;
    // The chat cursor changes this often (ms).
    static constexpr uint32_t chat_blink_ms = 100;
    // A trigger drives its module above this.
    static constexpr float trigger_threshold = 0.05f;
    // The right stick aims beyond this length, and fires beyond the next.
    static constexpr float aim_threshold = 0.3f;
    static constexpr float fire_threshold = 0.5f;

    explicit GameUserInterface(Screens& screens);

    // ---- Screen hooks ----
    void render() override;
    void idle(unsigned ms) override;
    void onMouseDown(int x, int y) override;
    void onMouseUp(int x, int y) override;
    void onRightMouseDown(int x, int y) override;
    void onRightMouseUp(int x, int y) override;
    void onMouseMoved(int x, int y, float dx, float dy) override;
    void onMouseDragged(int x, int y, float dx, float dy) override;
    void onKeyDown(unsigned key) override;
    // Types on into the chat line that took the key's press.
    void onKeyRepeat(unsigned key) override;
    void onKeyUp(unsigned key) override;
    void onSpecialKeyDown(unsigned key) override;
    void onModifierKeyDown(unsigned which) override;
    void onModifierKeyUp(unsigned which) override;
    void onGamepadButtonDown(unsigned button) override;
    void onGamepadButtonUp(unsigned button) override;
    void onControllerAxis(unsigned axis, float value) override;
    // In play or loadout mode: what is held now acts.
    void onActivate() override;
    // Another screen: its releases never reach this one, so everything held
    // lets go.
    void onDeactivate() override;

    // ---- The client game's tick ----
    // The move of this tick: the input move, or with relative controls the
    // input turned to the aim. Owned by the screen; valid until the next call.
    Move* getCurrentMove();
    // Overwrites the thrust, and the aim and fire, from the shaped sticks.
    void updateMoveFromGamepad(Move* move);

    // ---- Modes ----
    void setPlayMode() { changeMode(PlayMode); }
    // Back to play only from the loadout menu (the server cancelled it).
    void cancelLoadout();
    // The loadout menu in the pad or key layout (also the server's request).
    void enterLoadout(bool fromGamepad);
    void enterVChat(bool fromGamepad);
    // Sends the typed line (when there is one and the client is connected),
    // then cancelChat.
    void issueChat();
    // Clears the line and returns to play.
    void cancelChat();
    void receivedControlUpdate(bool updated) { mGotControlUpdate = updated; }
    // The game is over: back to play with an empty chat line, and nothing
    // held now is a press of the next game's play.
    void onGameEnded();

    // ---- Messages ----
    // A new line in the message area, formatted into 2048 characters.
    void displayMessage(const Color& color, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // text (taken as it is, never as a format) in message colour colorIndex
    // (0..6; any other shows white), and game sound soundIndex at gain 1
    // without a position unless it is 1.
    void displayMessage(uint32_t colorIndex, uint32_t soundIndex, const char* text);

    // ---- State, for the frame and for tests ----
    uint32_t getMode() const { return mCurrentMode; }
    const Move& getInputMove() const { return mInputMove; }
    const vec2& getMousePoint() const { return mMousePoint; }
    const vec2& getRelativeMouse() const { return mRelativeMouse; }
    bool isTeamChat() const { return mTeamChat != 0; }
    const char* getChatText() const { return mChatBuffer; }
    uint32_t getChatLength() const { return mChatLength; }
    bool isChatCursorOn() const { return mChatBlink; }
    bool isScoreboardShown() const { return mShowScoreboard; }
    bool isFPSShown() const { return mShowFPS; }
    bool gotControlUpdate() const { return mGotControlUpdate; }
    const float* getAdjustedAxes() const { return mAdjustedAxes; }
    const GameMessageArea& getMessages() const { return mMessages; }
    const VoiceRecorder& getVoiceRecorder() const { return mVoiceRecorder; }
    // 32000 / the sum of the last 32 tick times: frames per second.
    float getFrameRate() const;

private:
    // ---- Keys and buttons (game_user_interface_input.cpp) ----
    // A key in play or loadout mode: a held control, a key of both modes,
    // or in play mode a key that opens a menu.
    void pressKeyInPlay(unsigned key);
    // The keys of both modes that act once (Escape, C, E, P); false for
    // another key.
    bool pressSharedKey(unsigned key);
    // The keys that open a menu (G, T, Q, V); others do nothing.
    void openMenuByKey(unsigned key);
    // A pad button of play mode that acts once.
    void pressPlayButton(unsigned button);
    void startChat(bool team);
    void showScoreboard(bool shown);
    void advanceWeapon();
    void zoomCommanderMap();
    void leaveGame();

    // ---- Held controls (game_user_interface_held.cpp) ----
    // Every change of mode: leaving play and loadout mode lets go of the
    // held controls, coming back to them (on the current screen) takes up
    // what is held. Each change starts a new menu state.
    void changeMode(uint32_t mode);
    void nextMenuState();
    // What input holds, on: true when it is a held control.
    bool pressBinding(DeviceInput input);
    // The release of input: what it held lets go in play and loadout mode,
    // unless its press was not play's.
    void releaseInput(DeviceInput input);
    // Made on this screen in this game, and claimed by no menu.
    bool isPlaysPress(const HeldPress& press) const;
    // Whether the devices hold input down by a press that is play's.
    bool isPlaysInput(const HeldInput& held, int32_t pad, DeviceInput input) const;
    // The Shift key of the call being routed (the left one for a call made
    // straight, not through the input door).
    static DeviceInput routedShiftKey();
    // Claims the press being routed for the menu state now.
    void claimPress();
    // Offers the press being routed to a menu: claimed before the menu sees
    // it (a pick may close the menu and take up what is held at once), given
    // back when the menu leaves it alone. True when the menu used it.
    bool offerToMenu(const std::function<bool()>& menu);
    void hold(PlayHold what, bool on);
    // The thrust, fire and modules off, the sticks centred, the recorder
    // stopped and the scoreboard away.
    void letGoOfControls();
    // The move, the sticks, the recorder and the scoreboard as the devices
    // hold them now, but for what a menu claimed.
    void takeUpHeldControls();
    // Bits of the play_bindings rows the devices hold by a press of play's.
    uint32_t heldBindings() const;
    bool isCurrent() const;
    // Play and loadout mode, where held controls act (and releases count).
    bool playsOrLoads() const { return mCurrentMode == PlayMode || mCurrentMode == LoadoutMode; }

    // ---- Sticks and moves (game_user_interface_moves.cpp) ----
    void shapeSticks();
    static bool padEnabled();
    // The pad gone, the thrust and fire its sticks wrote over the input
    // move go back to what the keys and buttons hold.
    void giveTheMoveBackToTheKeys();
    void tickFrameRing(unsigned ms);

    // ---- Chat (game_user_interface_chat.cpp) ----
    // The keys the chat line acts on: typing (printable, Backspace,
    // Delete), Return and Escape.
    static bool chatTakes(unsigned key);
    static bool isTypingKey(unsigned key);
    void typeChatKey(unsigned key);
    void blinkChatCursor(unsigned ms);

    // ---- The frame (game_user_interface_frame.cpp) ----
    void renderConnecting(ClientGame* game);
    void renderReticle(ClientGame* game);
    // messageRows: the rows the message area drew.
    void renderChatLine(uint32_t messageRows);
    void renderFrameRate();
    void renderHelpers();
    void renderOverlay(ClientGame* game);

    // The client game when there is one.
    static ClientGame* clientGame();

    Screens& mScreens;

    Move mInputMove;
    Move mTransformedMove;
    vec2 mMousePoint;
    vec2 mRelativeMouse;
    float mMaxMouseDistance = max_mouse_distance;
    GameMessageArea mMessages;
    uint32_t mCurrentMode = PlayMode;
    uint32_t mTeamChat = 0;
    char mChatBuffer[chat_buffer_size] = {};
    uint32_t mChatLength = 0;
    bool mChatBlink = false;
    uint32_t mChatBlinkTimer = 0;
    bool mShowScoreboard = false;
    bool mGotControlUpdate = false;
    bool mShowFPS = false;
    uint32_t mFrameTimes[frame_ring_size];
    uint32_t mFrameIndex = 0;
    VChatHelper mChatHelper;
    LoadoutHelper mLoadoutHelper;
    float mAdjustedAxes[4] = {};
    // Whether the enabled pad wrote its sticks over mInputMove at the last
    // tick (absolute controls): a pad gone leaves the thrust and fire to
    // the keys and buttons.
    bool mPadDroveMove = false;
    float mAxisValues[4] = {};
    VoiceRecorder mVoiceRecorder;
    // The number of the menu state now, the mark a menu's claims carry
    // (each mode change and each return to this screen starts one).
    uint32_t mMenuState = HeldInput::no_claim + 1;
    // The serial of the last press before this game: presses up to it are
    // no game's play.
    uint32_t mGameStartSerial = 0;
};

} // namespace orvane
