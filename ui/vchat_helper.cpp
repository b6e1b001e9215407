/*
 * Runs the quick-chat menu, which walks a fixed phrase tree one level per key or pad button and
 * starts from the root each time it is shown. Choosing a group makes it the current node and lists
 * its phrases. Choosing a phrase sends it to the connected server with the player's voice pack and
 * the phrase's clip number, then calls the play-mode callback. Backspace, Escape, the right stick
 * or an idle timeout also call that callback. With a pad enabled, only rows that carry a button
 * are offered and drawn.
 */
#include "ui/vchat_helper.h"

#include "game/game_connection.h"
#include "game/game_services.h"
#include "game/intern.h"
#include "lumarc/canvas.h"
#include "ui/screens.h"
#include "ui/server_connection.h"
#include "vantel/gamepad.h"
#include "vantel/key_codes.h"
#include "vantel/screen_text.h"
#include "vantel/sfx/sfx_object.h"
#include "vantel/ui_globals.h"
#include "vantel/user_interface.h"

#include <iterator>
#include <utility>

namespace orvane
{

namespace
{

// none marks a row that no pad button selects; group fills the clip field of group rows, which
// have no voice clip.
constexpr uint32_t none = VChatHelper::no_button;
constexpr uint32_t group = VChatHelper::no_clip;
constexpr uint32_t south = GamepadButtonSouth;
constexpr uint32_t east = GamepadButtonEast;
constexpr uint32_t west = GamepadButtonWest;
constexpr uint32_t north = GamepadButtonNorth;
constexpr uint32_t back = GamepadButtonBack;
constexpr uint32_t leftShoulder = GamepadButtonLeftShoulder;
constexpr uint32_t rightShoulder = GamepadButtonRightShoulder;
constexpr uint32_t dpadUp = GamepadButtonDPadUp;
constexpr uint32_t dpadLeft = GamepadButtonDPadLeft;
constexpr uint32_t dpadRight = GamepadButtonDPadRight;

// The phrase tree, depth first: the root, the groups (depth 1) each followed
// by its phrases (depth 2), and a row of depth 0 that ends it. The clip
// numbers select the recorded voice clip receivers play.
const VChatHelper::VChatNode gTree[] = {
    {0, ' ', none, true, 0, "", ""},
    {1, 'G', rightShoulder, true, group, "Global", ""},
    {2, 'Z', rightShoulder, false, 0, "Doh", "Doh!"},
    {2, 'S', leftShoulder, false, 1, "Shazbot", "Shazbot!"},
    {2, 'D', north, false, 2, "Damnit", "Dammit!"},
    {2, 'C', dpadLeft, false, 3, "Crap", "Ah crap!"},
    {2, 'E', west, false, 4, "Duh", "Duh."},
    {2, 'X', dpadRight, false, 5, "You idiot!", "You idiot!"},
    {2, 'G', dpadUp, false, 53, "Good game", "Good game!"},
    {2, 'T', east, false, 6, "Thanks", "Thanks."},
    {2, 'A', south, false, 7, "No problem", "No problemo."},
    {2, 'O', none, false, 51, "It's on", "It's on!"},
    {2, 'N', none, false, 52, "It's not on", "It's not on!"},
    {1, 'D', leftShoulder, true, group, "Defense", ""},
    {2, 'A', dpadLeft, true, 8, "Attacked", "We are being attacked."},
    {2, 'E', rightShoulder, true, 9, "Enemy attacking base", "The enemy is attacking our base."},
    {2, 'N', leftShoulder, true, 10, "Need more defense", "We need more defense."},
    {2, 'T', north, true, 11, "Base taken", "Base is taken."},
    {2, 'C', west, true, 12, "Base clear", "Base is secured."},
    {2, 'Q', east, true, 13, "Is base clear?", "Is our base clear?"},
    {2, 'D', south, true, 14, "Defending base", "Defending our base."},
    {2, 'G', dpadRight, true, 15, "Defend our base", "Defend our base."},
    {1, 'F', north, true, group, "Flag", ""},
    {2, 'G', rightShoulder, true, 16, "Flag gone", "Our flag is not in the base!"},
    {2, 'E', leftShoulder, true, 17, "Enemy has flag", "The enemy has our flag!"},
    {2, 'H', north, true, 18, "Have enemy flag", "I have the enemy flag."},
    {2, 'S', west, true, 19, "Flag secure", "Our flag is secure."},
    {2, 'R', east, true, 20, "Return our flag", "Return our flag to base."},
    {2, 'F', south, true, 21, "Get enemy flag", "Get the enemy flag."},
    {1, 'S', none, true, group, "Incoming", ""},
    {2, 'V', none, true, 22, "Incoming enemies", "Incoming enemies!"},
    {2, 'A', none, true, 23, "Incoming left", "Incoming from the left."},
    {2, 'D', none, true, 24, "Incoming right", "Incoming from the right."},
    {2, 'W', none, true, 25, "Incoming above", "Incoming from above."},
    {2, 'S', none, true, 26, "Incoming below", "Incoming from below."},
    {1, 'V', west, true, group, "Quick", ""},
    {2, 'Z', rightShoulder, true, 27, "Move out", "Move out."},
    {2, 'G', leftShoulder, true, 28, "Going offense", "Going offense."},
    {2, 'E', north, true, 29, "Regroup", "Regroup."},
    {2, 'V', west, true, 30, "Help!", "Help!"},
    {2, 'W', east, true, 31, "Wait for signal", "Wait for my signal to attack."},
    {2, 'A', south, true, 32, "Attack!", "Attack!"},
    {2, 'O', none, true, 33, "Go on the offensive", "Go on the offensive."},
    {2, 'J', none, true, 34, "Capture the objective", "Capture the objective."},
    {2, 'R', dpadLeft, true, 50, "Repair me", "Repair me."},
    {2, 'Q', dpadRight, true, 49, "Repair this", "Repair this."},
    {1, 'R', east, true, group, "Reponses", ""},
    {2, 'D', rightShoulder, true, 35, "Dont know", "I don't know."},
    {2, 'T', leftShoulder, true, 6, "Thanks", "Thanks."},
    {2, 'S', north, true, 37, "Sorry", "Sorry."},
    {2, 'Y', west, true, 38, "Yes", "Yes."},
    {2, 'N', east, true, 39, "No", "No."},
    {2, 'A', south, true, 40, "Acknowledge", "Acknowledged."},
    {1, 'T', south, true, group, "Taunts", ""},
    {2, 'E', rightShoulder, false, 41, "Yoohoo!", "Yoohoo!"},
    {2, 'Q', back, false, 42, "How'd THAT feel?", "How'd THAT feel?"},
    {2, 'W', north, false, 43, "I've had worse...", "I've had worse..."},
    {2, 'X', west, false, 44, "Missed me!", "Missed me!"},
    {2, 'D', east, false, 45, "Dance!", "Dance!"},
    {2, 'C', south, false, 46, "Come get some!", "Come get some!"},
    {2, 'R', dpadLeft, false, 47, "Rawr", "RAWR!"},
    {2, 'Y', dpadRight, false, 54, "Yeet Me", "Yeet Me!"},
    {0, ' ', south, false, 0, "", ""},
};
// One root, 7 groups, 54 phrases and the end row make 63. The depth-0 end row is what stops
// subtreeEnd when the root or the last group is open, so it must stay last.
static_assert(std::size(gTree) == 63, "the tree has 63 rows, its end row included");

constexpr float menu_red = 0.3f;
constexpr float menu_green = 1.0f;
constexpr float menu_blue = 0.3f;
// Rows start at canvas y 300 and move down 19 units each; the Global group's 11 phrases end at 300
// + 10 × 19 = 490.
constexpr int menu_top = 300;
constexpr int line_size = 15;
constexpr int line_step = 19;
constexpr int caption_indent = 20;

// The rows after node up to the first that is not deeper than it.
const VChatHelper::VChatNode* subtreeEnd(const VChatHelper::VChatNode* node)
{
    // For example, from the Flag group (depth 1) the walk passes its six depth-2 phrases and stops
    // at the Incoming row. From a phrase (depth 2) it stops at the very next row, so a phrase has
    // no children.
    const VChatHelper::VChatNode* row = node + 1;
    while(row->depth > node->depth)
        row++;
    return row;
}

// The voice pack the player chose, 0 without the options screen.
uint32_t playerVoicePack()
{
    // The screens door is a ClientScreens, and only a Screens object has the options menu that
    // holds the choice, so any other door, or none, gives pack 0.
    const Screens* const screens = dynamic_cast<const Screens*>(gameServices().screens);
    return screens ? screens->optionsMenu.mVoicePack : 0;
}

} // namespace

// The menu starts at the root; mSetPlayMode is called on close, after a sent phrase and on
// timeout.
VChatHelper::VChatHelper(std::function<void()> setPlayMode)
    : mSetPlayMode(std::move(setPlayMode)), mCurrentNode(gTree)
{
}

const VChatHelper::VChatNode* VChatHelper::getChatTree()
{
    return gTree;
}

void VChatHelper::show(bool)
{
    // Each showing starts again at the root. mFromGamepad is fixed here from whether a pad is
    // enabled, so the filtering and the drawn glyphs stay the same while the menu is open.
    mCurrentNode = gTree;
    const UIGlobals* const ui = UIGlobals::find();
    mFromGamepad = ui && ui->gamepadEnabled();
    mIdleTimer.reset(idle_ms);
}

bool VChatHelper::offered(const VChatNode& child) const
{
    // Only direct children of the current node are offered, and with a pad, rows without a button
    // are left out. For example, the Incoming group and its five phrases cannot be reached by pad.
    return child.depth == mCurrentNode->depth + 1 && (!mFromGamepad || child.padButton != no_button);
}

bool VChatHelper::processKey(unsigned key)
{
    // The key and each row's character both go through upperCaseLetter before they are compared.
    if(key != key_backspace && key != key_escape)
        return choose(upperCaseLetter(key), false);
    close();
    return true;
}

// The right stick closes the menu, as Backspace does.
bool VChatHelper::processButton(unsigned button)
{
    if(button != GamepadButtonRightStick)
        return choose(button, true);
    close();
    return true;
}

void VChatHelper::close()
{
    playBoop();
    mSetPlayMode();
}

// A key is matched against the rows' key characters only, a button against
// their buttons only: Tab and Return are no pad buttons.
bool VChatHelper::choose(unsigned code, bool button)
{
    // The first offered row that matches wins, in tree order, so a later row with the same key
    // under the same parent is never reached. When nothing matches, the method returns false and
    // the menu stays as it was.
    const VChatNode* const end = subtreeEnd(mCurrentNode);
    for(const VChatNode* child = mCurrentNode + 1; child != end; child++)
    {
        if(!offered(*child))
            continue;
        const bool matches = button ? child->padButton == code : upperCaseLetter(uint8_t(child->key)) == code;
        if(!matches)
            continue;
        mIdleTimer.reset(idle_ms);
        mCurrentNode = child;
        playBoop();
        if(child[1].depth <= child->depth)
            sendPhrase(*child);
        return true;
    }
    return false;
}

void VChatHelper::sendPhrase(const VChatNode& phrase)
{
    // Play mode comes back before sending, so the menu closes even when no server is connected and
    // the phrase goes nowhere.
    mSetPlayMode();
    const indexed_string message = intern(phrase.message);
    // The first argument is true for phrases whose teamOnly is false, such as the taunts; the
    // voice pack and clip number pick the recorded clip that receivers play.
    if(GameConnection* const server = connectedServer())
        server->call(&GameConnection::rpc_c2sSendChatSTE, !phrase.teamOnly,
                     GameConnection::VoiceSetValue(int(playerVoicePack())),
                     GameConnection::VoiceCommandValue(int(phrase.voiceClip)), message);
}

void VChatHelper::idle(unsigned ms)
{
    // When the countdown started by show or by the last choice runs out, the menu goes back to
    // play.
    if(mIdleTimer.update(ms))
        mSetPlayMode();
}

void VChatHelper::render()
{
    UIGlobals& ui = UIGlobals::get();
    const int x = ui.horizontalMargin;
    int y = menu_top;
    // Draws the same rows that choose would accept, in tree order: the key character, or the
    // button glyph with a pad, then the caption 20 units to the right.
    const VChatNode* const end = subtreeEnd(mCurrentNode);
    for(const VChatNode* child = mCurrentNode + 1; child != end; child++)
    {
        if(!offered(*child))
            continue;
        ui.C.colorf(menu_red, menu_green, menu_blue, 1);
        if(mFromGamepad)
        {
            renderGamepadButton(float(x), float(y), child->padButton, uint8_t(child->key));
            // The glyph leaves the colour white.
            ui.C.colorf(menu_red, menu_green, menu_blue, 1);
        }
        else
            UserInterface::drawStringf(x, y, line_size, "%c", child->key);
        UserInterface::drawStringf(x + caption_indent, y, line_size, "- %s", child->caption);
        y += line_step;
    }
}

} // namespace orvane
