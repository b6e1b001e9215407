#pragma once
// HuntersFlagItem: the flags of hunters, in two roles. Mounted, it is a
// ship's counter of the flags it holds (every ship spawns with one at 0).
// Loose, it is one flag flying about the map: a ship that flies into it adds
// it to its counter. When a ship dies, its counter bursts into count + 1
// loose flags that fly apart from the wreck.
//
// Replicated (class "HuntersFlagItem", indexed, made only by the game): the
// count (state 6), and the place, motion and mount as every item. A
// client's copy plays the pick-up sound when its count grows.
//
// Lifetime: a counter lives as long as its ship's life; a loose flag until a
// ship picks it up (it never expires). Both leave through the game's delete
// list, never at once, since they go while the tick walks its objects. Main
// thread only.

#include "core/color.h"
#include "game/item.h"

#include <cstdint>

namespace orvane
{

class HuntersFlagItem : public Item
{
public:
    static constexpr uint32_t FlagCountState = 6;
    static constexpr float flag_radius = 30.0f;
    static constexpr float flag_mass = 4.0f;
    // A spilled flag flies off at up to this speed (world units per second)
    // on top of the wreck's velocity.
    static constexpr float spill_speed = 100.0f;

    explicit HuntersFlagItem(const vec2& position = vec2());

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    // Client: the pick-up sound when the count grows.
    void on_replicant_pre_update(replicant_connection* connection, bit_set mask) override;
    void on_replicant_update(replicant_connection* connection, bit_set mask) override;
    // A loose flag bounces off walls; a ship that touches it on the server
    // adds it to its counter and the flag leaves.
    bool collide(GameObject* other) override;
    // The carrier is being destroyed: on the server the counter spills its
    // flags and leaves.
    void onMountDestroyed() override;
    // Carried: a flag coloured by the count, with the count written on it
    // (nothing on a cloaked carrier); loose: a blue flag.
    void renderItem(const vec2& position) override;

    uint32_t getFlagCount() const { return mFlagCount; }
    // Sets the count; clients learn it.
    void changeFlagCount(uint32_t count);

private:
    // A ship picks the loose flag up.
    void pickUp(Ship* ship);
    // count + 1 loose flags leave the carrier's place.
    void spill(Ship* carrier);

    uint32_t mFlagCount = 0;
    // Client: the count before the update being read.
    uint32_t mPreviousCount = 0;
};

// The last counter on the ship (searching from the end of its items), or
// null.
HuntersFlagItem* findFlagCounter(Ship* ship);

// How a counter with count flags is drawn: the flag's colour, the count's
// colour, and the count's x offset from the flag (a count of 0 is not
// written).
struct FlagCounterLook
{
    Color flag;
    Color text;
    float textOffsetX;
};
FlagCounterLook flagCounterLook(uint32_t count);

} // namespace orvane
