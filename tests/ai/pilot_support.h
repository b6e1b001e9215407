#pragma once
// The pilot's tests: bot ships placed by hand on real levels (the match
// runner with the real bot system switched on but no bots balanced in), each
// with a profile the test tunes, and stand-in tasks that steer for a fixed
// point. The bot system's frame data shows what the last bot perceived.
//
//   build(open_box);
//   AIShip* bot = addBot(0, vec2(0, 0), tuned(1.0f, 1.0f));
//   passPause(bot);
//   bot->addTask(new GoalTask(vec2(300, 0)));
//   tick();

#include "ai/ai_frame_data.h"
#include "ai/ai_profile.h"
#include "ai/ai_ship.h"
#include "ai/ai_task.h"
#include "tests/ai/nav_fixtures.h"
#include "tests/ai/nav_runner.h"
#include "tests/modes/map_object_support.h"

#include <deque>

namespace pilot_test
{

using namespace orvane;

// A profile of the table's row 0 with the values a test cares about.
struct Tuning
{
    float aim = 1.0f;
    float aggression = 1.0f;
    int32_t reaction = 0;
    float defense = 0.5f;
};

// Steers for a fixed point along its route (any point: the route search
// plans it); its priority and type are the test's.
class GoalTask : public AITask
{
public:
    explicit GoalTask(const vec2& goal, float priority = 10, uint32_t type = 0) : AITask(type, priority), goal(goal) {}
    void init() override
    {
        inits++;
        AITask::init();
    }
    void calculatePriority() override { mPriority = priority; }
    bool process(vec2& out) override
    {
        processed++;
        if(!moves)
            return false;
        setGoalPosition(goal, false);
        return AITask::process(out);
    }
    const char* getTaskString() override { return "GoalTask"; }

    vec2 goal;
    float priority = mPriority;
    // False: process finds no way (returns false at once).
    bool moves = true;
    int inits = 0;
    int processed = 0;
};

// Writes a point into the goal and reports moving, with no route at all.
class PointTask : public GoalTask
{
public:
    using GoalTask::GoalTask;
    bool process(vec2& out) override
    {
        processed++;
        out = goal;
        return moves;
    }
};

class PilotRunner : public nav_test::NavRunner
{
public:
    PilotRunner() { useBots(0); }
    ~PilotRunner() override
    {
        // The ships go before the profiles they point to.
        delete server;
        server = nullptr;
    }

    // A bot ship of the team at position, not yet past its spawn pause.
    AIShip* addBot(int32_t team, const vec2& position, const Tuning& tuning = Tuning())
    {
        AIProfile& profile = profiles_.emplace_back();
        profile.loadData(AIProfileManager::getProfileData(0));
        profile.mAimSkill = tuning.aim;
        profile.mAggression = tuning.aggression;
        profile.mReactionTime = tuning.reaction;
        profile.mDefense = tuning.defense;
        AIShip* const ship = new(__FILE__, __LINE__) AIShip(&profile, team, 0, position);
        ship->setIsAIShip();
        ship->addToGame(server);
        return ship;
    }
    // Ticks until the bot's spawn or teleport pause is over.
    void passPause(AIShip* bot)
    {
        EXPECT_TRUE(runUntil([&] { return !bot->isTeleportPaused(); }, 5000));
    }
    AIFrameData& frame() { return bots.getFrameData(); }

    // A shot of shooter (may be null) at position, flying with velocity.
    Projectile* addShot(const vec2& position, GameObject* shooter, const vec2& velocity = vec2(0, 1))
    {
        Projectile* const shot =
            new(__FILE__, __LINE__) Projectile(ProjectilePhaser, position, velocity, 100000, shooter);
        shot->addToGame(server);
        return shot;
    }

private:
    std::deque<AIProfile> profiles_;
};

} // namespace pilot_test
