// The bot's perception: what it sees around it this think, sorted for its
// tasks and its combat, and the enemy it targets.
#include "ai/ai_ship.h"

#include "ai/ai_sort.h"
#include "ai/ai_services.h"
#include "ai/ai_system.h"
#include "ai/ai_task.h"
#include "ai/ai_task_manager.h"
#include "game/game.h"
#include "game/game_type.h"
#include "game/grid_database.h"
#include "game/mine.h"
#include "game/pickup_item.h"
#include "game/projectile.h"
#include "modes/hunters_flag_item.h"
#include "sim_objects/force_field.h"
#include "sim_objects/force_field_projector.h"
#include "vantel/ui_globals.h"

namespace orvane
{

namespace
{

// A shot within this distance of the bot is a threat.
constexpr float threat_range = 100.0f;
// How far ahead the bot looks for an enemy force field.
constexpr float force_field_probe = 80.0f;
// What a bot sorts out of its view: walls are never among it, so the view's
// query leaves the level's many walls unwalked.
constexpr uint32_t view_types = ShipType | ProjectileType | MineType | ItemType | EngineeredType;
// What stops a shot between the bot and a threat.
constexpr uint32_t sight_blockers = BarrierType | ForceFieldType | TestItemType;
// The flag modes, and those where a cloaked carrier stays visible to bots.
constexpr uint8_t flag_modes = RetrieveGameTypeMask | CTFGameTypeMask | BustInGameTypeMask;
constexpr uint8_t carrier_modes = ZoneControlGameTypeMask | flag_modes;
// The hunters order is kept as it is from this flag count on.
constexpr uint32_t hunters_count_order = 25;
constexpr uint32_t hunters_candidates = 3;

// The canvas the player sees, in world units around the ship: the screen
// framework's in a client, its defaults on a dedicated server.
vec2 viewSize()
{
    if(const UIGlobals* const ui = UIGlobals::find())
        return vec2(float(ui->canvasWidth), float(ui->canvasHeight));
    return vec2(float(UIGlobals::default_canvas_width), float(UIGlobals::default_canvas_height));
}

bool isListed(const array<Ship*>& ships, Ship* ship)
{
    for(Ship* listed : ships)
        if(listed == ship)
            return true;
    return false;
}

} // namespace

void AIShip::collectFrameData()
{
    AISystem* const system = aiSystem();
    if(!system)
        return;
    AIFrameData& frame = system->getFrameData();
    frame.empty();
    // A game without its game type shows the bot nothing.
    GameType* const gameType = mGame ? mGame->getGameType() : nullptr;
    if(!gameType)
        return;
    probeForceField();
    gameType->getAIGoalPoints(this, frame.mGoalPoints, frame.mSecondaryGoalPoints);

    const vec2 grow = viewSize();
    Rect view = getExtent();
    view.min -= grow;
    view.max += grow;
    mGame->getGridDatabase()->findObjects(view_types, frame.mObjects, view);
    sortObjectsInView(frame);

    gSortPosition() = getActualPos();
    frame.mGoalPoints.sort(cmpPointDistFromGlobalSortPositionSort);
    frame.mSecondaryGoalPoints.sort(cmpPointDistFromGlobalSortPositionSort);
    frame.mThreatProjectiles.sort(cmpGameObjectDistSort<Projectile>);
    frame.mFriendlyShips.sort(cmpGameObjectDistSort<Ship>);
    frame.mMines.sort(cmpGameObjectDistSort<Mine>);

    keepTeleportedTarget(frame);
    orderEnemies(frame);
    frame.mRepairItems.sort(cmpGameObjectDistSort<RepairItem>);
    mTargetedShip = frame.mEnemyShips.is_empty() ? nullptr : frame.mEnemyShips[0];
}

// An enemy force field just ahead starts an attack on its projector.
void AIShip::probeForceField()
{
    const vec2 position = getActualPos();
    vec2 ahead = getActualVel();
    ahead.normalize(force_field_probe);
    float hitTime;
    vec2 normal;
    GameObject* const hit = findObjectLOS(ForceFieldType, ActualState, position, position + ahead, hitTime, normal);
    ForceField* const field = dynamic_cast<ForceField*>(hit);
    if(!field || field->getTeam() == getTeam())
        return;
    if(ForceFieldProjector* const projector = field->getProjector())
    {
        mAttackingForceField = true;
        mForceFieldTarget = projector->getActualPos();
    }
}

// Sorts the objects in view into the frame's lists.
void AIShip::sortObjectsInView(AIFrameData& frame)
{
    GameType* const gameType = mGame->getGameType();
    AITaskManager* const manager = gameType->getAITaskManager(getTeam());
    for(GameObject* object : frame.mObjects)
    {
        const uint32_t type = object->getObjectTypeMask();
        if(object == this || (type & BarrierType))
            continue;
        // Only items are asked their class: every item carries ItemType.
        Item* const item = (type & ItemType) ? static_cast<Item*>(object) : nullptr;
        if(type & MineType)
            frame.mMines.push_back(static_cast<Mine*>(object));
        else if(RepairItem* const repair = item ? dynamic_cast<RepairItem*>(item) : nullptr)
            frame.mRepairItems.push_back(repair);
        else if(type & EngineeredType)
        {
            if(manager)
                manager->observedObject(object);
        }
        else if(type & ProjectileType)
        {
            if(isThreat(object))
                frame.mThreatProjectiles.push_back(static_cast<Projectile*>(object));
        }
        else if(type & ShipType)
        {
            Ship* const ship = static_cast<Ship*>(object);
            if(isEnemy(ship))
            {
                if(canHunt(ship) && !ship->isInvul())
                    frame.mEnemyShips.push_back(ship);
            }
            else
                frame.mFriendlyShips.push_back(ship);
        }
        else if(HuntersFlagItem* const flag = item ? dynamic_cast<HuntersFlagItem*>(item) : nullptr)
        {
            if(!flag->isMounted())
                frame.mHunterFlags.push_back(flag);
        }
    }
}

// A live shot, not this bot's, close by, able to hurt it, with nothing in
// between. Grenades carry the projectile bit too but are no shots.
bool AIShip::isThreat(GameObject* object)
{
    Projectile* const shot = dynamic_cast<Projectile*>(object);
    if(!shot || !shot->isAlive() || shot->getShooter() == this)
        return false;
    const vec2 position = getActualPos();
    const vec2 shotPos = shot->getActualPos();
    if((shotPos - position).lenSquared() >= threat_range * threat_range)
        return false;
    if(!mGame->getGameType()->objectCanDamageObject(shot, this))
        return false;
    float hitTime;
    vec2 normal;
    return !findObjectLOS(sight_blockers, ActualState, position, shotPos, hitTime, normal);
}

// Another team's ship; in the free-for-all modes (the plain match, rabbit,
// soccer, hunters) any other ship, unless the level's teams keep team mates
// from hurting each other.
bool AIShip::isEnemy(Ship* ship)
{
    if(ship->getTeam() != getTeam())
        return true;
    const bool everyOther = mGame->getGameType()->getGameTypeMask() & (BaseGameTypeMask | HuntersGameTypeMask);
    return everyOther && mGame->getScoreboard().teamCount() < 2;
}

bool AIShip::canHunt(GameObject* object)
{
    if(!(object->getObjectTypeMask() & ShipType))
        return false;
    Ship* const ship = static_cast<Ship*>(object);
    // A wreck keeps its health until it is freed.
    if(ship->getHealth() == 0 || ship->isDestroyed())
        return false;
    GameType* const gameType = mGame ? mGame->getGameType() : nullptr;
    if(!gameType || !gameType->objectCanDamageObject(this, ship))
        return false;
    if(!ship->isCloakActive())
        return true;
    return (gameType->getGameTypeMask() & carrier_modes) && gameType->shipHasFlag(ship);
}

bool AIShip::checkDiversions()
{
    GameType* const gameType = mGame ? mGame->getGameType() : nullptr;
    if(!gameType || !(gameType->getGameTypeMask() & CTFGameTypeMask) || !mTeamTask)
        return false;
    AITeamPlayTask* const task = dynamic_cast<AITeamPlayTask*>(mTeamTask);
    return task && task->isDivertable() && mTargetHasFlag;
}

// A target that left the view through a teleporter stays the target while
// it counts as just teleported. Only then is the whole world searched.
void AIShip::keepTeleportedTarget(AIFrameData& frame)
{
    Ship* const target = mTargetedShip.get_pointer();
    if(!target || isListed(frame.mEnemyShips, target))
        return;
    frame.mObjects.resize(0);
    mGame->getGridDatabase()->findObjects(ShipType, frame.mObjects, mGame->computeWorldObjectExtents());
    for(GameObject* object : frame.mObjects)
        if(object == target)
        {
            if(target->justTeleported() && canHunt(target))
                frame.mEnemyShips.push_back(target);
            return;
        }
}

void AIShip::orderEnemies(AIFrameData& frame)
{
    const uint8_t mask = mGame->getGameType()->getGameTypeMask();
    array<Ship*>& enemies = frame.mEnemyShips;
    if((mask & HuntersGameTypeMask) && !enemies.is_empty())
    {
        // The poorest in flags first; while they hold few, the nearest of
        // the first three.
        enemies.sort(cmpHunterPlayerFlagCountSort<Ship>);
        HuntersFlagItem* const flag = lastHuntersFlag(enemies[0]);
        if((flag ? flag->getFlagCount() : 0) < hunters_count_order)
        {
            enemies.resize(std::min(enemies.size(), hunters_candidates));
            enemies.sort(cmpGameObjectDistSort<Ship>);
        }
    }
    else if(mask & flag_modes)
    {
        enemies.sort(cmpCTFPlayerFlagSort<Ship>);
        if(!enemies.is_empty())
            mTargetHasFlag = mGame->getGameType()->shipHasFlag(enemies[0]);
    }
    else
        enemies.sort(cmpGameObjectDistSort<Ship>);
}

} // namespace orvane
