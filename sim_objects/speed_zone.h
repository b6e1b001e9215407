#pragma once
// SpeedZone: a launch pad. Any ship that runs into its triangle (50 wide at
// its base, pointing 65 units along its direction) leaves at 2800 units per
// second along that direction, on the server and in a client's prediction
// of its own ship alike. Nothing bounces off it, and it moves nothing else.
//
// Level line: "SpeedZone x1 y1 x2 y2" (grid units; further words ignored):
// the base at the first point, the direction toward the second (coincident
// points give (1, 0)); the second point does not change the size.
//
// Replicated (indexed class "SpeedZone"): base and direction (state 1).
// Every client always holds every speed zone.
//
// Lifetime: per level. Main thread only.

#include "game/game_object.h"

namespace orvane
{

class SpeedZone : public GameObject
{
public:
    enum SpeedZoneState : uint32_t
    {
        PlaceState = 1,
    };

    static constexpr float launch_speed = 2800.0f;
    // The triangle: half its base, and its length along the direction.
    static constexpr float half_base = 25.0f;
    static constexpr float length = 65.0f;

    SpeedZone();

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    void on_replicant_pre_update(replicant_connection* connection, bit_set mask) override;
    void on_replicant_update(replicant_connection* connection, bit_set mask) override;
    // The server lets every client see the zone.
    void onAddedToGame(Game* game) override;
    // The arrow model pointing along the direction.
    void render() override;
    int32_t getRenderSortValue() override { return -1; }
    bool getCollisionPoly(array<vec2>& polygon) override;
    // Launches a ship; never solid.
    bool collide(GameObject* other) override;
    void processArguments(int32_t argc, const char** argv) override;

    // The drawn angle follows the direction; the extent covers the triangle.
    void computeExtent();

    const vec2& getCenter() const { return mCenter; }
    const vec2& getDirection() const { return mDirection; }
    // Degrees 0..359 of the direction (y pointing down the screen).
    int32_t getAngle() const { return mAngle; }

private:
    vec2 mCenter;
    // Unit vector.
    vec2 mDirection;
    int32_t mAngle = 0;
    // Client: the values before the update being applied.
    vec2 mPrevCenter;
    vec2 mPrevDirection;
};

} // namespace orvane
