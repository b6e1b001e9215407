#pragma once
// Bot personalities. A fixed table of 68 profiles, from the strongest bot
// (row 0) to the weakest (row 67), gives each bot its name, reaction time and
// skills. The profile manager hands out copies of rows by difficulty and
// keeps the rows in play, so that no two bots of a game share a row (and so a
// name).
//
// Difficulties draw from three overlapping windows of 49 rows: advanced rows
// 0..48, intermediate 12..60, beginner 19..67. A draw takes a random row of
// its window until it finds one not in play. It gives up drawing after
// max_profile_draws tries, then takes the first free row of its window, then
// the first free row of the whole table; with every row in play it refuses
// (null, with a log line on "orvane_game"), so a level asking for more bots
// than there are names gets fewer bots rather than a server that never ends
// its level start.
//
// Draws come from the program's generator (gameServices().random), so a
// journal replays them.
//
// Lifetime: the manager lives as long as the application; a row is in play
// from its draw until the bot connection that owns the profile is freed.
// Main thread only.

#include "core/array.h"
#include "core/indexed_string.h"

#include <cstdint>

namespace orvane
{

// One row of the built-in table.
struct AIProfileData
{
    // Starts with "[BOT]".
    const char* mName;
    // The pilot's reaction period, ms.
    int32_t mReactionTime;
    // 0..1: aim error and firing range.
    float mAimSkill;
    // 0..1: readiness to attack ships, fire and dodge.
    float mAggression;
    // Equal to the row's tier value; nothing depends on them.
    float mTierValues[3];
    // The capture-the-flag patrol defends its own flag when mDefense is at
    // least mOffense; the shield is held (1 - mDefense) x 1200 ms.
    float mOffense;
    float mDefense;
    // Chance of a taunt after a kill or a death.
    float mChatChance;
    // 0..4: the voice pack of the bot's chat lines.
    int32_t mVoicePack;
    // Copied with the row; nothing depends on it.
    uint8_t mExtra;
    // 0..4: the ship colour of the bot's connection and ship.
    uint8_t mColorIndex;
};

// A bot's copy of one row; the name is interned in the current engine
// context. Owned by the bot's connection; its ship only points to it.
struct AIProfile
{
    // Fills this from row, interning its name.
    void loadData(const AIProfileData* row);

    indexed_string mName;
    int32_t mReactionTime = 0;
    float mAimSkill = 0;
    float mAggression = 0;
    float mTierValues[3] = {};
    float mOffense = 0;
    float mDefense = 0;
    float mChatChance = 0;
    int32_t mVoicePack = 0;
    uint8_t mExtra = 0;
    uint8_t mColorIndex = 0;
};

class AIProfileManager
{
public:
    static constexpr uint32_t profile_count = 68;
    static constexpr uint32_t window_size = 49;
    static constexpr uint32_t advanced_first_row = 0;
    static constexpr uint32_t intermediate_first_row = 12;
    static constexpr uint32_t beginner_first_row = 19;
    // Random draws of a window before its rows are scanned in order.
    static constexpr uint32_t max_profile_draws = 64;

    // A new profile (the caller owns it) from a free row of the window, that
    // row now in play; null when every row is in play.
    AIProfile* getAdvancedProfile();
    AIProfile* getIntermediateProfile();
    AIProfile* getBeginnerProfile();
    // Draws 0..3 first: 0 advanced, 1 intermediate, 2 and 3 beginner.
    AIProfile* getRandomProfile();
    // By botDifficulty: 0 beginner, 1 intermediate, 2 advanced, 3 random;
    // any other value is taken as intermediate.
    AIProfile* getProfile(int32_t difficulty);

    bool idIsPlaying(uint32_t row) const;
    // Frees the first row in play whose name is exactly name; nothing when
    // none is.
    void removePlayerID(const indexed_string& name);
    // Frees every row (the application's end).
    void clear() { mPlayingIDs.clear(); }

    // Row 0..profile_count - 1 of the table.
    static const AIProfileData* getProfileData(uint32_t row);

    // The rows in play, in the order they were handed out.
    const array<uint32_t>& getPlayingIDs() const { return mPlayingIDs; }

private:
    AIProfile* drawFromWindow(uint32_t firstRow);
    // A free row of the window: drawn, else scanned; profile_count when the
    // whole table is in play.
    uint32_t findFreeRow(uint32_t firstRow);

    array<uint32_t> mPlayingIDs;
};

} // namespace orvane
