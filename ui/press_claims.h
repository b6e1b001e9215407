#pragma once
// PressClaims: the presses of keys and buttons that a menu of the in-game
// screen took for its own, which are therefore no controls until they are
// let go: a letter typed into the chat line, a quick-chat or loadout choice,
// the key or button that opened one of those menus, and a key or button
// pressed while another screen was current. The screen drops the repeats of
// a claimed key (they go on arriving while it is held) unless the menu
// state that took it still lasts, never takes a claimed press up as a held
// control, and ends the claim at its release.
//
// A claim's owner is the number of the screen's menu state that took it
// (so the chat line's own letters repeat while that line is open);
// no_owner takes no repeats at all.
//
// Bounded: more room than the devices can hold down at once (16 keys,
// Shift, two mouse buttons, a pad's buttons); a claim past it is not kept,
// and its press counts as a control again.
//
// Lifetime: a member of the in-game screen, for the run. Main thread only.

#include "ui/play_input.h"

#include <cstdint>

namespace orvane
{

class PressClaims
{
public:
    static constexpr uint32_t capacity = 64;
    static constexpr uint32_t no_owner = 0;

    // Claims input for owner; an input claimed already keeps its claim.
    void claim(PlayInput input, uint32_t owner);
    // Whether input is claimed; owner is set to its owner then.
    bool find(PlayInput input, uint32_t& owner) const;
    bool isClaimed(PlayInput input) const;
    // Ends the claim on input; true when there was one.
    bool release(PlayInput input);
    // Ends every claim on an input the devices no longer hold (pad buttons
    // of pad): its release went to another screen.
    void endReleased(const HeldInput& held, int32_t pad);

private:
    struct Claim
    {
        PlayInput input;
        uint32_t owner = no_owner;
    };

    // The index of input's claim; mCount for none.
    uint32_t indexOf(PlayInput input) const;
    void remove(uint32_t index);

    Claim mClaims[capacity];
    uint32_t mCount = 0;
};

} // namespace orvane
