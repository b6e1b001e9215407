#pragma once
// GoalZone: a team's polygon on the map that ships fly through: the capture
// area of retrieve, bust-in, zone control and soccer. It never stops or
// deflects anything. On the server it hands every ship contact to the game
// type (shipTouchZone), which decides what the contact means; clients get
// every zone for the whole level and blink a zone for 2500 ms after its team
// changes.
//
// Replicated (class "GoalZone", indexed): the polygon (state 1, at most its
// first ten points) and the team (state 2).
//
// Lifetime: made by the level (server) or by replication (client), freed
// with the level's objects. It joins the game type's zone list once
// (GameTypeMember), even while its line is too short to give it a polygon.
// Main thread only.

#include "core/array.h"
#include "game/game_object.h"
#include "game/timer.h"
#include "modes/game_type_member.h"

#include <cstdint>

namespace orvane
{

class GoalZone : public GameObject, public GameTypeMember
{
public:
    enum GoalZoneState : uint32_t
    {
        ZoneBoundsState = 1,
        ZoneTeamState = 2,
    };

    // Points beyond these reach no client.
    static constexpr uint32_t max_replicated_points = 10;
    // After a team change: five half-second phases, flashing in the odd ones.
    static constexpr int32_t flash_phases = 5;
    static constexpr uint32_t flash_phase_ms = 500;

    using PolyBounds = max_sized_array<vec2, max_replicated_points>;

    GoalZone();

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    // Client: the polygon's extent; a later team change starts the blink.
    void on_replicant_update(replicant_connection* connection, bit_set mask) override;
    // Server: every client sees the zone. Both sides: joins the zone list.
    void onAddedToGame(Game* game) override;
    // Drawn beneath ships, items and shots.
    int32_t getRenderSortValue() override { return -1; }
    // The polygon in its team colour, its outline bright while flashing.
    void render() override;
    bool getCollisionPoly(array<vec2>& polygon) override;
    // The blink, on the client's tick of a replicated object.
    void idle(IdleCallPath path) override;
    // Never a collision; a ship's contact goes to the game type (server).
    bool collide(GameObject* other) override;
    // "team x1 y1 x2 y2 x3 y3 [...]" in grid units; see goal_zone.cpp.
    void processArguments(int32_t argc, const char** argv) override;

    // The polygon's bounding rectangle becomes the extent.
    void computeExtent();
    // The server gives the zone to team (-1..15); clients blink it.
    void setTeam(int32_t team);
    // In the flashing half of the blink.
    bool isFlashing() const { return (mFlashCount & 1) != 0; }
    // Still blinking after a team change.
    bool didRecentlyChangeTeam() const { return mFlashCount != 0; }
    const PolyBounds& getPolyBounds() const { return mPolyBounds; }

protected:
    void registerWith(GameType* gameType) override;

private:
    // False (logged) when a point from the server is not finite.
    bool acceptReplicatedPolygon();

    // Half-phases of the blink still to run.
    int32_t mFlashCount = 0;
    Timer mFlashTimer;
    // World units, wound as the game's convex polygons are.
    PolyBounds mPolyBounds;
};

} // namespace orvane
