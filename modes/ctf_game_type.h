#pragma once
// CTFGameType: capture the flag. Each team has a flag at home. A ship takes
// an enemy flag by touching it and carries it; touching its own flag while
// that flag is at home captures every enemy flag it carries; touching its own
// flag away from home returns it. A dropped flag lies where its carrier died
// until it is taken again or returned.
//
// Replicated (class "CTFGameType", indexed, no fields of its own): every
// client holds a copy with the same flag list, for its overlay.
//
// Lifetime: per level, as every game type; the flag list holds the level's
// flags through safe pointers (an emptied entry is reused). Main thread only.

#include "core/array.h"
#include "game/game_type.h"
#include "modes/objective_arrow.h"

namespace orvane
{

class CTFGameType : public GameType
{
public:
    // A capture's points for the capturing player, and a return's.
    static constexpr int32_t capture_score = 5;
    static constexpr int32_t return_score = 1;

    CTFGameType();

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    // Flags that arrived before this client copy join it now.
    void onAddedToGame(Game* game) override;
    // After the base checks, neutral flags leave the level: their team has
    // no name for the messages.
    void validateLevel(const char* file_name) override;
    // The base query, then the flags (scopeFlag).
    void performProxyScopeQuery(GameObject* object, GameConnection* connection) override;

    // ---- Flags (server, but addFlag on both sides) -----------------------------------
    void addFlag(FlagItem* flag) override;
    // Take, return or capture, by whose flag it is and where it lies.
    void shipTouchFlag(Ship* ship, FlagItem* flag) override;
    void flagDropped(Ship* ship, FlagItem* flag) override;
    // The first flag of the team, or null.
    FlagItem* getTeamFlag(uint32_t team) override;
    // A bot ship's team hears of its death.
    void onClientKilled(GameObject* victim) override;

    // ---- Bots ------------------------------------------------------------------------
    void registerGameTasks(Ship* botShip) override;
    void addBotFlagObjective(FlagItem* flag) override;
    void addBotTurretObjective(Turret* turret) override;
    void addBotForceFieldObjective(ForceFieldProjector* projector) override;
    // The current level's file is one of ctf1.txt .. ctf8.txt.
    bool isBotSupportedLevel() override;

    // ---- The overlay (client) ----------------------------------------------------------
    // With a controlled object, an arrow per flag: to its carrier in the
    // carrier's colour, or to the flag in its team's colour.
    void collectObjectiveArrows(GameObject* controlled, array<ObjectiveArrow>& arrows);
    // The objective arrows and the base overlay.
    void renderInterfaceOverlay(bool scoreboardKey) override;

    const array<safe_ptr<FlagItem>>& getFlags() const { return mFlags; }

private:
    void takeFlag(Ship* ship, ClientRef* record, FlagItem* flag);
    void returnFlag(Ship* ship, ClientRef* record, FlagItem* flag);
    // Every flag the ship carries, one capture each.
    void captureFlags(Ship* ship, ClientRef* record);
    void removeNeutralFlags(const char* file_name);

    array<safe_ptr<FlagItem>> mFlags;
};

} // namespace orvane
