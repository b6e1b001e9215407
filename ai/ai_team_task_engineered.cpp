// The tasks about engineered objects: destroy a turret, repair a turret or
// a force-field projector.
#include "ai/ai_team_tasks.h"

#include "ai/ai_services.h"
#include "ai/ai_ship.h"
#include "ai/ai_sort.h"
#include "core/core_assert.h"
#include "core/log.h"
#include "game/move_object.h"
#include "game/object_type_mask.h"
#include "sim_objects/force_field_projector.h"
#include "sim_objects/turret.h"

namespace orvane
{

namespace
{

// A repairable object is at most this healthy; above the repaired mark a
// repair is done.
constexpr float repairable_health = 0.9f;
// Between 0.9 and 0.99 an object cannot start a repair, but a repair already running continues. A
// repair started at 0.85 runs until the object is above 0.99.
constexpr float repaired_health = 0.99f;
// A medic repairs within this distance of the object.
constexpr float repair_range = 70.0f;
// An attacker looks for a clear shot within this distance of its attack
// point.
constexpr float firing_range = 300.0f;
// A force-field repair gives way to a fight with a ship this close.
constexpr float defend_range = 150.0f;

} // namespace

// ---- Common -----------------------------------------------------------------------------

AIEngineeredTeamTask::AIEngineeredTeamTask(uint32_t taskType, float priority, EngineeredObject* object)
    : AITeamPlayTask(taskType, priority), mObject(object)
{
    // The constructor asserts on a null object. Later code still tests mObject, because it can be
    // empty afterwards.
    core_assert(object && "a task about an engineered object needs one");
}

GameObject* AIEngineeredTeamTask::getObjective()
{
    return mObject.get_pointer();
}

bool AIEngineeredTeamTask::findCandidate(array<AIShip*>& candidates)
{
    // Without its object the task picks no candidate.
    if(!mObject)
        return false;
    // Sets the reference point that the base search sorts by.
    gSortPosition() = mObject->getActualPos();
    return AITeamPlayTask::findCandidate(candidates);
}

EngineeredObject* AIEngineeredTeamTask::objectToRun()
{
    core_assert(mTaskOwner && "mTaskOwner: a team task runs for the bot it was handed to");
    EngineeredObject* const object = mObject.get_pointer();
    // A vanished object makes the owner give up, and the null return tells the caller to stop this
    // think.
    if(!object)
        mTaskOwner->cantCompleteAssignment();
    return object;
}

bool AIEngineeredTeamTask::isRepairable()
{
    // The object must be unowned, spotted, at most 0.9 healthy and either the team's own or
    // neutral (-1). Health 0.9 qualifies and 0.91 does not.
    return !mTaskOwner && mObject && mSpotted && mObject->getHealth() <= repairable_health &&
           (mObject->getTeam() == mTeamIndex || mObject->getTeam() == -1);
}

bool AIEngineeredTeamTask::processRepair(vec2& goal, const char* text)
{
    EngineeredObject* const object = objectToRun();
    if(!object)
        return false;
    // Finished: the owner completes, and the route is not stepped.
    if(object->getHealth() > repaired_health)
    {
        mTaskOwner->assignmentComplete();
        return false;
    }
    mTaskOwner->setMedicGear();
    const vec2 point = object->getActualPos();
    const vec2 offset = point - mTaskOwner->getActualPos();
    // Compares squared lengths, 70 * 70 = 4900, so no square root is taken.
    const bool inRange = offset.lenSquared() <= repair_range * repair_range;
    if(inRange)
    {
        mTaskOwner->setRepairPoint(point);
        // mInRepairRange stays set after the owner leaves range. Only init clears it.
        mInRepairRange = true;
    }
    if(aiDebugLog())
        ORVANE_LOG("orvane_ai", "Task side %s repair update: dist: %f", text, double(offset.len()));
    // Called each think with the current range test, so repair stops as soon as the owner is out
    // of range.
    mTaskOwner->repair(inRange);
    // Drifted away after repairing: start the way back afresh.
    if(mInRepairRange && !inRange)
        init();
    // A new route is planned only while out of range and with no route already working.
    if(!mTaskPath.working() && !inRange)
        setGoalPosition(point, false);
    return AITask::process(goal);
}

// ---- Destroy a turret -------------------------------------------------------------------

AIDestroyTurretTask::AIDestroyTurretTask(Turret* turret) : AIEngineeredTeamTask(AIDestroyTurretTaskType, 60, turret)
{
}

bool AIDestroyTurretTask::isAssignable()
{
    // The turret must still be alive and not on this team. Neutral turrets (-1) qualify.
    return !mTaskOwner && mObject && mObject->getHealth() > 0 && mObject->getTeam() != mTeamIndex;
}

bool AIDestroyTurretTask::process(vec2& goal)
{
    EngineeredObject* const turret = objectToRun();
    if(!turret)
        return false;
    if(turret->getHealth() <= 0)
    {
        mTaskOwner->assignmentComplete();
        return false;
    }
    // Firing is switched off every think and switched back on only with a clear shot.
    mTaskOwner->attack(false);
    mTaskOwner->setAssaultGear();
    const vec2 position = mTaskOwner->getActualPos();
    vec2 attackPoint;
    // Without an attack point the think ends and the route is not stepped.
    if(!turret->getAttackPoint(position, attackPoint))
        return false;
    // Within 300 of the attack point (90000 squared). The line is traced from the owner to the
    // turret itself.
    if((attackPoint - position).lenSquared() <= firing_range * firing_range)
    {
        float hitTime;
        vec2 normal;
        // The shot counts only when the first engineered object on the line is this turret.
        if(mTaskOwner->findObjectLOS(EngineeredType, MoveObject::ActualState, position, turret->getActualPos(), hitTime,
                                     normal) == turret)
        {
            mTaskOwner->attack(true);
            mTaskOwner->setAttackPoint(turret->getActualPos());
        }
    }
    // Heads for the attack point, not the turret itself.
    if(!mTaskPath.working())
        setGoalPosition(attackPoint, false);
    return AITask::process(goal);
}

// ---- Repairs ------------------------------------------------------------------------------

AIRepairTurretTask::AIRepairTurretTask(Turret* turret) : AIEngineeredTeamTask(AIRepairTurretTaskType, 65, turret) {}

bool AIRepairTurretTask::process(vec2& goal)
{
    return processRepair(goal, "turret");
}

AIRepairForceFieldTask::AIRepairForceFieldTask(ForceFieldProjector* projector)
    : AIEngineeredTeamTask(AIRepairForceFieldTaskType, 75, projector)
{
}

void AIRepairForceFieldTask::calculatePriority()
{
    // Reset to 75 on every call. It drops to 30 only while the owner targets a ship within 150.
    mPriority = 75;
    if(!mTaskOwner)
        return;
    Ship* const target = mTaskOwner->getTargetedShip();
    if(target && (target->getActualPos() - mTaskOwner->getActualPos()).lenSquared() < defend_range * defend_range)
        mPriority = 30;
}

bool AIRepairForceFieldTask::process(vec2& goal)
{
    return processRepair(goal, "shield");
}

} // namespace orvane
