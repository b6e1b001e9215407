#pragma once
// PickupItem: an item a ship collects by touching it. It never moves and
// never blocks anything; once taken it is hidden until its repop delay has
// passed on the server. RepairItem is the pickup that heals half a ship's
// health; its class name is its level-file keyword ("RepairItem x y").
//
// Replicated: PickupItem (no index) adds the visibility (state 6); RepairItem
// is the indexed class and adds nothing.

#include "game/item.h"
#include "game/timer.h"

namespace orvane
{

class PickupItem : public Item
{
public:
    static constexpr uint32_t PickupVisibleState = 6;

    explicit PickupItem(const vec2& position = vec2(), float radius = 1);

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    void on_replicant_pre_update(replicant_connection* connection, bit_set mask) override;
    void on_replicant_update(replicant_connection* connection, bit_set mask) override;
    // Counts the hidden pickup back in on the server tick.
    void idle(IdleCallPath path) override;
    // A ship touching a visible pickup on the server may take it; never
    // blocks.
    bool collide(GameObject* other) override;

    // True when the ship took the pickup (it then hides).
    virtual bool pickup(Ship* ship) { return false; }
    // ms a taken pickup stays hidden.
    virtual uint32_t getRepopDelay() { return 30000; }
    // On clients, when they see the pickup being taken.
    virtual void onClientPickup() {}

    bool isVisible() const { return mIsVisible; }

protected:
    bool mIsVisible = true;
    bool mWasVisible = true;
    Timer mRepopTimer;
};

class RepairItem : public PickupItem
{
public:
    static constexpr float repair_radius = 20.0f;
    // Health given by one pickup.
    static constexpr float repair_amount = 0.5f;

    explicit RepairItem(const vec2& position = vec2());

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    // A damaged ship is healed (unless spawn protection blocks it); a ship at
    // full health leaves the item.
    bool pickup(Ship* ship) override;
    uint32_t getRepopDelay() override { return 20000; }
    void onClientPickup() override;
    // The health kit while available.
    void renderItem(const vec2& position) override;
};

} // namespace orvane
