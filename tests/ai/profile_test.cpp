// Bot profiles: the draws by difficulty with scripted random numbers, the
// rows in play, the copies, and what happens when the names run out.
#include "ai/ai_profile.h"
#include "game/intern.h"
#include "tests/modes/match_runner.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace
{

using namespace match_test;

// Counts the random numbers drawn (each is four bytes).
class CountingRandom : public ScriptedRandom
{
public:
    void random_buffer(uint8_t* out, uint32_t size) override
    {
        drawnBytes += size;
        ScriptedRandom::random_buffer(out, size);
    }
    uint32_t drawnBytes = 0;
};

class Profiles : public MatchRunner
{
protected:
    Profiles() { gameServices().random = &counted; }

    // The row of a profile, by its name.
    static uint32_t rowOf(const AIProfile* profile)
    {
        for(uint32_t row = 0; row < AIProfileManager::profile_count; row++)
            if(profile->mName == intern(AIProfileManager::getProfileData(row)->mName))
                return row;
        return AIProfileManager::profile_count;
    }
    // Every row of first .. last in play.
    void play(uint32_t first, uint32_t last)
    {
        for(uint32_t row = first; row <= last; row++)
            held.emplace_back(drawRow(row));
    }
    // Draws the row by scripting its draw in the beginner window (19..67) or
    // the advanced one (0..48).
    AIProfile* drawRow(uint32_t row)
    {
        if(row >= AIProfileManager::beginner_first_row)
        {
            counted.scriptIntegers({row - AIProfileManager::beginner_first_row});
            return profiles.getBeginnerProfile();
        }
        counted.scriptIntegers({row});
        return profiles.getAdvancedProfile();
    }

    CountingRandom counted;
    std::vector<std::unique_ptr<AIProfile>> held;
};

TEST_F(Profiles, TheTableRunsFromTheStrongestBotToTheWeakest)
{
    const AIProfileData* const first = AIProfileManager::getProfileData(0);
    const AIProfileData* const last = AIProfileManager::getProfileData(67);
    EXPECT_STREQ(first->mName, "[BOT]God");
    EXPECT_EQ(first->mAimSkill, 1.0f);
    EXPECT_STREQ(last->mName, "[BOT]comatose");
    EXPECT_EQ(last->mReactionTime, 1024);
    EXPECT_EQ(last->mAggression, 0.0f);
    std::set<std::string> names;
    for(uint32_t row = 0; row < AIProfileManager::profile_count; row++)
    {
        const AIProfileData* const data = AIProfileManager::getProfileData(row);
        EXPECT_EQ(std::string(data->mName).rfind("[BOT]", 0), 0u) << row;
        EXPECT_EQ(data->mOffense, data->mDefense) << row;
        EXPECT_EQ(data->mChatChance, 0.1f) << row;
        EXPECT_LE(data->mColorIndex, 4u) << row;
        names.insert(data->mName);
    }
    EXPECT_EQ(names.size(), 68u) << "no two rows share a name";
}

// Each difficulty draws 0..48 into its window; a row in play is drawn again.
TEST_F(Profiles, EachDifficultyDrawsAFreeRowOfItsWindow)
{
    struct Case
    {
        const char* name;
        AIProfile* (AIProfileManager::*draw)();
        std::initializer_list<uint32_t> script;
        uint32_t row;
        uint32_t draws;
    };
    const Case cases[] = {
        {"advanced", &AIProfileManager::getAdvancedProfile, {48}, 48, 1},
        {"intermediate", &AIProfileManager::getIntermediateProfile, {0}, 12, 1},
        {"beginner", &AIProfileManager::getBeginnerProfile, {48}, 67, 1},
        // Row 30 is in play: the intermediate draw of 18 is drawn again.
        {"row in play", &AIProfileManager::getIntermediateProfile, {18, 18 + 49, 5}, 17, 3},
        // 0..3 first: 1 is intermediate, then the row.
        {"random, intermediate", &AIProfileManager::getRandomProfile, {1, 2}, 14, 2},
        {"random, advanced", &AIProfileManager::getRandomProfile, {4, 3}, 3, 2},
        {"random, beginner", &AIProfileManager::getRandomProfile, {3, 1}, 20, 2},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        profiles.clear();
        held.clear();
        held.emplace_back(drawRow(30));
        counted.drawnBytes = 0;
        counted.scriptIntegers(c.script);
        std::unique_ptr<AIProfile> profile((profiles.*c.draw)());
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(rowOf(profile.get()), c.row);
        EXPECT_EQ(counted.drawnBytes, 4 * c.draws);
        EXPECT_TRUE(counted.bytes.empty());
        EXPECT_TRUE(profiles.idIsPlaying(c.row));
        EXPECT_EQ(profiles.getPlayingIDs().last(), c.row);
    }
}

TEST_F(Profiles, ARowFreedByItsExactNameCanBeDrawnAgainAndACopyOutlivesIt)
{
    std::unique_ptr<AIProfile> profile(drawRow(30));
    ASSERT_NE(profile, nullptr);
    EXPECT_STREQ(profile->mName.c_str(), "[BOT]liferBot");
    EXPECT_EQ(profile->mReactionTime, 64);
    EXPECT_EQ(profile->mAimSkill, 0.6f);
    EXPECT_EQ(profile->mAggression, 0.4f);
    EXPECT_EQ(profile->mDefense, 0.7f);
    EXPECT_EQ(profile->mColorIndex, 2u);
    const AIProfile copy = *profile;

    profiles.removePlayerID(intern("[bot]liferbot"));
    EXPECT_TRUE(profiles.idIsPlaying(30)) << "names are compared with their case";
    profiles.removePlayerID(intern("[BOT]nobody"));
    EXPECT_EQ(profiles.getPlayingIDs().size(), 1u);
    profiles.removePlayerID(profile->mName);
    EXPECT_FALSE(profiles.idIsPlaying(30));
    profile.reset();

    EXPECT_STREQ(copy.mName.c_str(), "[BOT]liferBot");
    EXPECT_EQ(copy.mAimSkill, 0.6f);
    std::unique_ptr<AIProfile> again(drawRow(30));
    EXPECT_EQ(rowOf(again.get()), 30u) << "the freed row is drawn again";
}

// With every row of its window in play a draw gives up drawing after its
// bound and takes the first free row of the window, then of the table; with
// every row in play the bot is refused.
TEST_F(Profiles, AFullWindowEndsTheDrawWithinItsBound)
{
    play(12, 59);
    counted.drawnBytes = 0;
    std::unique_ptr<AIProfile> last(profiles.getIntermediateProfile());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(rowOf(last.get()), 60u) << "the window's one free row";
    EXPECT_LE(counted.drawnBytes, 4 * AIProfileManager::max_profile_draws);

    counted.drawnBytes = 0;
    std::unique_ptr<AIProfile> outside(profiles.getIntermediateProfile());
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(rowOf(outside.get()), 0u) << "the first free row of the table";
    EXPECT_EQ(counted.drawnBytes, 4 * AIProfileManager::max_profile_draws);

    play(1, 11);
    play(61, 67);
    EXPECT_EQ(profiles.getPlayingIDs().size(), 68u);
    for(AIProfile* (AIProfileManager::*draw)() : {&AIProfileManager::getAdvancedProfile,
                                                   &AIProfileManager::getBeginnerProfile,
                                                   &AIProfileManager::getRandomProfile})
    {
        EXPECT_EQ((profiles.*draw)(), nullptr);
        EXPECT_EQ(profiles.getPlayingIDs().size(), 68u);
    }
    EXPECT_EQ(log.count("No bot profile is free: all 68 are in play; no bot is added"), 3u);
}

// A level asking for more bots than there are names gets as many as there
// are, and the level starts.
TEST_F(Profiles, ALevelAskingForMoreBotsThanNamesGetsOneBotPerName)
{
    useBots();
    std::string level = "GameType\nBotsPerTeam 16\n";
    for(int team = 0; team < 5; team++)
        level += "Team T" + std::to_string(team) + " 1 1 1\nSpawn " + std::to_string(team) + " 0 0\n";
    writeLevel("crowd.txt", level);
    host("crowd.txt");
    EXPECT_EQ(botsOf().size(), 68u);
    EXPECT_EQ(server->getBotCount(), 68);
    EXPECT_EQ(botsOf(4).size(), 4u) << "the last team gets what is left";
    EXPECT_EQ(log.count("No bot profile is free: all 68 are in play; no bot is added"), 1u)
        << "balancing stops adding at the first refusal";
    runFor(200);
    EXPECT_EQ(bots.getShips().size(), 68u);

    join("Human", 0);
    EXPECT_EQ(botsOf(0).size(), 15u) << "the human takes a bot's place";
    EXPECT_EQ(botsOf().size(), 68u) << "and the freed name goes to the short team";
}

} // namespace
