// The team tasks the game modes ask for, made from the level's objects.
#include "ai/ai_system.h"
#include "ai/ai_task_manager.h"
#include "ai/ai_team_tasks.h"
#include "core/memory_functions.h"
#include "modes/flag_item.h"
#include "sim_objects/force_field_projector.h"
#include "sim_objects/turret.h"

namespace orvane
{

namespace
{

// A Task about target when target is an Object, else null.
template <class Task, class Object> AITask* makeAbout(GameObject* target)
{
    // When the cast fails the target is the wrong kind, and nothing is made.
    Object* const object = dynamic_cast<Object*>(target);
    // The allocation records its source file and line.
    return object ? new(__FILE__, __LINE__) Task(object) : nullptr;
}

} // namespace

AITask* makeTeamTask(AITeamTask task, GameObject* target)
{
    switch(task)
    {
    case AITeamTask::CTFFlag:
        return makeAbout<AICTFFlagTask, FlagItem>(target);
    case AITeamTask::CTFFlagReturn:
        return makeAbout<AICTFFlagReturnTask, FlagItem>(target);
    case AITeamTask::RetrieveFlag:
        return makeAbout<AIRetrieveFlagTask, FlagItem>(target);
    case AITeamTask::BustInFlag:
        return makeAbout<AIBustInFlagTask, FlagItem>(target);
    case AITeamTask::ZoneFlag:
        return makeAbout<AIZoneFlagTask, FlagItem>(target);
    case AITeamTask::DestroyTurret:
        return makeAbout<AIDestroyTurretTask, Turret>(target);
    case AITeamTask::RepairTurret:
        return makeAbout<AIRepairTurretTask, Turret>(target);
    case AITeamTask::RepairForceField:
        return makeAbout<AIRepairForceFieldTask, ForceFieldProjector>(target);
    }
    // An AITeamTask value not handled above also gives null.
    return nullptr;
}

void AISystem::addTeamTask(AITaskManager* manager, AITeamTask task, GameObject* target)
{
    // A null manager gets nothing, and no task is made for it.
    if(!manager)
        return;
    // A wrong-kind target makes no task, so nothing is added. An added task is owned and later
    // freed by the manager.
    if(AITask* const made = makeTeamTask(task, target))
        manager->addTask(made);
}

} // namespace orvane
