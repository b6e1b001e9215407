/*
 * Turns rows of the built-in table into bot profiles and tracks which rows are in play. Each
 * difficulty getter passes its window's first row to drawFromWindow, which asks findFreeRow for a
 * row, records it in mPlayingIDs and copies it into a new AIProfile through loadData.
 * removePlayerID frees a row again by name. All random choices go through the program's generator,
 * and mPlayingIDs is the only state the calls share.
 */
#include "ai/ai_profile.h"

#include "core/core_assert.h"
#include "core/log.h"
#include "core/memory_functions.h"
#include "core/random_generator.h"
#include "game/game_services.h"
#include "game/intern.h"

#include <cstring>

namespace orvane
{

void AIProfile::loadData(const AIProfileData* row)
{
    // The name is the only field not copied as it stands: interning turns the table's string into
    // the profile's indexed_string.
    mName = intern(row->mName);
    mReactionTime = row->mReactionTime;
    mAimSkill = row->mAimSkill;
    mAggression = row->mAggression;
    for(uint32_t i = 0; i < 3; i++)
        mTierValues[i] = row->mTierValues[i];
    mOffense = row->mOffense;
    mDefense = row->mDefense;
    mChatChance = row->mChatChance;
    mVoicePack = row->mVoicePack;
    mExtra = row->mExtra;
    mColorIndex = row->mColorIndex;
}

AIProfile* AIProfileManager::getAdvancedProfile()
{
    return drawFromWindow(advanced_first_row);
}

AIProfile* AIProfileManager::getIntermediateProfile()
{
    return drawFromWindow(intermediate_first_row);
}

AIProfile* AIProfileManager::getBeginnerProfile()
{
    return drawFromWindow(beginner_first_row);
}

AIProfile* AIProfileManager::getRandomProfile()
{
    random_generator* const random = gameServices().random;
    core_assert(random != nullptr && "profiles are drawn from the program's generator");
    // The default arm takes both 2 and 3, so beginner covers two of the four outcomes.
    switch(random->random_in_range(0, 3))
    {
    case 0:
        return getAdvancedProfile();
    case 1:
        return getIntermediateProfile();
    default:
        return getBeginnerProfile();
    }
}

AIProfile* AIProfileManager::getProfile(int32_t difficulty)
{
    switch(difficulty)
    {
    case 0:
        return getBeginnerProfile();
    case 2:
        return getAdvancedProfile();
    case 3:
        return getRandomProfile();
    default:
        return getIntermediateProfile();
    }
}

bool AIProfileManager::idIsPlaying(uint32_t row) const
{
    for(uint32_t playing : mPlayingIDs)
        if(playing == row)
            return true;
    return false;
}

void AIProfileManager::removePlayerID(const indexed_string& name)
{
    for(uint32_t row = 0; row < profile_count; row++)
    {
        if(strcmp(getProfileData(row)->mName, name.c_str()) != 0)
            continue;
        for(uint32_t i = 0; i < mPlayingIDs.size(); i++)
            if(mPlayingIDs[i] == row)
            {
                // Erasing the first match and returning is enough, because drawFromWindow only
                // pushes rows that findFreeRow found free, so a row appears at most once.
                mPlayingIDs.erase(i);
                return;
            }
    }
}

AIProfile* AIProfileManager::drawFromWindow(uint32_t firstRow)
{
    const uint32_t row = findFreeRow(firstRow);
    if(row == profile_count)
    {
        ORVANE_LOG("orvane_game", "No bot profile is free: all %u are in play; no bot is added", profile_count);
        return nullptr;
    }
    // The row is in play before the profile exists, so the next draw cannot pick it.
    mPlayingIDs.push_back(row);
    AIProfile* const profile = new(__FILE__, __LINE__) AIProfile();
    profile->loadData(getProfileData(row));
    return profile;
}

uint32_t AIProfileManager::findFreeRow(uint32_t firstRow)
{
    random_generator* const random = gameServices().random;
    core_assert(random != nullptr && "profiles are drawn from the program's generator");
    for(uint32_t draw = 0; draw < max_profile_draws; draw++)
    {
        // The offset is 0..window_size - 1, so the last row a window can draw is its first row +
        // 48: 48, 60 and 67 for the three windows, all inside the table.
        const uint32_t row = firstRow + random->random_in_range(0, window_size - 1);
        if(!idIsPlaying(row))
            return row;
    }
    for(uint32_t row = firstRow; row < firstRow + window_size; row++)
        if(!idIsPlaying(row))
            return row;
    // This scan may leave the window: with rows 19..67 all in play, a beginner draw gets the first
    // free row below 19.
    for(uint32_t row = 0; row < profile_count; row++)
        if(!idIsPlaying(row))
            return row;
    return profile_count;
}

} // namespace orvane
