#pragma once
// MoveObject: the game object with physics. A circle that moves with its
// velocity, stops at walls and other moving objects, bounces off walls, trades
// momentum with other moving objects and pushes resting ones out of its way.
// Motion is continuous: each move sweeps the circle over the time step and
// resolves the first contact before the rest of the step, up to 8 contacts.
//
// Three move states: 0 actual (what the server simulates and replicates),
// 1 render (what the client draws; it glides toward the actual state after a
// correction), 2 last (the actual state before the latest move; derived
// classes fill it). Units: world units, seconds, radians.

#include "game/game_object.h"

namespace orvane
{

class MoveObject : public GameObject
{
public:
    enum MoveStateIndex : uint32_t
    {
        ActualState = 0,
        RenderState = 1,
        LastProcessState = 2,
        MoveStateCount = 3,
    };

    struct MoveState
    {
        vec2 pos;
        // The aim angle of the object's current move.
        float angle = 0;
        // World units per second.
        vec2 vel;
        // The direction the body points.
        float heading = 0;
    };

    // Contacts resolved in one move call.
    static constexpr uint32_t max_contacts = 8;
    // Pushes of other objects one top-level move may make, its pushes'
    // pushes included. A push lasts at most the mover's time left in its
    // move, so a crowd separates over several moves instead of in one
    // cascade.
    static constexpr uint32_t max_pushes_per_move = 16;
    // Restitution between moving objects.
    static constexpr float object_restitution = 0.9f;
    // 1 + the restitution 0.7 against walls.
    static constexpr float wall_reflection = 1.7f;
    // The render state closes in at up to this speed (or the actual speed
    // when higher), changing that speed by at most interpolation_accel / s.
    static constexpr float interpolation_speed = 900.0f;
    static constexpr float interpolation_accel = 1800.0f;

    // All three states at the position, at rest, angle and heading 0.
    explicit MoveObject(const vec2& position = vec2(), float radius = 1, float mass = 1);

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    bool getCollisionCircle(uint32_t state_index, vec2& center, float& radius) override;
    vec2 getRenderPos() override { return mMoveState[RenderState].pos; }
    vec2 getRenderVel() override { return mMoveState[RenderState].vel; }
    vec2 getActualPos() override { return mMoveState[ActualState].pos; }
    vec2 getActualVel() override { return mMoveState[ActualState].vel; }
    bool collide(GameObject* other) override { return true; }

    float getRadius() const { return mRadius; }
    float getMass() const { return mMass; }
    MoveState& getMoveState(uint32_t state_index) { return mMoveState[state_index]; }
    bool isInterpolating() const { return mInterpolating; }
    void setInterpolating(bool interpolating) { mInterpolating = interpolating; }

    // Moves state state_index by its velocity over seconds, resolving
    // contacts. displacing: this object is being pushed out of another's way.
    void move(float seconds, uint32_t state_index, bool displacing);
    // Pushes made by every move so far in this process, for tests and
    // figures.
    static uint64_t getPushCount();
    // The earliest contact within seconds: seconds is cut to its time and
    // contact set (for a polygon). Null when nothing is in the way.
    GameObject* findFirstCollision(uint32_t state_index, float& seconds, vec2& contact);
    void computeCollisionResponseMoveObject(uint32_t state_index, MoveObject* other);
    void computeCollisionResponseBarrier(uint32_t state_index, const vec2& contact);
    // The time other, moving with its own velocity, needs to stop overlapping
    // this object placed at target; 0 when it never does.
    float computeMinSeperationTime(uint32_t state_index, MoveObject* other, const vec2& target);

    // One tick of the render state toward the actual state; the tick's length
    // is the current move's time.
    void updateInterpolation();
    // The rectangle over the actual and the render position, grown by the
    // radius + 10, stored with setExtent.
    void updateExtent();

protected:
    float mRadius;
    float mMass;
    MoveState mMoveState[MoveStateCount];
    bool mInterpolating = false;

private:
    // One swept contact candidate against a polygon or another circle; true
    // when it becomes the new earliest contact.
    bool sweepAgainstPolygon(uint32_t state_index, GameObject* object, array<vec2>& polygon, vec2& sweep,
                             float& seconds, vec2& contact);
    bool sweepAgainstCircle(uint32_t state_index, GameObject* object, vec2& sweep, float& seconds);
    // Asks both objects' collide hooks (both always); true when both agree.
    bool bothCollide(GameObject* other);
    // A contact with another moving object during move; false stops the
    // move. remaining: the move's time from the start of this pass;
    // left_after_contact: what is left of it after the contact.
    bool respondToMoveObject(uint32_t state_index, MoveObject* other, float remaining, float left_after_contact,
                             bool displacing);
    void snapRenderState();
};

} // namespace orvane
