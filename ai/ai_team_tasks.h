#pragma once
// The team tasks: a team's shared objectives in the objective modes, each
// about one level object. Carry a flag into an own zone (retrieve, bust-in),
// carry the zone-control flag into zones the team does not own, steal the
// enemy flag or bring the own flag home (capture the flag), and destroy or
// repair a turret or repair a force-field projector.
//
// The game type makes them from its level's objects (AISystem::addTeamTask)
// and hands each to its team's task manager. In retrieve and bust-in the bot
// that picks up a flag is given that flag's task; the manager offers the
// kinds with an offer rank to its bots while they are open.
//
// Each process decides the goal, finishes the assignment itself when the
// objective is met (and then returns false), and otherwise steps the task's
// route towards the goal. Trace lines go to "orvane_ai" while the bots'
// debug log is on.
//
// Lifetime: owned by their team's manager (one level); the objects they are
// about belong to the level and are held through safe pointers. Main thread
// only.

#include "ai/ai_task.h"
#include "core/ref_object.h"
#include "game/game_services.h"

#include <cstdint>

namespace orvane
{

class EngineeredObject;
class FlagItem;
class ForceFieldProjector;
class GameType;
class GoalZone;
class Turret;

// The task type bits of each class.
enum AITeamTaskTypes : uint32_t
{
    AIFlagTaskType = AIFlagTaskBit,
    AIFlagReturnTaskType = AIFlagReturnTaskBit,
    AIDestroyTurretTaskType = 0x08 | 0x10,
    AIRepairTurretTaskType = AIRepairTurretTaskBit | 0x40,
    AIRepairForceFieldTaskType = 0x40 | AIRepairForceFieldTaskBit,
};

// A team task about a flag.
class AIFlagTeamTask : public AITeamPlayTask
{
public:
    AIFlagTeamTask(uint32_t taskType, float priority, FlagItem* flag);

    GameObject* getObjective() override;
    FlagItem* getFlag() const;

protected:
    // The owner and the flag for process: asserts the owner; a flag gone
    // from the level gives the assignment up (null then).
    FlagItem* flagToRun();
    // The owner's game type; null outside a game.
    GameType* ownerGameType() const;
    // Plans the route towards target and steps it into goal.
    bool headFor(const vec2& target, vec2& goal);
    // The ship carries a flag other than this task's.
    bool carriesOtherFlag(AIShip* ship);
    // The owner finishes the assignment; process then returns false.
    bool finish();

    safe_ptr<FlagItem> mFlag;
};

// Retrieve: the carrier takes the flag to an own zone without a flag.
class AIRetrieveFlagTask : public AIFlagTeamTask
{
public:
    explicit AIRetrieveFlagTask(FlagItem* flag);
    void calculatePriority() override { mPriority = 100; }
    bool isAssignable() override;
    bool findCandidate(array<AIShip*>& candidates) override;
    bool process(vec2& goal) override;
    const char* getTaskString() override { return "RetrieveFlagTask"; }
    uint8_t getFlagPickupMode() override;

protected:
    // A free bot carrying another flag.
    bool refusesFreeCandidate(AIShip* candidate) override;
};

// Bust-in: as retrieve, into the nearest free zone of the team.
class AIBustInFlagTask : public AIFlagTeamTask
{
public:
    explicit AIBustInFlagTask(FlagItem* flag);
    void calculatePriority() override { mPriority = 100; }
    bool isAssignable() override;
    bool findCandidate(array<AIShip*>& candidates) override;
    bool process(vec2& goal) override;
    const char* getTaskString() override { return "BustInFlagTask"; }
    uint8_t getFlagPickupMode() override;
    // Among the zones of the owner's team holding no flag, the index of the
    // one whose centre is nearest the owner (the first of equal distances);
    // -1 for none.
    int32_t getHighestPriorityGoal(const array<safe_ptr<GoalZone>>& zones);

protected:
    // A free bot carrying another flag.
    bool refusesFreeCandidate(AIShip* candidate) override;
};

// Zone control: the carrier flies to the nearest zone its team does not own
// (the last of equal distances); team mates close to the carrier hold. A zone
// is taken only by flying into it, so a carrier already inside the zone it
// should take (it picked the flag up there) first flies out through the
// nearest edge it can and then back in.
class AIZoneFlagTask : public AIFlagTeamTask
{
public:
    // How far beyond the zone's edge a carrier leaving it aims: far enough
    // that the route's arrival (within 45 units) finds the whole ship
    // (radius 24) outside.
    static constexpr float zone_exit_margin = 70.0f;

    explicit AIZoneFlagTask(FlagItem* flag);
    void calculatePriority() override { mPriority = 100; }
    bool isAssignable() override { return !mTaskOwner; }
    bool findCandidate(array<AIShip*>& candidates) override;
    bool process(vec2& goal) override;
    const char* getTaskString() override { return "ZoneFlagTask"; }
    int32_t getOfferRank() override { return 1; }

private:
    GoalZone* nearestZoneToTake();
    // A point just outside the zone beyond the nearest edge the owner flies
    // out through straight.
    vec2 wayOut(GoalZone* zone);
};

// Capture the flag: steal the enemy flag (cloaked near it) and fly it home.
class AICTFFlagTask : public AIFlagTeamTask
{
public:
    explicit AICTFFlagTask(FlagItem* flag);
    void calculatePriority() override { mPriority = 90; }
    bool isAssignable() override;
    bool findCandidate(array<AIShip*>& candidates) override;
    bool process(vec2& goal) override;
    const char* getTaskString() override { return "CTFFlagTask"; }
    int32_t getOfferRank() override { return 0; }
};

// Capture the flag: fly to the own flag lying away from home to return it.
class AICTFFlagReturnTask : public AIFlagTeamTask
{
public:
    explicit AICTFFlagReturnTask(FlagItem* flag);
    void calculatePriority() override {}
    bool isAssignable() override;
    // The candidate nearest the flag, whatever it holds; none from an empty
    // list.
    bool findCandidate(array<AIShip*>& candidates) override;
    bool process(vec2& goal) override;
    const char* getTaskString() override { return "CTFFlagReturnTask"; }
    int32_t getOfferRank() override { return 0; }
};

// A team task about a turret or a force-field projector; its team's bots
// may have seen the object (spotted).
class AIEngineeredTeamTask : public AITeamPlayTask
{
public:
    AIEngineeredTeamTask(uint32_t taskType, float priority, EngineeredObject* object);

    GameObject* getObjective() override;
    void spotted(bool isSpotted) override { mSpotted = isSpotted; }
    bool isSpotted() const { return mSpotted; }
    bool findCandidate(array<AIShip*>& candidates) override;

protected:
    // For process: asserts the owner; an object gone from the level gives
    // the assignment up (null then).
    EngineeredObject* objectToRun();
    // Repairable: seen, at most 0.9 health, of the task's team or neutral.
    bool isRepairable();
    // The repair tasks' process; text names the object in the trace line.
    bool processRepair(vec2& goal, const char* text);

    safe_ptr<EngineeredObject> mObject;
    bool mSpotted = false;
};

class AIDestroyTurretTask : public AIEngineeredTeamTask
{
public:
    explicit AIDestroyTurretTask(Turret* turret);
    void calculatePriority() override {}
    bool isAssignable() override;
    bool process(vec2& goal) override;
    const char* getTaskString() override { return "DestroyTurretTask"; }
};

class AIRepairTurretTask : public AIEngineeredTeamTask
{
public:
    explicit AIRepairTurretTask(Turret* turret);
    void calculatePriority() override {}
    bool isAssignable() override { return isRepairable(); }
    bool process(vec2& goal) override;
    const char* getTaskString() override { return "RepairTurretTask"; }
};

class AIRepairForceFieldTask : public AIEngineeredTeamTask
{
public:
    explicit AIRepairForceFieldTask(ForceFieldProjector* projector);
    // 75; 30 while its bot has a target ship within 150 units.
    void calculatePriority() override;
    bool isAssignable() override { return isRepairable(); }
    bool process(vec2& goal) override;
    const char* getTaskString() override { return "RepairForceFieldTask"; }
};

// The task of that kind about target for the manager's team; null when
// target is not an object of the kind the task is about.
AITask* makeTeamTask(AITeamTask task, GameObject* target);

} // namespace orvane
