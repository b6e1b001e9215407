#pragma once
// HuntersGameType: every player for themselves, collecting flags. Each ship
// carries a flag counter (HuntersFlagItem) from its spawn; a ship that dies
// spills count + 1 loose flags that others pick up, and a death with eight
// or more flags is a yard sale marked on every client's map. The nexus
// (HuntersNexusObject) opens now and then for a short while: a ship that
// touches it then hands in its n flags for n(n + 1)/2 points. Scores are
// personal, so the winner is always the best player; the match ends by its
// clock.
//
// Level line: "HuntersGameType [minutes [closedMinutes [openSeconds
// [scoreLimit]]]]".
// Replicated (class "HuntersGameType", indexed): the nexus timer and whether
// the nexus is open (state 2), for each client's countdown and arrow.
//
// Lifetime: per level; the nexus is held through a safe pointer. Main thread
// only.

#include "game/game_type.h"
#include "modes/objective_arrow.h"

namespace orvane
{

class HuntersFlagItem;
class HuntersNexusObject;

class HuntersGameType : public GameType
{
public:
    static constexpr uint32_t NexusState = 2;
    // ms.
    static constexpr uint32_t default_closed_ms = 60000;
    static constexpr uint32_t default_open_ms = 15000;
    // A death with this many flags is a yard sale; its marker shows this long
    // (ms).
    static constexpr uint32_t yard_sale_flags = 8;
    static constexpr uint32_t yard_sale_marker_ms = 5000;
    // Bots make for the open nexus with more flags than this.
    static constexpr uint32_t bot_hand_in_flags = 25;

    HuntersGameType();

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    // A nexus that arrived before this client copy joins it now.
    void onAddedToGame(Game* game) override;
    // The match, then the nexus cycle (on clients only the countdown).
    void idle(IdleCallPath path) override;
    void processArguments(int32_t argc, const char** argv) override;
    // The match's kill scoring, then a yard sale's marker and message.
    void controlObjectForClientKilled(GameConnection* client, GameObject* clientObject,
                                      GameObject* killerObject) override;
    // The match's spawn, then the chosen loadout and a flag counter at 0.
    bool spawnShip(GameConnection* connection) override;
    void registerGameTasks(Ship* botShip) override;
    void getAIGoalPoints(Ship* ship, array<vec2>& goals, array<vec2>& others) override;
    // Client: the announcer calls a change of the player's place.
    void highScoreChanged(int32_t oldPlace, int32_t newPlace) override;

    void addNexus(HuntersNexusObject* nexus);
    // Server: the ship hands in every flag its counter holds.
    void shipTouchNexus(Ship* ship, HuntersNexusObject* nexus);

    // ---- The overlay (client) ----------------------------------------------------------
    // The arrow to the nexus (green while open, dark red while closed), when
    // the level has one.
    void collectObjectiveArrows(array<ObjectiveArrow>& arrows);
    // The objective arrows and the base overlay.
    void renderInterfaceOverlay(bool scoreboardKey) override;
    // The time to the nexus's next change as "mm:ss".
    void formatNexusCountdown(char* text, uint32_t size) const;

    bool isNexusOpen() const { return mCanNexusCap; }
    const Timer& getNexusTimer() const { return mNexusTimer; }
    uint32_t getClosedPeriod() const { return mClosedPeriod; }
    uint32_t getOpenPeriod() const { return mOpenPeriod; }
    HuntersNexusObject* getNexus() const { return mNexus; }

protected:
    // Team scores never change here.
    bool winnerIsBestPlayer() override { return true; }

private:
    void switchNexus();
    // The marker at the counter and the message.
    void announceYardSale(Ship* ship, HuntersFlagItem* counter);

    uint32_t mClosedPeriod = default_closed_ms;
    uint32_t mOpenPeriod = default_open_ms;
    Timer mNexusTimer{default_closed_ms};
    safe_ptr<HuntersNexusObject> mNexus;
    bool mCanNexusCap = false;
};

} // namespace orvane
