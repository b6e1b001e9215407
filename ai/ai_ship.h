#pragma once
// AIShip: a bot's ship. Its moves come from its own think instead of a
// client: on each server tick it thinks first and then runs as a ship does
// for a move received from a remote client, so the move takes effect in the
// same tick. The bot's tasks choose where it flies; its team's task manager
// may hand it a team task (and takes it back when the bot gives it up or
// finishes it).
//
// Clients see bot ships under the class name "AIShip"; a client's copy is
// built without a profile and never thinks.
//
// Gears: the bot's two module slots by role. In every gear slot 1 is the
// shield; slot 0 is boost (assault), repair (medic) or cloak (capper).
//
// Lifetime: made by the bot system for a bot connection when the game type
// spawns it, owned by its game like every ship. On the server it owns its
// personal tasks; its profile belongs to its connection, its team task to
// the task manager. Its destruction gives up the team task and leaves the
// bot system's list of live bots. Main thread only.

#include "ai/ai_path.h"
#include "core/array.h"
#include "game/ship.h"
#include "game/timer.h"

#include <cstdint>

namespace orvane
{

struct AIFrameData;
struct AIProfile;
class AITask;

// The lead-aim solution: the unit direction in which a shot of speed
// projectileSpeed (units per second) fired from shooterPos, moving with
// shooterVel, meets a target at targetPos moving with targetVel, and the
// time (s) it takes. Both output pairs receive the same solution. False,
// with both directions (0, 0) and both times -1, when there is none: no
// real meeting time, no positive one, a relative speed equal to the shot's
// (no usable quadratic), or a direction that is not finite.
bool calculateAim(const vec2& targetPos, const vec2& targetVel, const vec2& shooterPos, const vec2& shooterVel,
                  float projectileSpeed, vec2& dir1, float& time1, vec2& dir2, float& time2);

// The gear bits.
enum BotGear : uint8_t
{
    MedicGear = 1,
    CapperGear = 2,
    AssaultGear = 4,
};

class AIShip : public Ship
{
public:
    // The pause after spawning, and after a teleport, beyond the reaction time.
    static constexpr uint32_t spawn_pause_ms = 500;
    static constexpr uint32_t teleport_pause_ms = 200;

    // Named after the profile. Without a profile (a client's copy) only the
    // members are built.
    AIShip(AIProfile* profile, int32_t team, uint32_t colorIndex, const vec2& position);
    AIShip() : AIShip(nullptr, -1, 0, vec2()) {}
    ~AIShip() override;

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    // On the server tick: think, then run as a client's move would.
    void idle(IdleCallPath path) override;
    // Thinking pauses for the reaction time + teleport_pause_ms.
    void hasTeleported() override;

    // ---- Perception ----------------------------------------------------------------------
    // Refills the shared frame data (the bot system's) with what the bot sees
    // now, starts a force-field attack on an enemy field ahead, and chooses
    // the target ship.
    void collectFrameData();
    // A ship (not a wreck) with health left that is not cloaked (cloaked
    // too while it carries a flag in the flag and zone modes), and that this
    // bot's shots can damage: in rabbit nobody hurts anybody while the
    // carrot lies loose.
    bool canHunt(GameObject* object);
    // In capture the flag: the bot's team task may be left for its target,
    // which carries a flag. The think does not ask.
    bool checkDiversions();

    // ---- Combat and modules (each writes into the move of this think) -------------------
    // Aims at the targeted ship and fires when it may.
    void aiUpdateShipAttack(Move& move);
    // Fires at the attack point a task set; true when it did.
    bool aiUpdateTargetAttack(Move& move);
    // Flies to an attack point of the blocking field's projector and fires at
    // it; ends the attack (and resets the route) once the field is down.
    // Returns the moving flag.
    bool aiAttackForceField(Move& move);
    // Add a sideways evasion to out and return true: from the nearest
    // threatening shot, or around the nearest team mate ahead.
    bool avoidProjectileThreat(vec2& out);
    bool avoidOtherPlayers(vec2& out);
    // Module 1: the shield against a close shot, held by the profile's
    // defense.
    void aiUpdateSheilds(Move& move);
    // Module 0 of a medic: repair what a task asks, or itself. Returns
    // whether a task asked.
    bool aiUpdateRepair(Move& move);
    // Module 0 of a capper (cloak) and of an assault bot (boost), as its
    // tasks ask.
    void aiUpdateStealth(Move& move);
    void aiUpdateBoost(Move& move);

    // ---- Tasks and assignments -------------------------------------------------------
    // Takes a personal task; the bot becomes its owner.
    void addTask(AITask* task);
    const array<AITask*>& getTasks() const { return mTasks; }
    // A team task from the task manager; it must have no owner.
    void receiveTeamAssignment(AITask* assignment);
    // A flag-return task from the task manager; it must have no owner. It
    // runs before every other task while it finds a way.
    void receiveFlagReturnAssignment(AITask* assignment);
    AITask* assignedTeamTask() const { return mTeamTask; }
    AITask* assignedReturnFlagTask() const { return mFlagReturnTask; }
    // Drop the pointer (the manager clears the task's side); the dropped task
    // becomes the last task, so the next one to run starts afresh.
    void removeTeamAssignment();
    void removeFlagReturnAssignment();
    // The bot gives up, or has finished, what it holds: its team's task
    // manager is told (through the game type), then the flag-return task, or
    // else the team task, is dropped. Nothing for a bot holding neither.
    void cantCompleteAssignment();
    void assignmentComplete();
    AITask* getLastTask() const { return mLastTask; }
    // 0 team task, 1 own task, 2 flag-return task.
    int32_t getLastTaskKind() const { return mLastTaskKind; }

    // ---- What tasks ask of the pilot ---------------------------------------------------
    void attack(bool active) { mAttackPointActive = active; }
    void repair(bool active) { mRepairObject = active; }
    void boost(bool active) { mBoost = active; }
    void stealth(bool active) { mStealth = active; }
    bool boostRequested() const { return mBoost; }
    bool repairRequested() const { return mRepairObject; }
    void setAttackPoint(const vec2& point) { mAttackPoint = point; }
    void setRepairPoint(const vec2& point) { mRepairPoint = point; }
    void setAssaultGear();
    void setMedicGear();
    void setFlagRunGear();
    bool isMedic() const { return mGear & MedicGear; }
    bool isCapper() const { return mGear & CapperGear; }
    bool isAssault() const { return mGear & AssaultGear; }
    uint8_t getGear() const { return mGear; }
    bool attackShips() const { return mAttackShips; }
    Ship* getTargetedShip() const { return mTargetedShip.get_pointer(); }
    bool useCustomPatrolPoints() const { return mUseCustomPatrolPoints; }
    const array<vec2>& getCustomPath() const { return mCustomPath; }
    uint8_t getCustomPathMode() const { return mCustomPathMode; }

    // ---- Voice orders --------------------------------------------------------------------
    void setShipEscort(Ship* ship) { mEscortShip = ship; }
    void setRepairShip(Ship* ship) { mRepairShip = ship; }
    Ship* getShipEscort() const { return mEscortShip.get_pointer(); }
    Ship* getRepairShip() const { return mRepairShip.get_pointer(); }
    bool canEscort() const { return !mEscortShip; }
    bool canRepair() const { return !mRepairShip; }

    // ---- State ------------------------------------------------------------------------------
    AIProfile* getProfile() const { return mProfile; }
    // The bot's connection is going, and its profile with it.
    void forgetProfile();
    // Game ms of the last teleport.
    uint32_t getLastTeleportTime() const { return mTeleportTime; }
    bool isTeleportPaused() const { return mTeleportPause; }
    const Timer& getTeleportPauseTimer() const { return mTeleportPauseTimer; }
    const Timer& getReactionTimer() const { return mReactionTimer; }
    const vec2& getGoal() const { return mGoal; }
    AIPath& getPath() { return mPath; }
    const Timer& getShieldTimer() const { return mShieldTimer; }
    bool isAttackingForceField() const { return mAttackingForceField; }
    const vec2& getForceFieldTarget() const { return mForceFieldTarget; }
    bool targetHasFlag() const { return mTargetHasFlag; }
    const vec2& getAttackPoint() const { return mAttackPoint; }
    const vec2& getRepairPoint() const { return mRepairPoint; }

    // One think: the move of this tick, built by perception, the tasks,
    // combat and the modules; during a pause the previous move stays. The
    // server tick runs it through idle.
    void aiThink();

private:
    // Whether the bot may attack ships at all this think.
    bool mayAttackShips() const;
    // Runs the flag-return task, the team task or the best own task; returns
    // whether the bot moves (towards mGoal).
    bool aiUpdateTask();
    // Runs task as the task of kind (0 team, 1 own, 2 flag return).
    bool runTask(AITask* task, int32_t kind);
    // The team task wins over the best own task.
    bool preferTeamTask();
    // Thrust towards the goal or away from danger; the move becomes the
    // ship's current move.
    void aiUpdateMove(Move& move, bool moving);
    // The parts of perception.
    void sortObjectsInView(AIFrameData& frame);
    void keepTeleportedTarget(AIFrameData& frame);
    void orderEnemies(AIFrameData& frame);
    bool isThreat(GameObject* object);
    bool isEnemy(Ship* ship);
    void probeForceField();
    // Tells the team's manager (through the game type) and drops what the
    // bot holds.
    void endAssignment(bool completed);
    // Fits the gear's modules; clients learn them when they change.
    void fitGear(BotGear gear, ShipModule slot0);

    vec2 mGoal;
    Timer mShieldTimer;
    Timer mTeleportPauseTimer;
    Timer mReactionTimer;
    AIPath mPath;
    array<AITask*> mTasks;
    array<vec2> mCustomPath;
    AITask* mTeamTask = nullptr;
    AITask* mLastTask = nullptr;
    AITask* mFlagReturnTask = nullptr;
    safe_ptr<Ship> mTargetedShip;
    AIProfile* mProfile = nullptr;
    safe_ptr<Ship> mRepairShip;
    safe_ptr<Ship> mEscortShip;
    vec2 mForceFieldTarget;
    vec2 mAttackPoint;
    vec2 mRepairPoint;
    // Starts as an own task, so that the first own task to run starts once.
    int32_t mLastTaskKind = 1;
    uint8_t mGear = AssaultGear;
    uint8_t mCustomPathMode = 0;
    bool mStealth = false;
    bool mBoost = false;
    bool mAttackShips = true;
    bool mUseCustomPatrolPoints = false;
    bool mTeleportPause = true;
    bool mTargetHasFlag = false;
    bool mAttackingForceField = false;
    bool mRepairObject = false;
    bool mAttackPointActive = false;
};

} // namespace orvane
