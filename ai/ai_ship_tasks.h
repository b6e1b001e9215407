#pragma once
// The bot's own tasks: roam the level, fight its target, fetch a repair
// pickup, escort or repair a team mate who asked for it by voice order, and
// in hunters gather loose flags and head for the game's goal points.
//
// Each bot ship owns one of each task its game type gives it (the patrol,
// attack and repair-item tasks always; escort and repair-ship in capture the
// flag and zone control; gather-flags and offensive point in hunters). Every
// think the pilot sorts them by freshly computed priority and runs the best
// one's process, which picks the task's goal, plans the task's route towards
// it and steps that route.
//
// A priority may switch the owner's boost request or drop an escort or
// repair request whose ship died (or, for repair, is whole). The sort
// computes every priority several times per think, so each of these side
// effects gives the same result however often it runs.
//
// Perception comes from the bot system's frame data, filled at the start of
// the same think. Lifetime: owned by the bot ship (freed with it). Main
// thread only.

#include "ai/ai_task.h"

#include <cstdint>

namespace orvane
{

class GameType;
struct AIFrameData;

// The task types of the bot's own tasks.
enum AIShipTaskType : uint32_t
{
    AIRepairItemTaskType = 0x1,
    AIOffensiveGamePointTaskType = 0x1,
    AIAttackShipTaskType = AIAttackShipTaskBit,
    AIGatherHunterFlagsTaskType = 0x400,
    AIPatrolTaskType = 0x800,
    AIEscortShipTaskType = 0x1000,
    AIRepairShipTaskType = 0x1000,
};

// Roams: 10, or 80 in zone control. A new destination only once the route
// has stopped or is stuck: in capture the flag a random node within 1000
// units of the home of the bot's own flag (a defender) or of the enemy's
// (an attacker); in zone control within 500 units of the flag's home, of the
// nearest zone the team does not own while a team mate carries the flag, or
// of the enemy carrying it; elsewhere, and on a level lacking those flags,
// any node of the level. A bot with custom patrol points walks those.
class AIPatrolTask : public AITask
{
public:
    AIPatrolTask() : AITask(AIPatrolTaskType, 0) {}
    void calculatePriority() override;
    bool process(vec2& goal) override;
    const char* getTaskString() override { return "Patrol"; }

    // The box around a flag home, and around the zone-control centre.
    static constexpr float ctf_box = 1000;
    static constexpr float zone_box = 500;

private:
    // The next destination node's position; false when there is none.
    bool chooseDestination(GameType* gameType, vec2& destination);
    bool ctfDestination(GameType* gameType, vec2& destination);
    bool zoneControlDestination(GameType* gameType, vec2& destination);
};

// Fights the bot's target: near targets are the most urgent (60 within 250
// units, 40 within 500, else 20); in hunters 30 plus the target's flag
// count, with boost; in the flag modes 200 with boost for a flag carrier.
// Within 120 units the bot holds its place.
class AIAttackShipTask : public AITask
{
public:
    // Within this distance of its target the bot holds its place and fights.
    static constexpr float hold_distance = 120.0f;

    AIAttackShipTask() : AITask(AIAttackShipTaskType, 0) {}
    void calculatePriority() override;
    bool process(vec2& goal) override;
    const char* getTaskString() override { return "AttackShip!"; }
};

// Fetches the nearest visible repair item: 89 when damaged and within 800
// units, 99 when badly damaged and within 1000 (a medic waits for worse
// damage); never while the bot carries out a flag task.
class AIRepairItemTask : public AITask
{
public:
    AIRepairItemTask() : AITask(AIRepairItemTaskType, 0) {}
    void calculatePriority() override;
    bool process(vec2& goal) override;
    const char* getTaskString() override { return "RepairItem"; }
};

// Stays with the team mate that called for help: 190 while it lives.
class AIEscortShipTask : public AITask
{
public:
    AIEscortShipTask() : AITask(AIEscortShipTaskType, 0) {}
    void calculatePriority() override;
    bool process(vec2& goal) override;
    const char* getTaskString() override { return "EscortShip"; }
};

// Repairs the team mate that called for repair, in medic gear: 190 while
// it lives and is damaged. Within 130 units the bot turns its repair on;
// its beam reaches 89, and it holds its place once within 70 (a margin for
// both ships' drift), closing in from further out.
class AIRepairShipTask : public AITask
{
public:
    AIRepairShipTask() : AITask(AIRepairShipTaskType, 0) {}
    void calculatePriority() override;
    bool process(vec2& goal) override;
    const char* getTaskString() override { return "RepairShip"; }
};

// Collects the loose hunters flags in view, the nearest first: 35, 50, 80
// or 100 as more lie about.
class AIGatherHunterFlagsTask : public AITask
{
public:
    AIGatherHunterFlagsTask() : AITask(AIGatherHunterFlagsTaskType, 0) {}
    void calculatePriority() override;
    bool process(vec2& goal) override;
    const char* getTaskString() override { return "GatherHunterFlags"; }
};

// Heads for the nearest of the game type's goal points: 200 while there is
// one.
class AIOffensiveGamePointTask : public AITask
{
public:
    AIOffensiveGamePointTask() : AITask(AIOffensiveGamePointTaskType, 0) {}
    void calculatePriority() override;
    bool process(vec2& goal) override;
    const char* getTaskString() override { return "Game - Offensive"; }
};

// The helpers the tasks share (ai_ship_tasks.cpp).
// The owner's game type; null while its ship is in no game.
GameType* ownerGameType(AIShip* owner);
// What the bot thinking now perceives; null without a bot system.
AIFrameData* thinkingFrameData();
// Where a bot keeping close to a ship at shipPosition flies: its own
// position (it holds its place) while the squared distance is below
// holdDistanceSquared, else the ship's.
vec2 holdOrFollow(AIShip* owner, const vec2& shipPosition, float holdDistanceSquared);

} // namespace orvane
