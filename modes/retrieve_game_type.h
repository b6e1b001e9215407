#pragma once
// RetrieveGameType: ships pick up loose flags and carry them into goal zones
// of their own team; a zone holds one flag. A flag resting in another team's
// zone can be stolen, which costs that team a point. When one team holds
// every flag in its zones, all flags go home and the race starts again.
//
// BustInGameType: the same carrying, but a team's zones stand in the enemy
// base and a placed flag stays. Each time every flag is placed a round ends:
// the team whose zones hold the most flags wins it (a tie goes to the lowest
// team), a team holding all of them gets a bonus point, and all flags go
// home.
//
// Replicated (classes "RetrieveGameType" and "BustInGameType", indexed, no
// fields of their own): every client holds a copy with the same zone and
// flag lists, for its overlay.
//
// Lifetime: per level; both lists hold the level's objects through safe
// pointers and only grow (an emptied flag entry is reused). Main thread only.

#include "core/array.h"
#include "game/game_type.h"
#include "modes/objective_arrow.h"

namespace orvane
{

class RetrieveGameType : public GameType
{
public:
    // A placement's points for the placing player.
    static constexpr int32_t placement_score = 2;

    RetrieveGameType();

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    // Flags and zones that arrived before this client copy join it now.
    void onAddedToGame(Game* game) override;
    // The base query, then the flags (scopeFlag).
    void performProxyScopeQuery(GameObject* object, GameConnection* connection) override;

    // ---- Flags and zones (server, but the lists on both sides) -------------------------
    void addFlag(FlagItem* flag) override;
    void addZone(GoalZone* zone) override;
    // Pick-up: of a loose flag, or a steal from another team's zone.
    void shipTouchFlag(Ship* ship, FlagItem* flag) override;
    // Placement of the carried flag into an empty zone of the ship's team.
    void shipTouchZone(Ship* ship, GoalZone* zone) override;
    void flagDropped(Ship* ship, FlagItem* flag) override;
    // A flag rests in the zone.
    bool isAFlagAttachedToThisZone(GoalZone* zone) override;

    // ---- Bots ------------------------------------------------------------------------
    void addBotFlagObjective(FlagItem* flag) override;
    void addBotTurretObjective(Turret* turret) override;
    void addBotForceFieldObjective(ForceFieldProjector* projector) override;
    // The current level's file is one of retrieve1.txt .. retrieve4.txt.
    bool isBotSupportedLevel() override;

    // ---- The overlay (client) ----------------------------------------------------------
    // The arrows for the player flying controlled (none without one).
    virtual void collectObjectiveArrows(GameObject* controlled, array<ObjectiveArrow>& arrows);
    // The objective arrows and the base overlay.
    void renderInterfaceOverlay(bool scoreboardKey) override;

    const array<safe_ptr<GoalZone>>& getZones() const { return mZones; }
    const array<safe_ptr<FlagItem>>& getFlags() const { return mFlags; }

protected:
    // The checks both placements share: a client with a record, the match
    // not over, a zone of the ship's team without a flag, and a FlagItem as
    // the first flag the ship carries. The flag, or null.
    FlagItem* flagToPlace(Ship* ship, GoalZone* zone);
    // The flag leaves the ship and rests at the zone's centre; the player
    // scores.
    void placeFlag(ClientRef* record, FlagItem* flag, GoalZone* zone);
    // Every flag leaves its zone and goes home.
    void sendAllFlagsHome();
    // Every live flag rests in a zone, of team when team is not -1.
    bool allFlagsInZones(int32_t team = -1);
    // The arrows to other carriers, or (when the player carries nothing) to
    // the flags loose or resting where looseOnly allows.
    void collectFlagArrows(Ship* player, bool playerCarries, bool looseOnly, array<ObjectiveArrow>& arrows);
    // While the player carries a flag: an arrow to each empty zone of its
    // team; true when it carries one.
    bool collectCarrierArrows(Ship* player, array<ObjectiveArrow>& arrows);

    array<safe_ptr<GoalZone>> mZones;
    array<safe_ptr<FlagItem>> mFlags;

private:
    void announcePickUp(ClientRef* record, GoalZone* stolenFrom);
    void announcePlacement(ClientRef* record);
};

class BustInGameType : public RetrieveGameType
{
public:
    BustInGameType();

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    // Pick-up of a flag in no zone.
    void shipTouchFlag(Ship* ship, FlagItem* flag) override;
    // Placement; the last flag of a round ends it.
    void shipTouchZone(Ship* ship, GoalZone* zone) override;
    void addBotFlagObjective(FlagItem* flag) override;
    void collectObjectiveArrows(GameObject* controlled, array<ObjectiveArrow>& arrows) override;
    // The objective arrows and the base overlay.
    void renderInterfaceOverlay(bool scoreboardKey) override;

private:
    // The team whose zones hold the most flags (the lowest on a tie), and
    // whether they hold all of them.
    void findRoundWinner(int32_t& winner, bool& completeInfiltration);
};

} // namespace orvane
