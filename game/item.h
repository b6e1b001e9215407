#pragma once
// Item: the base of every loose object that moves under physics and that a
// ship can carry: flags, the soccer ball, grenades and mines, pickups, the
// marker items of the modes and the bots. Free, it rests or drifts and is
// pushed by collisions; mounted, it follows its carrier and is drawn by it.
//
// Replicated (class "Item", no index): the position and velocity (state 2),
// an empty state 3 sent with state 2 when clients must jump rather than
// glide, the mount (state 4) and the goal zone it was captured in (state 5).
// A subclass that clients should see marks itself replicable.
//
// Lifetime: as any game object; the carrier lists the item only through a
// safe pointer, and dropping an item whose carrier is gone is safe.

#include "core/compressed_types.h"
#include "game/move_object.h"

namespace orvane
{

class Ship;

class Item : public MoveObject
{
public:
    enum ItemState : uint32_t
    {
        ItemPositionState = 2,
        // Sent with state 2: clients jump to the new state.
        ItemWarpState = 3,
        ItemMountState = 4,
        ItemZoneState = 5,
    };

    explicit Item(const vec2& position = vec2(), bool collides = false, float radius = 1, float mass = 1);
    // A carrier still listing the item lets go of it.
    ~Item() override;

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    void on_replicant_update(replicant_connection* connection, bit_set mask) override;
    // Nothing while mounted (the carrier draws it), else renderItem.
    void render() override;
    void idle(IdleCallPath path) override;
    // Moves the item there at rest; clients jump.
    void setActualPos(const vec2& position) override;
    // False when the item does not collide, else true unless it is carried.
    bool collide(GameObject* other) override;
    // "x y" in grid units; fewer words, or a number that is not finite,
    // leave the item where it is.
    void processArguments(int32_t argc, const char** argv) override;

    // Draws the item at a position (the carrier's or its own).
    virtual void renderItem(const vec2& position) {}
    // The carrier was destroyed; the base drops the item.
    virtual void onMountDestroyed();

    // Drops the item from any carrier, then mounts it on ship (null mounts
    // on nothing). On the server the item must be in a game's grid.
    void mountToShip(Ship* ship);
    void dismount();
    bool isMounted() const { return mIsMounted; }
    Ship* getMount() const;

    // The goal zone the item was captured in (a GoalZone of the modes), or
    // null.
    GameObject* getZone() const;
    void setZone(GameObject* zone);

    // Sets the velocity; clients jump.
    void setActualVel(const vec2& velocity);

protected:
    // Copies the actual state into what replication sends.
    void refreshNetState();

    compressed_point _net_position;
    compressed_velocity<511> _net_velocity;
    bool _net_is_mounted = false;
    safe_ptr<Ship> _net_mount;
    safe_ptr<GameObject> mZone;
    safe_ptr<Ship> mMount;
    bool mIsMounted = false;
    bool mIsCollideable;

private:
    // Takes the item's entry out of its carrier's list, if the carrier lives.
    void leaveMountList();
    void followMount();
    void moveFree(IdleCallPath path);
};

} // namespace orvane
