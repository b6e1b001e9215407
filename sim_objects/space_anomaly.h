#pragma once
// SpaceAnomaly: a large picture that slowly turns in the background, behind
// the arena; pure decoration. Types 1 and 3 turn at 10 degrees per second in
// opposite senses, types 0 and 2 stand still.
//
// Level line: "SpaceAnomaly type x y", exactly three words; the type is the
// number AND 3, the place in grid units.
//
// Replicated (indexed class "SpaceAnomaly"): type and centre (state 1).
// Every client always holds every anomaly. Drawing is not part of this class
// yet: it keeps what a drawing needs (orientation, size, depth).
//
// Lifetime: per level. Main thread only.

#include "core/ranged_values.h"
#include "game/game_object.h"

namespace orvane
{

class SpaceAnomaly : public GameObject
{
public:
    enum SpaceAnomalyState : uint32_t
    {
        PlaceState = 1,
    };

    static constexpr uint32_t type_count = 4;
    static constexpr float depth_default = -500.0f;
    // The drawn square's corners lie this far from its centre.
    static constexpr float size_default = 170.0f;
    // Degrees per second of the turning types.
    static constexpr float turn_rate = 10.0f;

    SpaceAnomaly();

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    void on_replicant_pre_update(replicant_connection* connection, bit_set mask) override;
    void on_replicant_update(replicant_connection* connection, bit_set mask) override;
    // The server lets every client see the anomaly.
    void onAddedToGame(Game* game) override;
    // Layer 0 only: the turned picture, half transparent, far behind.
    using GameObject::render;
    void render(uint32_t layer) override;
    // Before walls and zones.
    int32_t getRenderSortValue() override { return -2; }
    // Turns the picture on the client.
    void idle(IdleCallPath path) override;
    void processArguments(int32_t argc, const char** argv) override;

    uint32_t getType() const { return mType; }
    const vec2& getCenterPoint() const { return mCenterPoint; }
    // Degrees per second.
    float getSpin() const { return mSpin; }
    // Unit vector of the picture's first corner.
    const vec2& getOrientation() const { return mOrientation; }
    float getSize() const { return mSize; }
    float getDepth() const { return mDepth; }

private:
    // The client's drawing values of the type.
    void initClientData();
    void setExtentAroundCenter();

    enumeration<type_count> mType;
    float mDepth = depth_default;
    float mSpin = 1;
    float mSize = size_default;
    vec2 mOrientation = vec2(1, 0);
    vec2 mCenterPoint;
    // Client: the centre before the update being applied.
    vec2 mPrevCenterPoint;
};

} // namespace orvane
