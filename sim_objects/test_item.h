#pragma once
// TestItem: a big pushable item (radius 60, mass 4) drawn as a spinning
// asteroid. Weapons and blasts push it; turrets of every team shoot at it.
// Its spin, 10 to 30 degrees per second either way, is chosen when it is
// made, on the server and on each client alike; only clients turn it.
//
// Level line: "TestItem x y" (grid units), as every item.
// Replicated (indexed class "TestItem"): the asteroid picture (state 1), and
// the item's place and motion.
//
// Lifetime: per level. Main thread only.

#include "core/ranged_values.h"
#include "game/item.h"

namespace orvane
{

class TestItem : public Item
{
public:
    enum TestItemState : uint32_t
    {
        PictureState = 1,
    };

    static constexpr float item_radius = 60.0f;
    static constexpr float item_mass = 4.0f;
    // The share of the impulse along the line from a hit to the item that
    // pushes it.
    static constexpr float push_share = 0.3f;

    TestItem();

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    // The item's motion, then the client's turning.
    void idle(IdleCallPath path) override;
    // The turning asteroid picture of its type.
    void renderItem(const vec2& position) override;
    // A push away from the hit; the item has no health.
    void damageObject(DamageInfo* damage) override;

    uint32_t getType() const { return mType; }
    // Degrees, and degrees per second.
    float getAngle() const { return mAngle; }
    float getSpin() const { return mSpin; }

private:
    enumeration<4> mType;
    float mAngle = 0;
    float mSpin = 0;
};

} // namespace orvane
