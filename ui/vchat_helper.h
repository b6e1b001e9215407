#pragma once
// VChatHelper: the in-game quick-chat menu. It walks a fixed tree of canned
// phrases, a group chosen first and then a phrase of it, with letter keys or
// (while a pad is enabled) pad buttons, and sends the chosen phrase with the
// number of its recorded voice clip to the server. The in-game screen owns
// one: it shows it, hands it keys and buttons while it is open, ticks it and
// draws it. The menu closes itself after 3500 ms without a matching choice;
// closing returns the in-game screen to play. Main thread only.

#include "game/timer.h"

#include <cstdint>
#include <functional>

namespace orvane
{

class VChatHelper
{
public:
    // One row of the phrase tree.
    struct VChatNode
    {
        uint32_t depth;
        char key;
        // Pad button (GamepadButton), or no_button.
        uint32_t padButton;
        bool teamOnly;
        // The recorded clip receivers play; no_clip for the groups.
        uint32_t voiceClip;
        const char* caption;
        const char* message;
    };
    static constexpr uint32_t no_button = 0xFFFFFFFF;
    static constexpr uint32_t no_clip = 55;
    static constexpr uint32_t idle_ms = 3500;

    // setPlayMode closes the menu (the in-game screen back in play).
    explicit VChatHelper(std::function<void()> setPlayMode);

    // Opens at the root, in the pad layout whenever a pad is enabled (however
    // the menu was opened).
    void show(bool fromGamepad);
    // A keyboard key, matched against the rows' key characters (Escape and
    // Backspace close the menu); true when it chose or closed.
    bool processKey(unsigned key);
    // A pad button, matched against the rows' buttons (the right stick
    // closes the menu); true when it chose or closed.
    bool processButton(unsigned button);
    void idle(unsigned ms);
    void render();

    // The root row of the tree; the rows follow it depth first and a row of
    // depth 0 ends it.
    static const VChatNode* getChatTree();

private:
    // A child of the current node that the layout lists (the pad layout
    // leaves out the rows without a button).
    bool offered(const VChatNode& child) const;
    void close();
    // Takes the offered row whose key (button: whose pad button) is code;
    // false when none is.
    bool choose(unsigned code, bool button);
    // Closes the menu and, while connected, sends the phrase.
    void sendPhrase(const VChatNode& phrase);

    std::function<void()> mSetPlayMode;
    bool mFromGamepad = false;
    const VChatNode* mCurrentNode;
    Timer mIdleTimer;
};

} // namespace orvane
