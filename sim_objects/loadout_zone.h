#pragma once
// LoadoutZone: a team's polygon where a ship of that team is fitted with the
// loadout its player asked for (the game type applies it) at every contact
// the collision code reports. It blocks nothing, and only the server acts.
//
// Level line: "LoadoutZone team x1 y1 x2 y2 x3 y3 ...", read as every zone's
// line is (readZoneLine, sim_objects/zone_polygon.h). A line it refuses is
// logged and leaves a zone of team 0 without a polygon, which nothing
// touches.
//
// Replicated (indexed class "LoadoutZone"): team and polygon (state 1); the
// server keeps every corner, clients get the first ten. Every client always
// holds every loadout zone.
//
// Lifetime: per level. Main thread only.

#include "core/array.h"
#include "game/game_object.h"

namespace orvane
{

class LoadoutZone : public GameObject
{
public:
    enum LoadoutZoneState : uint32_t
    {
        ZoneState = 1,
    };

    // Corners a client receives.
    static constexpr uint32_t max_sent_corners = 10;

    LoadoutZone();

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    void on_replicant_pre_update(replicant_connection* connection, bit_set mask) override;
    void on_replicant_update(replicant_connection* connection, bit_set mask) override;
    // The server lets every client see the zone.
    void onAddedToGame(Game* game) override;
    // The zone in its team colour with its label.
    void render() override;
    int32_t getRenderSortValue() override { return -1; }
    bool getCollisionPoly(array<vec2>& polygon) override;
    // Fits an own-team ship with its loadout (server); never solid.
    bool collide(GameObject* other) override;
    void processArguments(int32_t argc, const char** argv) override;

    const array<vec2>& getPolygon() const { return mPolyBounds; }

private:
    void setExtentFromPolygon();

    max_sized_array<vec2, max_sent_corners> mPolyBounds;
    // Client: the polygon before the update being applied.
    array<vec2> mPrevPolyBounds;
};

} // namespace orvane
