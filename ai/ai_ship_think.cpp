// The bot's think: its timers, then perception, the task that chooses where
// to fly, combat and modules, and the move that results.
#include "ai/ai_ship.h"

#include "ai/ai_profile.h"
#include "ai/ai_task.h"
#include "game/game.h"
#include "game/game_type.h"
#include "modes/flag_item.h"

#include <algorithm>

namespace orvane
{

void AIShip::aiThink()
{
    Move move;
    const uint32_t dt = getCurrentMove().time;
    mReactionTimer.update(dt);
    if(mTeleportPause)
    {
        mTeleportPauseTimer.update(dt);
        if(mTeleportPauseTimer.getCurrent() == 0)
            mTeleportPause = false;
    }
    const bool reacts = mReactionTimer.getCurrent() == 0;
    if(reacts)
        mReactionTimer.reset(uint32_t(mProfile->mReactionTime));
    // Paused: the ship flies on with its last move.
    if(mTeleportPause)
        return;

    collectFrameData();
    const bool mayAttack = mayAttackShips();
    bool moving;
    if(mAttackingForceField)
        moving = aiAttackForceField(move);
    else
    {
        moving = aiUpdateTask();
        if(!aiUpdateTargetAttack(move) && mayAttack && mAttackShips)
            aiUpdateShipAttack(move);
    }
    if(reacts)
        aiUpdateSheilds(move);
    if(isMedic())
        aiUpdateRepair(move);
    if(reacts && isCapper())
        aiUpdateStealth(move);
    if(reacts && isAssault())
        aiUpdateBoost(move);
    aiUpdateMove(move, moving);
}

// The first own task as the last sort left it; a bot without own tasks
// gets no permission from them.
bool AIShip::mayAttackShips() const
{
    if(mTeamTask)
        return true;
    if(!mTasks.is_empty() && (mTasks[0]->getType() & AIAttackShipTaskBit))
        return true;
    return mProfile->mAggression >= 0.5f;
}

// ---- Task choice ------------------------------------------------------------------------

bool AIShip::aiUpdateTask()
{
    if(mFlagReturnTask)
    {
        AITask* const task = mFlagReturnTask;
        const bool moving = task->process(mGoal);
        mLastTaskKind = 2;
        mLastTask = task;
        if(moving)
            return true;
    }
    // The sort recomputes the priorities; a lone task is compared with
    // nothing, so it is recomputed here.
    if(mTasks.size() == 1)
        mTasks[0]->calculatePriority();
    mTasks.sort(cmpAITaskPrioritySort);
    if(preferTeamTask())
        return runTask(mTeamTask, 0);
    if(mTasks.is_empty())
        return false;
    return runTask(mTasks[0], 1);
}

// The team task runs when its priority is strictly above the best own
// task's (an empty own list ranks below everything). In capture the flag a
// carrier whose own flag is away keeps to its own tasks.
bool AIShip::preferTeamTask()
{
    if(!mTeamTask)
        return false;
    mTeamTask->calculatePriority();
    if(!mTasks.is_empty() && !(mTasks[0]->getPriority() < mTeamTask->getPriority()))
        return false;
    GameType* const gameType = mGame ? mGame->getGameType() : nullptr;
    if(gameType && (gameType->getGameTypeMask() & CTFGameTypeMask) && gameType->shipHasFlag(this))
    {
        FlagItem* const ownFlag = gameType->getTeamFlag(uint32_t(getTeam()));
        if(ownFlag && !ownFlag->isAtHome())
            return false;
    }
    return true;
}

// A task that takes over from another starts afresh; an own task also
// after a team task.
bool AIShip::runTask(AITask* task, int32_t kind)
{
    if(mLastTask && task != mLastTask)
        task->init();
    if(kind == 1 && mLastTaskKind == 0)
        task->init();
    const bool moving = task->process(mGoal);
    mLastTaskKind = kind;
    mLastTask = task;
    return moving;
}

// ---- The move ----------------------------------------------------------------------------

void AIShip::aiUpdateMove(Move& move, bool moving)
{
    vec2 direction;
    GameType* const gameType = mGame ? mGame->getGameType() : nullptr;
    if(gameType && gameType->isGameOver())
    {
        move.fire = false;
        move.module0 = false;
        move.module1 = false;
    }
    else
    {
        const vec2 position = getActualPos();
        if(!avoidProjectileThreat(direction) && !avoidOtherPlayers(direction) && moving)
        {
            // At the goal itself the bot still thrusts, to the right.
            direction = mGoal - position;
            direction.normalize();
        }
        if(!mTargetedShip && !mAttackingForceField)
            move.setAngle(mGoal - position);
    }
    if(direction.x < 0)
        move.left = std::min(-direction.x, 1.0f);
    else
        move.right = std::min(direction.x, 1.0f);
    if(direction.y < 0)
        move.up = std::min(-direction.y, 1.0f);
    else
        move.down = std::min(direction.y, 1.0f);

    move.time = getCurrentMove().time;
    move.prepare();
    markDirty(ShipMoveState);
    setCurrentMove(move);
}

} // namespace orvane
