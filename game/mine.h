#pragma once
// Mine: the Mine weapon's shot, a grenade that does not move. It arms itself
// on the first server tick with nothing near, and bursts when a ship, a test
// item or (once armed) another mine comes within its trigger distance, when
// a shot touches it or when damage reaches it. There is no team test: a mine
// goes off for every ship; the game type decides who takes damage.
//
// Replicated (indexed class "Mine"): the grenade's fields, the team (state 1)
// and the armed flag (state 7).

#include "game/grenade_projectile.h"

namespace orvane
{

class Ship;

class Mine : public GrenadeProjectile
{
public:
    static constexpr uint32_t MineArmedState = 7;
    // A candidate triggers within its collision radius plus this.
    static constexpr float trigger_distance = 50.0f;
    // Ships, bit 0x40, mines and test items.
    static constexpr uint32_t trigger_types = 0xC42;

    // Takes the layer's team and owner; no layer gives team -1.
    explicit Mine(const vec2& position = vec2(), Ship* layer = nullptr);

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    void on_replicant_pre_update(replicant_connection* connection, bit_set mask) override;
    void on_replicant_update(replicant_connection* connection, bit_set mask) override;
    void idle(IdleCallPath path) override;
    // A shot that touches the mine sets it off and flies on.
    bool collide(GameObject* other) override;
    void damageObject(DamageInfo* damage) override;
    // Nothing once exploded or without a control object; dim and without
    // its ring unless isVisible().
    void renderItem(const vec2& position) override;

    bool isArmed() const { return mArmed; }
    // On a client: whether its pilot sees the mine bright (a control object
    // of the mine's team, or one with its sensor on).
    bool isVisible();

private:
    // The control object of the connection the mine came from, or null.
    GameObject* viewerControlObject();
    // The first candidate close enough to set the mine off, or null.
    GameObject* findTrigger();

    bool mArmed = false;
    bool mWasArmed = false;
};

} // namespace orvane
