#pragma once
// ForceField: the barrier a force-field projector raises from just in front
// of itself across to the opposite wall, a strip 5 units wide. While up it
// stops everything, shots of either team included, except ships of its own
// team: such a ship makes the server drop the field for 250 ms, after which
// it comes back up as soon as no ship or item lies on its line (checked
// every 10 ms). A client predicting its own ship lets it through without
// changing the field.
//
// Replicated (indexed class "ForceField"): the two ends and the team
// (state 1), up or down (state 2). Clients play the field-up or field-down
// sound when the field first arrives and whenever it changes.
//
// Lifetime: made and deleted by its projector on the server (each raising
// makes a new field), or freed with the level's objects. Main thread only.

#include "game/game_object.h"
#include "game/timer.h"

namespace orvane
{

class ForceFieldProjector;

class ForceField : public GameObject
{
public:
    enum ForceFieldState : uint32_t
    {
        ExtentState = 1,
        FieldUpState = 2,
    };

    // Half the field's width, and the margin of its extent.
    static constexpr float half_width = 2.5f;
    static constexpr float extent_margin = 5.0f;
    // How long an own-team ship keeps the field down, and how soon it tries
    // again while something lies on its line (ms).
    static constexpr uint32_t down_ms = 250;
    static constexpr uint32_t retry_ms = 10;

    ForceField(int32_t team = -1, const vec2& start = vec2(), const vec2& end = vec2());

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    void on_replicant_pre_update(replicant_connection* connection, bit_set mask) override;
    void on_replicant_update(replicant_connection* connection, bit_set mask) override;
    int32_t getRenderSortValue() override { return -1; }
    // Its frame in the team colour, dimmed while down.
    void render() override;
    bool getCollisionPoly(array<vec2>& polygon) override;
    // Raises the field again once its down time is over and its line clear.
    void idle(IdleCallPath path) override;
    // Solid while up, except to ships of its team, which drop it.
    bool collide(GameObject* other) override;

    void setProjector(ForceFieldProjector* projector);
    // Null once the projector is gone.
    ForceFieldProjector* getProjector() const;

    bool isFieldUp() const { return mFieldUp; }
    const vec2& getStart() const { return mStart; }
    const vec2& getEnd() const { return mEnd; }

private:
    void setExtentFromEnds();

    vec2 mStart;
    vec2 mEnd;
    Timer mDownTimer{0};
    bool mFieldUp = true;
    // Client: the values before the update being applied.
    bool mPrevFieldUp = true;
    vec2 mPrevStart;
    vec2 mPrevEnd;
    safe_ptr<ForceFieldProjector> mProjector;
};

} // namespace orvane
