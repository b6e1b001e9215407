#pragma once
// A bot's tasks: what it could be doing, how urgent that is, and, when the
// bot does it, the point to fly to next along the task's own route.
//
// Two families. Personal tasks (patrol, attack a ship, fetch a repair item,
// ...) belong to one bot ship, which owns and frees them. Team tasks
// (AITeamPlayTask: carry a flag, repair a projector, ...) belong to their
// team's task manager, which hands each to one bot at a time; the bot holding
// one is its owner until it gives it up or finishes it.
//
// Each think the pilot ranks its personal tasks by freshly computed priority
// (cmpAITaskPrioritySort), weighs its team task against the best of them and
// runs the winner's process, which decides a goal and then calls the base
// process to step the route towards it.
//
// Lifetime: a personal task lives as long as its ship, a team task as long
// as its manager (one level). Main thread only.

#include "ai/ai_path.h"
#include "core/array.h"
#include "core/vector_math.h"

#include <cstdint>

namespace orvane
{

class AIShip;
class GameObject;

// The bits of a task's type that the system tests.
enum AITaskTypeBits : uint32_t
{
    // A flag task: flag captures complete it; it orders candidates by flags.
    AIFlagTaskBit = 0x2,
    AIFlagReturnTaskBit = 0x4,
    // A team task that repairs a turret, or a force-field projector.
    AIRepairTurretTaskBit = 0x20,
    AIRepairForceFieldTaskBit = 0x80,
    AIAttackShipTaskBit = 0x200,
};

class AITask
{
public:
    AITask(uint32_t taskType, float priority);
    virtual ~AITask() = default;
    AITask(const AITask&) = delete;
    AITask& operator=(const AITask&) = delete;

    // The pilot switches to this task: the route starts afresh and the bot
    // is no longer in repair range.
    virtual void init();
    // Stores the task's current priority (getPriority).
    virtual void calculatePriority() = 0;
    // The assignment queries of team tasks; none for a personal task.
    virtual bool isAssignable() { return false; }
    virtual bool isAssigned() { return false; }
    virtual void assigned(bool isAssigned) {}
    // A bot of the team saw the task's object.
    virtual void spotted(bool isSpotted) {}
    // Chooses the bot to hand the task to; it is then candidates[0].
    virtual bool findCandidate(array<AIShip*>& candidates) { return false; }
    // Every concrete process decides its goal and then calls this one, which
    // steps the route: a stuck route starts afresh, then the owner's current
    // waypoint is written into goal. False when there is nothing to follow.
    virtual bool process(vec2& goal);
    // The task's name for trace lines.
    virtual const char* getTaskString() = 0;
    virtual uint32_t getType() { return mTaskType; }
    // The object a team task is about (its flag, turret or projector); null
    // for the others.
    virtual GameObject* getObjective() { return nullptr; }
    // When a team's task manager offers tasks of this kind to its bots: rank
    // 0 first; -1 for a kind it never offers.
    virtual int32_t getOfferRank() { return -1; }

    void setOwner(AIShip* owner) { mTaskOwner = owner; }
    AIShip* getOwner() const { return mTaskOwner; }
    void setTeam(int32_t team) { mTeamIndex = team; }
    int32_t getTeam() const { return mTeamIndex; }
    // As last computed.
    float getPriority() const { return mPriority; }
    // Plans the route from the owner towards goal; only a goal other than
    // the route's current one plans anew. With useHintPath the route runs
    // along one of the level's designer hint paths.
    void setGoalPosition(const vec2& goal, bool useHintPath);
    const vec2& getGoalPosition() const { return mGoalPosition; }
    AIPath& getTaskPath() { return mTaskPath; }
    bool isInRepairRange() const { return mInRepairRange; }

protected:
    uint32_t mTaskType;
    // The bot running the task: a personal task's ship, a team task's
    // assignee (null while unassigned). Not owned.
    AIShip* mTaskOwner = nullptr;
    // The team of the manager holding the task; -1 for a personal task.
    int32_t mTeamIndex = -1;
    float mPriority;
    vec2 mGoalPosition;
    AIPath mTaskPath;
    // Set by the repair team tasks while the owner is close enough to repair.
    bool mInRepairRange = false;
};

// A team's shared objective, handed to one bot of the team at a time.
class AITeamPlayTask : public AITask
{
public:
    // The offer ranks: the capture-the-flag tasks, then the zone-control
    // flag. The tasks about turrets and projectors are not offered: a bot
    // handed a projector's repair stands by it for seconds on end.
    static constexpr int32_t offer_ranks = 2;

    AITeamPlayTask(uint32_t taskType, float priority) : AITask(taskType, priority) {}

    bool isAssignable() override { return false; }
    bool isAssigned() override { return mAssigned; }
    void assigned(bool isAssigned) override { mAssigned = isAssigned; }
    // The caller has put the task's reference point in gSortPosition().
    // Orders the candidates (for a flag task as orderFlagTaskCandidates
    // does: a carrier, then the shortest route; otherwise nearest first) and
    // takes the first, unless it holds a flag-return task, or a team task of
    // no lower priority than this one (it then leaves the list and the next
    // is tried). A candidate with a lower-priority task gives that task up
    // first.
    bool findCandidate(array<AIShip*>& candidates) override;
    // The pilot may be drawn away from the task.
    bool isDivertable() const { return mDivertable; }
    // The game type (by its mask) whose flag pickups hand this task to the
    // bot that took the flag; 0 for none.
    virtual uint8_t getFlagPickupMode() { return 0; }

protected:
    // The search ends without a candidate when its first candidate holds no
    // team task and this refuses it.
    virtual bool refusesFreeCandidate(AIShip* candidate) { return false; }

    bool mAssigned = false;
    bool mDivertable = true;
};

// Orders tasks by priority, highest first, after recomputing both. For
// array<AITask*>::sort.
int cmpAITaskPrioritySort(const void* a, const void* b);

} // namespace orvane
