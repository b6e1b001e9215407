#pragma once
// RabbitGameType: every player for themselves around one flag, the Carrot.
// The ship carrying it is the rabbit: it earns a point for every scoring
// period it holds the flag, 4 points for each kill, and whoever kills it
// earns 4 too. Only the rabbit and the others can hurt each other; players
// without the flag cannot. A loose flag returns home after the return time.
// The first player whose score reaches the limit through these points ends
// the match. Scores are personal; team scores never change, so the winner is
// always the best player.
//
// Level line: "RabbitGameType minutes scoreLimit returnSeconds
// pointsPerMinute" (exactly four words, or none of them is read).
//
// Replicated (class "RabbitGameType", indexed, no fields of its own): each
// client's copy holds the flag, for the hull colours.
//
// Lifetime: per level; the flag is held through a safe pointer. Main thread
// only.

#include "game/game_type.h"

namespace orvane
{

class RabbitGameType : public GameType
{
public:
    static constexpr int32_t default_rabbit_score_limit = 100;
    // Points for a kill by the rabbit, and for killing the rabbit.
    static constexpr int32_t kill_bonus = 4;
    // The messages' colour.
    static constexpr uint32_t rabbit_message_color = 2;

    RabbitGameType();

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    // A flag that arrived before this client copy joins it now.
    void onAddedToGame(Game* game) override;
    // The match, then (server tick) the holding points and the flag's return.
    void idle(IdleCallPath path) override;
    void processArguments(int32_t argc, const char** argv) override;

    // Only the rabbit and the others hurt each other; own shots always hurt.
    bool objectCanDamageObject(GameObject* damager, GameObject* victim) override;
    // The match's kill scoring, then the rabbit's bonuses.
    void controlObjectForClientKilled(GameConnection* client, GameObject* clientObject,
                                      GameObject* killerObject) override;
    // The match's spawn, then the client's chosen loadout on the new ship.
    bool spawnShip(GameConnection* connection) override;
    // Client: green for the player's ship and those that carry as it does,
    // red for the others; white without a connection to a server.
    Color getShipColor(Ship* ship) override;

    // ---- Bots --------------------------------------------------------------------------------
    // The base tasks and the flight to the game's goal points.
    void registerGameTasks(Ship* botShip) override;
    // The carrot while nobody carries it; nothing while someone does.
    void getAIGoalPoints(Ship* ship, array<vec2>& goals, array<vec2>& others) override;

    // ---- The flag ---------------------------------------------------------------------
    // The last flag to join is the mode's; every client always sees it.
    void addFlag(FlagItem* flag) override;
    void shipTouchFlag(Ship* ship, FlagItem* flag) override;
    // Both timers restart; the flag drifts on with the carrier's velocity.
    void flagDropped(Ship* ship, FlagItem* flag) override;

    // The ship's player gains points; the match ends when its score reaches
    // the limit. Nothing for a ship without a client record.
    void onClientScore(Ship* ship, int32_t points);

    FlagItem* getFlag() const { return mFlag; }
    // ms; period 0 while disabled.
    const Timer& getReturnTimer() const { return mReturnTimer; }
    const Timer& getScoringTimer() const { return mScoringTimer; }

protected:
    // Team scores never change here.
    bool winnerIsBestPlayer() override { return true; }

private:
    void idleFlag(uint32_t dt);

    safe_ptr<FlagItem> mFlag;
    // How long a loose flag may stay away from home.
    Timer mReturnTimer;
    // One scoring period of the carrier.
    Timer mScoringTimer;
};

} // namespace orvane
