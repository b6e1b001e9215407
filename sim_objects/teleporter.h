#pragma once
// Teleporter: a pad that moves ships to its destination. When a ship's centre
// comes within 50 units of a ready pad, every ship near the pad (its drawn
// centre within 75 units plus its radius) is moved by the offset from the
// pad to the destination, keeping its velocity, and the pad rests for
// 1500 ms. Ships fly over the pad: it stops nothing.
//
// Level line: "Teleporter x y destX destY", exactly four words, grid units.
//
// Replicated (indexed class "Teleporter"): the pad and the destination
// (state 1); state 2 carries nothing, and its update tells clients a
// teleport happened, so they show the arrival effect and play the teleport
// sounds. Every client always holds every teleporter.
//
// Lifetime: per level. Main thread only.

#include "game/game_object.h"

namespace orvane
{

class Teleporter : public GameObject
{
public:
    enum TeleporterState : uint32_t
    {
        PlacesState = 1,
        TeleportedState = 2,
    };

    // A ship's centre this near the pad triggers it.
    static constexpr float trigger_radius = 50.0f;
    // Ships this near (plus their radius) go with it; also the pad's extent
    // and collision circle.
    static constexpr float pad_radius = 75.0f;
    static constexpr uint32_t rest_ms = 1500;

    Teleporter(const vec2& pos = vec2(), const vec2& dest = vec2());

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    void on_replicant_pre_update(replicant_connection* connection, bit_set mask) override;
    void on_replicant_update(replicant_connection* connection, bit_set mask) override;
    // The server lets every client see the pad.
    void onAddedToGame(Game* game) override;
    // The swirl, collapsing after a teleport and growing back over the rest.
    void render() override;
    bool getCollisionCircle(uint32_t state_index, vec2& center, float& radius) override;
    // Counts the rest down on every path; triggers on the server tick.
    void idle(IdleCallPath path) override;
    void processArguments(int32_t argc, const char** argv) override;

    const vec2& getPos() const { return pos; }
    const vec2& getDest() const { return dest; }
    // ms the pad still rests.
    uint32_t getRest() const { return mRest; }
    // ms the pad has been stepped; drives the drawing.
    uint32_t getAnimationClock() const { return mAnimationClock; }

private:
    void setPadExtent();
    // Moves every ship near the pad when one has come onto it.
    void teleportShips();

    vec2 pos;
    vec2 dest;
    uint32_t mRest = 0;
    uint32_t mAnimationClock = 0;
    // Client: the places before the update being applied.
    vec2 mPrevPos;
    vec2 mPrevDest;
};

} // namespace orvane
