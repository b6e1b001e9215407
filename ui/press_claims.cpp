/*
 * Keeps the claims in an unordered array of at most capacity entries. indexOf finds an entry by a
 * linear search, and claim, find, isClaimed and release all go through it. remove moves the last
 * claim into the freed slot, so the order of claims is not kept. endReleased drops each claim
 * whose input the devices no longer hold.
 */
#include "ui/press_claims.h"

namespace orvane
{

uint32_t PressClaims::indexOf(PlayInput input) const
{
    uint32_t index = 0;
    while(index < mCount && !(mClaims[index].input == input))
        index++;
    return index;
}

void PressClaims::remove(uint32_t index)
{
    mClaims[index] = mClaims[--mCount];
}

void PressClaims::claim(PlayInput input, uint32_t owner)
{
    if(indexOf(input) == mCount && mCount < capacity)
        mClaims[mCount++] = Claim{input, owner};
}

bool PressClaims::find(PlayInput input, uint32_t& owner) const
{
    const uint32_t index = indexOf(input);
    if(index == mCount)
        return false;
    owner = mClaims[index].owner;
    return true;
}

bool PressClaims::isClaimed(PlayInput input) const
{
    return indexOf(input) < mCount;
}

bool PressClaims::release(PlayInput input)
{
    const uint32_t index = indexOf(input);
    if(index == mCount)
        return false;
    remove(index);
    return true;
}

void PressClaims::endReleased(const HeldInput& held, int32_t pad)
{
    // Walks down from the end. A removal moves the last claim into slot index - 1, and that claim
    // has already been checked, so no claim is skipped or checked twice.
    for(uint32_t index = mCount; index > 0; index--)
        if(!isHeld(held, pad, mClaims[index - 1].input))
            remove(index - 1);
}

} // namespace orvane
