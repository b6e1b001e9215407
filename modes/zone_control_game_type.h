#pragma once
// ZoneControlGameType: one flag and a set of goal zones. A ship carrying the
// flag captures every zone it flies into that its team does not own: its
// team gains a point and the zone's previous owner loses one. A team that
// owns every zone scores a touchdown: the zones turn neutral and the flag
// goes home.
//
// Replicated (class "ZoneControlGameType", indexed): the team carrying the
// flag (state 2), so that clients point their players the right way.
//
// Lifetime: per level; the zone list and the flag are held through safe
// pointers. Main thread only.

#include "core/array.h"
#include "game/game_type.h"
#include "modes/objective_arrow.h"

namespace orvane
{

class ZoneControlGameType : public GameType
{
public:
    static constexpr uint32_t FlagTeamState = 2;
    // The colour of a zone just taken while it flashes, and the alpha of the
    // zone arrows for players who do not carry the flag.
    static constexpr float flashing_zone_shade = 0.7f;
    static constexpr float other_players_zone_alpha = 0.4f;

    ZoneControlGameType();

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    // Flags and zones that arrived before this client copy join it now.
    void onAddedToGame(Game* game) override;
    // The base query, then the flag (scopeFlag).
    void performProxyScopeQuery(GameObject* object, GameConnection* connection) override;

    // ---- The flag and the zones (server, but the lists on both sides) -----------------
    // The last flag to join is the mode's flag.
    void addFlag(FlagItem* flag) override;
    void addZone(GoalZone* zone) override;
    void shipTouchFlag(Ship* ship, FlagItem* flag) override;
    void flagDropped(Ship* ship, FlagItem* flag) override;
    // A flag carrier captures a zone its team does not own.
    void shipTouchZone(Ship* ship, GoalZone* zone) override;

    // ---- Bots ------------------------------------------------------------------------
    void registerGameTasks(Ship* botShip) override;
    void addBotFlagObjective(FlagItem* flag) override;
    void addBotTurretObjective(Turret* turret) override;
    void addBotForceFieldObjective(ForceFieldProjector* projector) override;
    // The current level's file is one of football1.txt .. football6.txt.
    bool isBotSupportedLevel() override;

    // ---- The overlay (client) ----------------------------------------------------------
    // The arrows for the player flying controlled (none without one).
    void collectObjectiveArrows(GameObject* controlled, array<ObjectiveArrow>& arrows);
    // The objective arrows and the base overlay.
    void renderInterfaceOverlay(bool scoreboardKey) override;

    FlagItem* getFlag() const { return mFlag; }
    const array<safe_ptr<GoalZone>>& getZones() const { return mZones; }
    // -1 while nobody carries the flag.
    int32_t getFlagTeam() const { return mFlagTeam; }

private:
    void setFlagTeam(int32_t team);
    // Every live zone belongs to team.
    bool teamOwnsEveryZone(int32_t team);
    void scoreTouchdown(Ship* ship);
    void collectZoneArrows(Ship* player, bool playerCarries, array<ObjectiveArrow>& arrows);

    array<safe_ptr<GoalZone>> mZones;
    safe_ptr<FlagItem> mFlag;
    TeamIndex mFlagTeam = -1;
};

} // namespace orvane
