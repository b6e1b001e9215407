/*
 * Holds an item's physics state, its replicated copies and its link to a carrier. On the server,
 * idle moves a free item and marks its position dirty while it moves, or pins a mounted item to
 * its carrier; the setters copy the actual state into the net fields and mark states. On clients,
 * on_replicant_update applies the mount first, then the motion, either gliding or jumping.
 * Mounting pushes a safe pointer onto the ship's mMountedItems and leaving removes it, so the two
 * stay in step.
 */
#include "game/item.h"

#include "game/net_field.h"

#include "core/core_assert.h"
#include "core/log.h"
#include "core/type_database.h"
#include "game/game.h"
#include "game/ship.h"
#include "replicator/replicant_connection.h"

namespace orvane
{

namespace
{
// Below this speed a server item sends nothing new.
constexpr float min_replicated_speed = 0.001f;
} // namespace

Item::Item(const vec2& position, bool collides, float radius, float mass)
    : MoveObject(position, radius, mass), _net_position(position), mIsCollideable(collides)
{
    // Every item is an item, moveable and shown on the command map; subclasses may add bits.
    mObjectTypeMask = CommandMapVisType | ItemType | MoveableType;
    // Computes the extent for the starting position.
    updateExtent();
}

Item::~Item()
{
    // The carrier keeps the item only through a safe pointer; take the entry
    // out rather than leave an empty one behind.
    leaveMountList();
}

void Item::leaveMountList()
{
    Ship* const ship = mMount;
    // mMount is a safe pointer, so a destroyed carrier reads as null and there is no list to
    // leave.
    if(!ship)
        return;
    for(uint32_t i = 0; i < ship->mMountedItems.size(); i++)
        if(ship->mMountedItems[i].get_pointer() == this)
        {
            // Only the first entry is taken out; mountToShip dismounts first, so the item is
            // listed once.
            ship->mMountedItems.erase(i);
            return;
        }
}

void Item::register_class(type_database& db)
{
    db.begin_class("Item", get_global_type_record<Item>(), get_global_type_record<MoveObject>(), false);
    db.add_public_slot("_net_position", ORVANE_NET_FIELD(Item, _net_position), ItemPositionState);
    db.add_public_slot("_net_velocity", ORVANE_NET_FIELD(Item, _net_velocity), ItemPositionState);
    // An empty state carries no data; its dirty bit alone tells clients to snap.
    db.add_empty_state(ItemWarpState);
    db.add_public_slot("_net_mount", ORVANE_NET_FIELD(Item, _net_mount), ItemMountState);
    db.add_public_slot("_net_is_mounted", ORVANE_NET_FIELD(Item, _net_is_mounted), ItemMountState);
    db.add_public_slot("mZone", ORVANE_NET_FIELD(Item, mZone), ItemZoneState);
    db.end_class();
}

Ship* Item::getMount() const
{
    return mMount;
}

GameObject* Item::getZone() const
{
    return mZone;
}

void Item::setZone(GameObject* zone)
{
    mZone = zone;
    set_dirty_state(ItemZoneState);
}

void Item::refreshNetState()
{
    _net_position = mMoveState[ActualState].pos;
    _net_velocity = mMoveState[ActualState].vel;
}

void Item::mountToShip(Ship* ship)
{
    core_assert((is_replicant() || isInDatabase()) && "only an item in a game is mounted");
    // Dropping first keeps the item in at most one carrier's list.
    dismount();
    mMount = ship;
    if(ship)
        ship->mMountedItems.push_back(safe_ptr<Item>(this));
    _net_mount = ship;
    _net_is_mounted = true;
    mIsMounted = true;
    set_dirty_state(ItemMountState);
}

void Item::dismount()
{
    leaveMountList();
    mMount = nullptr;
    mIsMounted = false;
    _net_is_mounted = false;
    _net_mount = nullptr;
    // Position is marked along with the mount, so clients also receive where the item now is.
    set_dirty_mask_bits(bit_set((1u << ItemMountState) | (1u << ItemPositionState)));
}

void Item::onMountDestroyed()
{
    dismount();
}

void Item::setActualPos(const vec2& position)
{
    mMoveState[ActualState].pos = position;
    // A placed item starts at rest.
    mMoveState[ActualState].vel = vec2();
    refreshNetState();
    set_dirty_mask_bits(bit_set((1u << ItemPositionState) | (1u << ItemWarpState)));
}

void Item::setActualVel(const vec2& velocity)
{
    mMoveState[ActualState].vel = velocity;
    refreshNetState();
    set_dirty_mask_bits(bit_set((1u << ItemPositionState) | (1u << ItemWarpState)));
}

bool Item::collide(GameObject* other)
{
    return mIsCollideable && !mIsMounted;
}

void Item::render()
{
    if(!mIsMounted)
        renderItem(mMoveState[RenderState].pos);
}

void Item::processArguments(int32_t argc, const char** argv)
{
    vec2 position;
    if(argc < 2 || !position.read(argv, argc))
        return;
    // Example: with a grid size of 255, the words "2 -1" place the item at (510, -255).
    position *= mGame ? mGame->getGridSize() : Game::default_grid_size;
    if(!position.isFinite())
    {
        ORVANE_LOG("orvane_game", "Item place %s %s is not finite; the item stays where it is", argv[0], argv[1]);
        return;
    }
    // Every state gets the position, so the item does not glide in from where it was.
    for(MoveState& state : mMoveState)
        state.pos = position;
    _net_position = position;
    updateExtent();
}

void Item::idle(IdleCallPath path)
{
    // An item outside the game's database neither moves nor follows a carrier.
    if(!isInDatabase())
        return;
    if(mIsMounted)
        followMount();
    else
        moveFree(path);
    updateExtent();
}

void Item::followMount()
{
    Ship* const ship = mMount;
    if(!ship || ship->isDestroyed())
    {
        // Clients wait for the server to say the item was dropped.
        if(!is_replicant())
            dismount();
        return;
    }
    mMoveState[RenderState].pos = ship->getRenderPos();
    mMoveState[ActualState].pos = ship->getActualPos();
    _net_position = mMoveState[ActualState].pos;
}

void Item::moveFree(IdleCallPath path)
{
    // The move time is in milliseconds; the physics step takes seconds.
    move(mCurrentMove.time * 0.001f, ActualState, false);
    // Paths other than the server's main loop only advance and smooth; marking and sending happen
    // on the server.
    if(path != ServerIdleMainLoop)
    {
        updateInterpolation();
        return;
    }
    // A resting item sends no new position, so only moving items cost bandwidth.
    if(mMoveState[ActualState].vel.len() > min_replicated_speed)
    {
        set_dirty_state(ItemPositionState);
        refreshNetState();
    }
    // The server draws what it simulates, with no smoothing.
    mMoveState[RenderState] = mMoveState[ActualState];
}

void Item::on_replicant_update(replicant_connection* connection, bit_set mask)
{
    MoveObject::on_replicant_update(connection, mask);
    if(mask.test_index(ItemMountState))
    {
        // The mount is applied before the motion, so a newly dropped item then takes the
        // replicated position below.
        if(_net_is_mounted)
            mountToShip(_net_mount);
        else
            dismount();
    }
    // When acceptReplicatedMotion refuses the update, the item keeps its own motion.
    if(!mask.test_index(ItemPositionState) || !acceptReplicatedMotion(_net_position, _net_velocity))
        return;
    mMoveState[ActualState].pos = _net_position;
    mMoveState[ActualState].vel = _net_velocity;
    if(mask.test_index(ItemWarpState))
    {
        mInterpolating = false;
        mMoveState[RenderState] = mMoveState[ActualState];
        return;
    }
    mInterpolating = true;
    // The received state is the server's as it was sent; moving it on by the one-way delay
    // (milliseconds to seconds) estimates where the item is now, while interpolation glides the
    // drawn state toward it.
    move(connection->get_one_way_time() * 0.001f, ActualState, false);
}

} // namespace orvane
