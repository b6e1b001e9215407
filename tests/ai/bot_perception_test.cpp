// The bot's perception on scripted worlds: which shots are threats, which
// ships are enemies or team mates by mode, cloaked flag carriers, the
// hunters' choice of target, a target followed through a teleporter, and the
// force-field probe.
#include "modes/flag_item.h"
#include "modes/hunters_flag_item.h"
#include "sim_objects/force_field_projector.h"
#include "ai/ai_sort.h"
#include "tests/ai/pilot_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace pilot_test;
using map_test::addShip;

std::string level(const std::string& gameType, uint32_t teams, const std::string& extra = "")
{
    std::string text = "GridSize 1\n" + gameType + " 10 8\nTeam Blue 0 0 1\nSpawn 0 0 0\n";
    if(teams > 1)
        text += "Team Red 1 0 0\nSpawn 1 0 0\n";
    return text + extra;
}

// A ship the test cloaks by hand.
class CloakedShip : public Ship
{
public:
    using Ship::Ship;
    void cloak(bool on) { mModuleActive[ModuleCloak] = on; }
};

template <class T> std::vector<T*> listed(const array<T*>& list)
{
    return std::vector<T*>(list.begin(), list.end());
}

class BotPerception : public PilotRunner
{
public:
    // A bot of team 0 at the origin on the level, past its pause.
    AIShip* start(const std::string& text, const Tuning& tuning = Tuning())
    {
        build(text);
        bot = addBot(0, vec2(0, 0), tuning);
        passPause(bot);
        return bot;
    }

    AIShip* bot = nullptr;
};

// A threat is a live shot within 100 units that is not the bot's own, may
// hurt it and has nothing in between; nearest first.
TEST_F(BotPerception, SeeThreatsOnlyInTheOpenWithin100Units)
{
    start(level("GameType", 1, "BarrierMaker 10 -60 -40 60 -40\n"));
    Ship* const other = addShip(server, 0, vec2(0, 600));
    Projectile* const at99 = addShot(vec2(99, 0), other);
    addShot(vec2(0, 101), other);
    Projectile* const at60 = addShot(vec2(-42, 42), other);
    addShot(vec2(0, 50), bot);
    addShot(vec2(0, -90), other);
    bot->collectFrameData();
    EXPECT_EQ(listed(frame().mThreatProjectiles), (std::vector<Projectile*>{at60, at99}))
        << "not the one at 101, the bot's own, nor the one behind the wall";
}

// Any other ship is an enemy in the free-for-all modes; with teams, a ship
// of another team is, and a team mate is a friend. Spawn protection and
// wrecks keep a ship off the enemy list.
TEST_F(BotPerception, TellEnemiesFromTeamMatesByMode)
{
    struct Case
    {
        const char* gameType;
        uint32_t teams;
        bool mateIsEnemy;
    };
    const Case cases[] = {
        {"GameType", 1, true},         {"HuntersGameType", 1, true}, {"RabbitGameType", 1, true},
        {"GameType", 2, false},        {"CTFGameType", 2, false},    {"SoccerGameType", 2, false},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.gameType << " with " << c.teams << " teams");
        delete server;
        server = nullptr;
        start(level(c.gameType, c.teams));
        Ship* const mate = addShip(server, 0, vec2(200, 0));
        Ship* const foe = addShip(server, 1, vec2(0, 300));
        Ship* const fresh = addShip(server, 1, vec2(0, -300));
        fresh->setSpawnFreeBee();
        Ship* const wreck = addShip(server, 1, vec2(-300, 0));
        wreck->kill();
        bot->collectFrameData();
        const std::vector<Ship*> enemies = listed(frame().mEnemyShips);
        if(c.mateIsEnemy)
        {
            EXPECT_EQ(enemies, (std::vector<Ship*>{mate, foe}));
            EXPECT_TRUE(frame().mFriendlyShips.is_empty());
        }
        else
        {
            EXPECT_EQ(enemies, (std::vector<Ship*>{foe}));
            EXPECT_EQ(listed(frame().mFriendlyShips), (std::vector<Ship*>{mate}));
        }
        EXPECT_EQ(bot->getTargetedShip(), enemies.front());
    }
}

// A cloaked ship is hunted in capture the flag only while it carries a
// flag; the flag order then puts the carrier first, however far.
TEST_F(BotPerception, HuntACloakedFlagCarrierInCaptureTheFlag)
{
    start(level("CTFGameType", 2, "FlagItem 0 -600 0\nFlagItem 1 600 0\n"));
    // Past the first 4 s, when every ship counts as just teleported.
    runFor(4000);
    CloakedShip* const carrier = new CloakedShip(indexed_string(), 1, 0, vec2(0, 500));
    carrier->addToGame(server);
    carrier->cloak(true);
    Ship* const near = addShip(server, 1, vec2(200, 0));
    bot->collectFrameData();
    EXPECT_EQ(listed(frame().mEnemyShips), (std::vector<Ship*>{near}));
    EXPECT_FALSE(bot->targetHasFlag());

    FlagItem* const redFlag = map_test::objectsOf<FlagItem>(server)[1];
    ASSERT_EQ(redFlag->getTeam(), 0 + 1);
    redFlag->mountToShip(carrier);
    bot->collectFrameData();
    EXPECT_EQ(listed(frame().mEnemyShips), (std::vector<Ship*>{carrier, near}));
    EXPECT_EQ(bot->getTargetedShip(), carrier);
    EXPECT_TRUE(bot->targetHasFlag());
}

// Hunters: the ships poorest in flags are the candidates; below 25 flags
// only the first three, of which the nearest is the target; from 25 on the
// count order stands.
TEST_F(BotPerception, ChooseAmongTheThreePoorestHunters)
{
    start(level("HuntersGameType", 1));
    const vec2 places[] = {vec2(500, 0), vec2(0, 100), vec2(-300, 0), vec2(0, -200), vec2(400, 400)};
    std::vector<Ship*> ships;
    for(const vec2& place : places)
        ships.push_back(addShip(server, 0, place));
    bot->collectFrameData();
    ASSERT_EQ(frame().mEnemyShips.size(), 3u) << "five flagless enemies, three candidates";
    const std::vector<Ship*> candidates = listed(frame().mEnemyShips);
    for(uint32_t i = 1; i < candidates.size(); i++)
        EXPECT_LE(candidates[i - 1]->getActualPos().len(), candidates[i]->getActualPos().len());
    EXPECT_EQ(bot->getTargetedShip(), candidates[0]);

    struct Case
    {
        uint32_t counts[5];
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {{4, 1, 3, 0, 2}, {1, 3, 4}},
        {{40, 30, 50, 26, 35}, {3, 1, 4, 0, 2}},
    };
    for(uint32_t i = 0; i < 5; i++)
    {
        HuntersFlagItem* const counter = new HuntersFlagItem(ships[i]->getActualPos());
        counter->addToGame(server);
        counter->mountToShip(ships[i]);
    }
    for(const Case& c : cases)
    {
        for(uint32_t i = 0; i < 5; i++)
            lastHuntersFlag(ships[i])->changeFlagCount(c.counts[i]);
        bot->collectFrameData();
        std::vector<Ship*> expected;
        for(uint32_t index : c.expected)
            expected.push_back(ships[index]);
        EXPECT_EQ(listed(frame().mEnemyShips), expected);
    }
}

// A target that leaves the view through a teleporter stays the target while
// it counts as just teleported (4 s), then is let go.
TEST_F(BotPerception, FollowATargetThroughATeleporter)
{
    // Without leave to attack: the target lives on.
    start(level("GameType", 1), {.aim = 0.5f, .aggression = 0.0f});
    Ship* const target = addShip(server, 0, vec2(300, 0));
    bot->collectFrameData();
    ASSERT_EQ(bot->getTargetedShip(), target);
    runFor(4000);
    target->setActualPos(vec2(5000, 3000), true);
    runFor(3900);
    EXPECT_EQ(bot->getTargetedShip(), target);
    EXPECT_EQ(listed(frame().mEnemyShips), (std::vector<Ship*>{target}));
    runFor(200);
    EXPECT_EQ(bot->getTargetedShip(), nullptr);
    EXPECT_TRUE(frame().mEnemyShips.is_empty());

    // Out of view without a teleport it is gone at once (the grid learns
    // where a ship is from its own tick, which comes after the bot's).
    target->setActualPos(vec2(300, 0), false);
    tick(2);
    ASSERT_EQ(bot->getTargetedShip(), target);
    target->setActualPos(vec2(5000, 3000), false);
    tick(2);
    EXPECT_EQ(bot->getTargetedShip(), nullptr);
}

// An enemy force field within 80 units along the bot's motion starts an
// attack on its projector; an own team's field does not.
TEST_F(BotPerception, ProbeForEnemyForceFieldsAhead)
{
    for(const int32_t team : {0, 1})
    {
        SCOPED_TRACE(team);
        delete server;
        server = nullptr;
        start(level("GameType", 2, "BarrierMaker 20 -1000 -400 -1000 400\nBarrierMaker 20 -200 -400 -200 400\n"
                                   "ForceFieldProjector " + std::to_string(team) + " -970 0\n"));
        ForceFieldProjector* const projector = map_test::onlyObjectOf<ForceFieldProjector>(server);
        ASSERT_NE(projector, nullptr);
        bot->setActualPos(vec2(-600, -40), false);
        bot->setVelocity(vec2(0, 300));
        bot->collectFrameData();
        EXPECT_EQ(bot->isAttackingForceField(), team == 1);
        if(team == 1)
        {
            EXPECT_EQ(bot->getForceFieldTarget(), projector->getActualPos());
        }
    }
}

} // namespace
