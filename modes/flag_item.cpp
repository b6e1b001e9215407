/*
 * A flag item is built at the origin with team 0, and its level line then sets the team and home.
 * Once added to the game, it joins the game type, which lists it through addFlag. On the server,
 * collide passes a live ship's touch to the game type, which mounts the flag or sends it home.
 * When its carrier is destroyed, onMountDestroyed reports the drop and then dismounts. scopeFlag
 * decides which connections see a flag beyond the base query.
 */
#include "modes/flag_item.h"

#include "game/net_field.h"

#include "core/log.h"
#include "core/type_database.h"
#include "game/game.h"
#include "game/game_connection.h"
#include "game/game_type.h"
#include "game/ship.h"
#include "modes/level_object_checks.h"
#include "sim_objects/level_words.h"

namespace orvane
{

namespace
{
// A carried flag flies beside its carrier.
const vec2 carried_draw_offset(15, -15);
} // namespace

FlagItem::FlagItem(const vec2& position) : Item(position, false, flag_radius, 1.0f)
{
    mTeam = 0;
    // The |= keeps Item's type bits and adds the flag bits; FlagHomePoint below replaces its mask
    // instead.
    mObjectTypeMask |= FlagType | CommandMapVisType;
    set_replicable();
}

void FlagItem::register_class(type_database& db)
{
    db.begin_class("FlagItem", get_global_type_record<FlagItem>(), get_global_type_record<Item>(), true);
    db.add_public_slot("mTeam", ORVANE_NET_FIELD(FlagItem, mTeam), InitialState);
    db.end_class();
}

void FlagItem::onAddedToGame(Game*)
{
    joinGameType(this);
}

void FlagItem::registerWith(GameType* gameType)
{
    gameType->addFlag(this);
}

void FlagItem::addBotObjective(Game* game)
{
    // A refused line leaves no objective.
    if(isDeleted())
        return;
    if(GameType* const gameType = game->getGameType())
        gameType->addBotFlagObjective(this);
}

bool FlagItem::collide(GameObject* other)
{
    // A mounted flag collides with nothing, so a carried flag cannot be touched again.
    if(mIsMounted)
        return false;
    const uint32_t mask = other->getObjectTypeMask();
    // This is tested before the replicant check, so client copies bounce off barriers and force
    // fields too.
    if(mask & (BarrierType | ForceFieldType))
        return true;
    // Clients stop here, so only the server judges touches. Every path that follows returns false,
    // which lets the ship pass through.
    if(!(mask & ShipType) || is_replicant())
        return false;
    Ship* const ship = dynamic_cast<Ship*>(other);
    GameType* const gameType = mGame ? mGame->getGameType() : nullptr;
    // A destroyed ship or a missing game type leaves the touch unjudged.
    if(ship && !ship->isDestroyed() && gameType)
        gameType->shipTouchFlag(ship, this);
    return false;
}

void FlagItem::processArguments(int32_t argc, const char** argv)
{
    if(argc < 3)
        return;
    int32_t team = 0;
    if(!readLevelTeam(argv[0], team))
    {
        ORVANE_LOG("orvane_game", "FlagItem %s %s %s: team %s is outside -1..15; the line is ignored", argv[0],
                   argv[1], argv[2], argv[0]);
        removeFromLevel(this);
        return;
    }
    mTeam = team;
    // Item reads the remaining "x y" through argv shifted by one. Home is copied from the position
    // that results, so it must come after. Example: "1 10 5" gives team 1, with home at Item's
    // placement of (10, 5).
    Item::processArguments(argc - 1, argv + 1);
    mHomePos = mMoveState[ActualState].pos;
}

void FlagItem::onMountDestroyed()
{
    GameType* const gameType = mGame ? mGame->getGameType() : nullptr;
    // The carrier is fetched before dismount runs.
    Ship* const carrier = getMount();
    if(gameType && carrier && !is_replicant())
        gameType->flagDropped(carrier, this);
    dismount();
}

void FlagItem::sendHome()
{
    // Actual and render states both jump home. The refreshed net state and the dirty
    // ItemPositionState bit carry the new position, and updateExtent follows it.
    mMoveState[ActualState].pos = mHomePos;
    mMoveState[RenderState].pos = mHomePos;
    mMoveState[ActualState].vel = vec2();
    refreshNetState();
    set_dirty_state(ItemPositionState);
    updateExtent();
}

bool FlagItem::isAtHome() const
{
    // This is an exact float comparison: a flag nudged the least bit off home counts as away, so
    // its own team's touch returns it instead of capturing.
    return mMoveState[ActualState].pos == mHomePos;
}

vec2 FlagItem::getDrawPosition(const vec2& position) const
{
    // Example: a carried flag at (100, 100) is drawn at (115, 85).
    return mIsMounted ? position + carried_draw_offset : position;
}

FlagHomePoint::FlagHomePoint() : Item(vec2(), false, 1.0f, 1.0f)
{
    mObjectTypeMask = FlagHomePointType;
}

void FlagHomePoint::register_class(type_database& db)
{
    db.begin_class("FlagHomePoint", get_global_type_record<FlagHomePoint>(), get_global_type_record<Item>(), true);
    db.end_class();
}

void scopeFlag(GameConnection* connection, FlagItem* flag, GameObject* scopeObject)
{
    // A flag held in a zone is scoped for every connection, just like one at home.
    if(flag->isAtHome() || flag->getZone())
    {
        GameType::game_object_in_scope(connection, flag);
        return;
    }
    Ship* const carrier = flag->getMount();
    // scopeObject is dereferenced only on this path, and only when the flag has a carrier.
    if(carrier && carrier->getTeam() == scopeObject->getTeam())
    {
        GameType::game_object_in_scope(connection, flag);
        GameType::game_object_in_scope(connection, carrier);
    }
}

} // namespace orvane
