// The tasks that keep the team whole: fetching a repair item, and answering
// a team mate's "Help!" and "Repair me." by escorting or repairing it.
#include "ai/ai_ship_tasks.h"

#include "ai/ai_frame_data.h"
#include "ai/ai_ship.h"
#include "game/pickup_item.h"

namespace orvane
{

namespace
{

// Repair items: 89 within 800 units, 99 within 1000 (squared); the bot
// only looks for one below this health.
constexpr float item_near_squared = 640000;
constexpr float item_far_squared = 1000000;
constexpr float item_health = 0.9f;
// An escort holds its place within 120 units. A repairer turns its repair on
// within 130 but holds its place only within 70: its beam reaches 89 units,
// and a medic parked farther off would hover beside its patient for good
// without mending it. The margin covers both ships' drift between thinks.
constexpr float escort_hold_squared = 14400;
constexpr float repair_request_squared = 16900;
constexpr float repair_hold_squared = 4900;
constexpr float request_priority = 190;

array<RepairItem*>* repairItems()
{
    AIFrameData* const frame = thinkingFrameData();
    return frame ? &frame->mRepairItems : nullptr;
}

// Health below the medic's limit when a medic, else below the other.
bool below(AIShip* bot, float health, float medicLimit, float otherLimit)
{
    return health < (bot->isMedic() ? medicLimit : otherLimit);
}

} // namespace

// ---- Repair item ----------------------------------------------------------------------------

void AIRepairItemTask::calculatePriority()
{
    mPriority = 0;
    array<RepairItem*>* const items = repairItems();
    const float health = mTaskOwner->getHealth();
    if(items && !items->is_empty() && (*items)[0]->isVisible() && health < item_health)
    {
        const float distance = ((*items)[0]->getActualPos() - mTaskOwner->getActualPos()).lenSquared();
        if(distance <= item_near_squared && below(mTaskOwner, health, 0.4f, 0.7f))
            mPriority = 89;
        if(distance <= item_far_squared && below(mTaskOwner, health, 0.2f, 0.4f))
            mPriority = 99;
    }
    // A bot carrying out a flag task keeps to it.
    AITask* const assignment = mTaskOwner->assignedTeamTask();
    if(assignment && (assignment->getType() & AIFlagTaskBit))
        mPriority = 0;
}

bool AIRepairItemTask::process(vec2& goal)
{
    array<RepairItem*>* const items = repairItems();
    if(!items || items->is_empty())
        return false;
    if(!mTaskPath.working())
        setGoalPosition((*items)[0]->getActualPos(), false);
    return AITask::process(goal);
}

// ---- Escort ship ------------------------------------------------------------------------------

void AIEscortShipTask::calculatePriority()
{
    mPriority = 0;
    Ship* const escorted = mTaskOwner->getShipEscort();
    if(!escorted)
        return;
    if(escorted->getHealth() <= 0)
    {
        mTaskOwner->setShipEscort(nullptr);
        return;
    }
    mPriority = request_priority;
}

bool AIEscortShipTask::process(vec2& goal)
{
    Ship* const escorted = mTaskOwner->getShipEscort();
    if(!escorted)
        return false;
    setGoalPosition(holdOrFollow(mTaskOwner, escorted->getActualPos(), escort_hold_squared), false);
    return AITask::process(goal);
}

// ---- Repair ship -------------------------------------------------------------------------------

// An undamaged ship needs the bot no more.
void AIRepairShipTask::calculatePriority()
{
    mPriority = 0;
    Ship* const patient = mTaskOwner->getRepairShip();
    if(!patient)
        return;
    const float health = patient->getHealth();
    if(health <= 0 || health == 1)
    {
        mTaskOwner->setRepairShip(nullptr);
        return;
    }
    mPriority = request_priority;
}

bool AIRepairShipTask::process(vec2& goal)
{
    Ship* const patient = mTaskOwner->getRepairShip();
    if(!patient)
        return false;
    mTaskOwner->setMedicGear();
    const vec2 patientPosition = patient->getActualPos();
    if((patientPosition - mTaskOwner->getActualPos()).lenSquared() < repair_request_squared)
        mTaskOwner->repair(true);
    setGoalPosition(holdOrFollow(mTaskOwner, patientPosition, repair_hold_squared), false);
    return AITask::process(goal);
}

} // namespace orvane
