// The bot ship's tasks and the team tasks its task manager hands it.
#include "ai/ai_ship.h"

#include "ai/ai_task.h"
#include "core/core_assert.h"
#include "game/game.h"
#include "game/game_type.h"

namespace orvane
{

void AIShip::addTask(AITask* task)
{
    mTasks.push_back(task);
    task->setOwner(this);
}

void AIShip::receiveTeamAssignment(AITask* assignment)
{
    core_assert(!assignment->getOwner() && "!assignment->mTaskOwner: a team task goes to one bot at a time");
    assignment->init();
    mTeamTask = assignment;
    assignment->setOwner(this);
}

void AIShip::receiveFlagReturnAssignment(AITask* assignment)
{
    core_assert(!assignment->getOwner() && "!assignment->mTaskOwner: a flag-return task goes to one bot at a time");
    assignment->init();
    mFlagReturnTask = assignment;
    assignment->setOwner(this);
}

void AIShip::removeTeamAssignment()
{
    mAttackPointActive = false;
    mRepairObject = false;
    mLastTask = mTeamTask;
    mTeamTask = nullptr;
}

void AIShip::removeFlagReturnAssignment()
{
    mLastTask = mFlagReturnTask;
    mFlagReturnTask = nullptr;
}

void AIShip::cantCompleteAssignment()
{
    endAssignment(false);
}

void AIShip::assignmentComplete()
{
    endAssignment(true);
}

// The game type hears of it only while the bot holds something: a bot
// without an assignment has nothing to report, and a team without a task
// manager cannot have handed it anything.
void AIShip::endAssignment(bool completed)
{
    if(!mFlagReturnTask && !mTeamTask)
        return;
    if(GameType* const gameType = mGame ? mGame->getGameType() : nullptr)
    {
        if(completed)
            gameType->assignmentComplete(this);
        else
            gameType->assignmentFailed(this);
    }
    if(mFlagReturnTask)
        removeFlagReturnAssignment();
    else
        removeTeamAssignment();
}

} // namespace orvane
