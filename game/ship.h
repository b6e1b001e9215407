#pragma once
// Ship: the player's vehicle, the one object a client controls. A moving
// circle of radius 24 that turns the pilot's moves into thrust, carries
// energy that two fitted modules and three weapons draw on, takes damage
// until its health reaches 0, repairs friendly objects, carries items, and
// dies into a wreck that is freed 1500 ms later.
//
// The same class runs on the server (the authority), on clients as the copy
// of another player's ship, and on the owning client as its predicted ship
// (run at once with each move, corrected through the control protocol).
// Bot ships derive from it.
//
// Lifetime: owned by its game; spawned by the game type, which makes it a
// client's control object. Carried items and repair targets are held only
// through safe pointers. Main thread only.

#include "core/array.h"
#include "core/color.h"
#include "game/game_sound.h"
#include "core/compressed_types.h"
#include "core/indexed_string.h"
#include "core/ranged_values.h"
#include "game/move_object.h"
#include "game/timer.h"
#include "game/weapons.h"

#include <cstdint>

namespace orvane
{

class Item;

// The two fitted modules are two of these.
enum ShipModule : uint32_t
{
    ModuleShield = 0,
    ModuleBoost = 1,
    ModuleSensor = 2,
    ModuleRepair = 3,
    ModuleEngineer = 4,
    ModuleCloak = 5,
    ModuleCount = 6,
};

class Ship : public MoveObject
{
public:
    // Replication states: what each marks dirty.
    enum ShipState : uint32_t
    {
        ShipInitialState = 1,
        ShipPositionState = 2,
        ShipMoveState = 3,
        ShipTeleportState = 4,
        ShipExplodedState = 5,
        ShipHealthState = 6,
        ShipModuleActiveState = 7,
        ShipLoadoutState = 8,
        ShipWeaponSlotState = 9,
        ShipWaypointState = 10,
    };

    static constexpr uint32_t module_slots = 2;
    static constexpr uint32_t weapon_slots = 3;
    static constexpr float ship_radius = 24.0f;
    // World units per second, and per second squared.
    static constexpr float max_speed = 450.0f;
    static constexpr float boost_max_speed = 700.0f;
    static constexpr float acceleration = 2500.0f;
    static constexpr float boost_acceleration = 5000.0f;
    // Radians per second the heading may turn.
    static constexpr float turn_rate = 13.823009f;
    static constexpr int32_t max_energy = 100000;
    // Below this, with no module on, every module waits until energy is
    // above it again.
    static constexpr int32_t cooldown_energy = 15000;
    // Energy per second regained with no module on.
    static constexpr int32_t energy_recharge = 6000;
    static constexpr uint32_t fire_decloak_ms = 350;
    static constexpr uint32_t spawn_protection_ms = 2000;
    static constexpr uint32_t wreck_ms = 1500;
    static constexpr uint32_t fade_ms = 300;
    static constexpr uint32_t warp_in_ms = 500;
    // Distance ahead of the ship where its shots start.
    static constexpr float shot_offset = 22.0f;
    // Repair: the search box's half-size, the reach between render positions
    // and the health per second given.
    static constexpr float repair_search = 65.0f;
    static constexpr float repair_reach = 89.0f;
    static constexpr float repair_rate = 0.16f;
    // Half-size of the box in which an enemy sensor cancels the cloak.
    static constexpr float sensor_decloak_range = 200.0f;

    // Energy per second each module takes, by ShipModule.
    static const int32_t gEnergyDrain[ModuleCount];

    // One object the repair beam reaches.
    struct RepairTargets
    {
        safe_ptr<GameObject> target;
        // Cleared at the start of each search, set for every target found.
        bool isValid = true;
        Color color = Color(1, 0, 0);
        float alpha = 50.0f / 255.0f;
    };

    // All three move states at position, angle 0; full health and energy;
    // modules {boost, shield}; weapons {Phaser, Mine, Burst}. The motion uses
    // mass 1 whatever mass says; mass is only replicated.
    Ship(indexed_string name = indexed_string(), int32_t team = -1, uint32_t colorIndex = 0,
         const vec2& position = vec2(), float mass = 1.0f);
    ~Ship() override;

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    // ---- Replication and the control state ---------------------------------------
    // The owner learns position, move and module flags from the control
    // protocol: after the first update they are not sent to it.
    bit_set filter_dirty_mask(replicant_connection* connection, bit_set mask) override;
    void on_replicant_pre_update(replicant_connection* connection, bit_set mask) override;
    void on_replicant_update(replicant_connection* connection, bit_set mask) override;
    void on_replicant_remove() override;
    // The 161-bit control state: actual position and velocity (raw floats),
    // energy (0..100000), cooldown, the fire timer's remaining ms (0..2048)
    // and the active slot (0..5).
    void writeControlState(bit_stream& stream) override;
    // Reads what writeControlState wrote. A slot of 3 or more keeps the
    // current one and energy above the maximum is taken as the maximum. A
    // position or velocity that is not finite changes nothing and raises the
    // stream's error flag, so the caller drops the packet.
    void readControlState(bit_stream& stream) override;
    // After the pending moves were replayed on a correction: the drawn ship
    // jumps when it is within 0.5 or more than 200 units away, else glides.
    void controlMoveReplayComplete() override;

    // ---- Client effects --------------------------------------------------------------
    // Each active module's loop follows the ship; an inactive one stops.
    void updateModuleSounds();
    void emitMovementSparks();
    void emitShipExplosion(const vec2& position);
    // The game type's colour for this ship on the client, else colour 0.
    Color getShipColor();
    // Blue, red, yellow, green, orange; 5 or more gives blue.
    static Color getDefaultShipColor(uint32_t index);

    // ---- Drawing (client) ----------------------------------------------------------
    // The ship in world units at its render position: nothing once exploded.
    void render() override;
    // The repair beams to every target still there, and the circle on the
    // ship itself when it is one of them; world units.
    void renderRepairFX();
    // The cloak's fade: 1 visible, falling to 0 over fade_ms while the cloak
    // is on, rising back when it goes off.
    float getRenderAlpha();
    // The warp-in's growth: 0 right after a spawn or teleport, 1 from
    // warp_in_ms on.
    float getWarpInGrowth() const;

    // ---- Set-up --------------------------------------------------------------
    void setIsAIShip() { mIsAIShip = true; }
    bool isAIShip() const { return mIsAIShip; }
    // Spawn protection for spawn_protection_ms.
    void setSpawnFreeBee();
    bool isInvul() const { return mSpawnFreeBee; }
    // Actual and render velocity; nothing is marked dirty.
    void setVelocity(const vec2& velocity);
    using MoveObject::setActualPos;
    // Actual and render position; with teleport, the teleport time is taken
    // and clients see a teleport.
    void setActualPos(const vec2& position, bool teleport);
    // True while less than 4000 ms have passed since the last teleport.
    bool justTeleported();
    // Bots are told of their teleports.
    virtual void hasTeleported() {}
    // "x y a b c": exactly five words, the first two the place in grid
    // units. Any other count, or a place that is not finite, leaves the ship
    // where it is.
    void processArguments(int32_t argc, const char** argv) override;

    // ---- Queries ---------------------------------------------------------------
    float getHealth() override { return mHealth; }
    bool isDestroyed() override { return hasExploded; }
    bool isModuleActive(ShipModule module) const { return mModuleActive[module]; }
    bool isShieldActive() const { return mModuleActive[ModuleShield]; }
    bool isBoostActive() const { return mModuleActive[ModuleBoost]; }
    bool isSensorActive() const { return mModuleActive[ModuleSensor]; }
    bool isRepairActive() const { return mModuleActive[ModuleRepair]; }
    bool isEngineerActive() const { return mModuleActive[ModuleEngineer]; }
    bool isCloakActive() const { return mModuleActive[ModuleCloak]; }
    // How far the cloak's fade has run: 0 as it starts, 1 once it is done.
    float getCloakFraction() const { return mCloakTimer.getFraction(); }
    float getSensorZoomFraction() const { return mSensorZoomTimer.getFraction(); }
    // The weapon type in the active slot.
    uint32_t getActiveWeapon() const { return mWeapon[mActiveWeapon]; }
    uint32_t getActiveWeaponSlot() const { return mActiveWeapon; }
    uint32_t getWeapon(uint32_t slot) const { return mWeapon[slot]; }
    uint32_t getModule(uint32_t slot) const { return mModule[slot]; }
    // (cos a, sin a) of the actual state's aim angle.
    vec2 getAimVector();
    bool areItemsMounted() const { return !mMountedItems.is_empty(); }
    const array<safe_ptr<Item>>& getMountedItems() const { return mMountedItems; }
    int32_t getEnergy() const { return mEnergy; }
    bool isCoolingDown() const { return mCooldown; }
    const Timer& getFireTimer() const { return mFireTimer; }
    const indexed_string& getPlayerName() const { return mPlayerName; }
    uint32_t getDefaultShipColorIndex() const { return mDefaultShipColor; }
    const array<RepairTargets>& getRepairTargets() const { return mRepairTargets; }

    // ---- Weapons and loadout (server) -------------------------------------------
    // Slot n mod 3 becomes active; the pilot is told.
    void selectWeapon(uint32_t n);
    // The next slot.
    void selectWeapon();
    // Fits two modules and three weapons. A module of ModuleCount or more or
    // a weapon that ships cannot fit (WeaponTurret or more) refuses the whole
    // loadout, with a log line.
    void setLoadout(uint32_t module0, uint32_t module1, uint32_t weapon0, uint32_t weapon1, uint32_t weapon2);
    // The voice-order marker shown on the ship.
    void addVOWaypoint(uint32_t command);

    // ---- Damage and death ----------------------------------------------------------
    void damageObject(DamageInfo* damage) override;
    // Reports the death to the game type (server), then kill().
    void kill(DamageInfo* damage);
    // Turns the ship into a wreck without reporting; its items drop.
    void kill();

    // ---- Repair ---------------------------------------------------------------------
    // True when damaged friendly objects remain in reach.
    bool findRepairTargets();
    void repairTargets();
    void addRepairTarget(GameObject* object);
    void removeRepairTarget(GameObject* object);
    void clearRepairTargetsValidFlag();
    void removeInvalidRepairTargets();

    // ---- Per tick ---------------------------------------------------------------------
    void idle(IdleCallPath path) override;
    // Advances move state index (actual or render) by the current move.
    void processMove(uint32_t stateIndex);
    void processWeaponFire();
    void processEnergy();

protected:
    friend class Item;

    void markDirty(ShipState state) { set_dirty_state(state); }
    // The server's bookkeeping after a simulated move.
    void updateServerState(uint32_t dt);
    void recomputeModules();
    bool cloakCancelledBySensor();
    void noteModuleChanges(const bool previous[ModuleCount]);
    void turnHeading(MoveState& state, const vec2& requested, float seconds);
    void dropEngineerItems();
    void tellPilot(const char* message);
    // The thrust sparks and module sounds of a client's tick.
    void updateClientEffects();
    // This ship is the control object of the connection it came from.
    bool isClientsOwnShip(replicant_connection* connection) const;
    void applyReplicatedMotion(replicant_connection* connection, bit_set mask);
    void stopModuleSounds();

    Timer mFireTimer;
    Timer mWarpInTimer;
    unit_float<6> mHealth = 1.0f;
    int32_t mEnergy = max_energy;
    indexed_string mPlayerName;
    bool mCooldown = false;
    uint32_t mSensorStartTime = 0;
    uint32_t mTeleportTime = 0;
    fixed_array<enumeration<ModuleCount>, module_slots> mModule;
    fixed_array<bool, ModuleCount> mModuleActive;
    fixed_array<bool, ModuleCount> mLastModuleActive;
    ref_ptr<GameSound> mModuleSound[ModuleCount];
    // Weapon types, by slot; only types below WeaponTurret are fitted.
    fixed_array<enumeration<WeaponCount>, weapon_slots> mWeapon;
    // The active slot 0..2 (a slot, not a weapon type).
    enumeration<WeaponCount> mActiveWeapon;
    // The slot before a replication update (client).
    uint32_t mLastActiveWeapon = 0;
    enumeration<5> mDefaultShipColor;
    bool mIsAIShip = false;
    Timer mSensorZoomTimer;
    Timer mWeaponFireDecloakTimer;
    Timer mCloakTimer;
    uint32_t mSparkMoveTime = 0;
    float mSparkPhase = 0;
    uint32_t mLastSparkTime = 0;
    float mass;
    bool hasExploded = false;
    Timer mSpawnFreeBeeTimer;
    bool mSpawnFreeBee = false;
    bool mRenderVOWaypoint = false;
    enumeration<55> mVOEnumWaypoint;
    Timer mVOWaypointTimer;
    array<safe_ptr<Item>> mMountedItems;
    array<RepairTargets> mRepairTargets;
    bool _recent_spawn = false;
    bool _recent_teleport = false;
    compressed_point _net_pos;
    compressed_velocity<701> _net_vel;
};

} // namespace orvane
