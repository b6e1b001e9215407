#pragma once
// FXManager: the client's visual effects. A fixed pool of sparks (glowing
// points that slow to rest, may bounce off walls, may blend their colour and
// may drag a fading trail), a fixed pool of trails, a list of debris
// fragments (pieces of a broken outline that spin and drift apart) and a
// list of teleport-arrival effects. Game objects emit them through the
// effects door (game/game_effects.h); the client game advances them once per
// tick and its world view draws them. Nothing here is replicated or changes
// game state.
//
// Units: seconds (float) and world units unless marked ms.
//
// Every random number comes from the game's generator (gameServices().random,
// which must be set before anything is emitted), drawn in a fixed order per
// emitter, and all emission happens inside the journaled tick: a replay shows
// the same effects.
//
// Pools: sparks and trails live inline and are never allocated or freed; the
// live sparks are always the first getSparkCount() entries. A full spark
// pool overwrites from a replacement cursor that moves 100 slots per
// overwrite; an empty trail pool gives sparks no trail.
//
// Lifetime: one, a member of the application object, made and destroyed with
// it; running effects play out across levels and games. About 4 MB: never
// on the stack. Main thread only.

#include "core/array.h"
#include "core/color.h"
#include "core/ref_object.h"
#include "core/vector_math.h"
#include "game/game_effects.h"
#include "lumarc/render_vertex.h"

#include <cstdint>

namespace orvane
{

class canvas;
class GameObject;
class GlobalResources;
class random_generator;
class SurfaceDeformer;

class FXManager : public GameEffects
{
public:
    static constexpr uint32_t max_sparks = 7192;
    static constexpr uint32_t max_trails = 7492;
    // Where a full pool starts overwriting, and how far it moves each time.
    static constexpr uint32_t first_replacement_slot = max_sparks / 2;
    static constexpr uint32_t replacement_step = 100;
    // Sparks slower than this drag no trail.
    static constexpr float min_trail_speed = 75.0f;
    // A teleport-arrival effect lasts this long (ms).
    static constexpr int32_t teleport_effect_ms = 750;

    // A fading strip behind a spark: a ring of its recent positions drawn as
    // one quad from the newest to the oldest.
    struct Trail
    {
        static constexpr uint32_t ring_size = 32;
        struct Vertex
        {
            vec2 pos;
            bool first = false;
            bool second = false;
        };

        // Newest position first; the oldest beyond maxLength is dropped.
        void update(const vec2& position, bool first, bool second);
        // Counts the time down while the ring holds a point.
        void tick(float dt);
        void reset() { head = tail = 0; }
        // Empties the ring and turns the strip across the new direction
        // (1 unit each side).
        void setNewCrossVelVec(const vec2& velocity);
        uint32_t getTrailLength() const { return tail >= head ? tail - head : tail + ring_size - head; }
        // Exactly 6 vertices: two triangles from the newest point (the
        // colour at the fading alpha) to the oldest (alpha 0); collapsed onto
        // the newest point once that alpha reaches 0.
        void outputTriangles(RenderVertex2CT* out, float unused) const;

        Trail* next = nullptr;
        Trail* prev = nullptr;
        bool fadeTail = false;
        float invLength = 1;
        ColorI color = ColorI(255, 255, 255, 255);
        float timeLeft = 0;
        float halfLife = 0;
        // Half the strip's width, across the direction of travel.
        vec2 crossVec;
        // Ring indices 0..31; head is the newest point; empty when equal.
        uint32_t head = 0;
        uint32_t tail = 0;
        uint32_t maxLength = 0;
        Vertex points[ring_size];
    };

    struct Spark
    {
        vec2 pos;
        Color color = Color(1, 1, 1);
        float alpha = 1;
        // Copied from the tweaks; nothing reads it.
        float secondFactor = 1;
        float timeLeft = 0;
        // The spark fades out over its last fadeTime.
        float fadeTime = 0;
        vec2 vel;
        // Constant, against the velocity: the spark comes to rest.
        vec2 acc;
        Trail* trail = nullptr;
        bool collides = false;
        // The colour blends over the spark's last blendTime.
        float blendTime = 0;
        bool blends = false;
        Color blendStart = Color(0, 0, 0);
        Color blendEnd = Color(0, 0, 0);
        bool small = false;
        // Where the spark will be and how it will move right after its next
        // wall hit, and when (timeToNextBounce >= timeLeft: never).
        vec2 nextBouncePos;
        vec2 nextBounceVel;
        vec2 nextBounceAcc;
        float timeToNextBounce = 0;
        // What the next wall test skips: the emitter, then the wall last hit.
        safe_ptr<GameObject> ignore;
    };

    // One fragment: the polyline p0, p1, p2 turning about a pivot on its
    // first segment.
    struct Debris
    {
        float timeLeft = 0;
        float spin = 0; // degrees per second
        float split = 0;
        float rest = 0;
        float secondLength = 0;
        Color color = Color(1, 1, 1);
        vec2 pivot;
        vec2 vel;
        vec2 p0;
        vec2 p1;
        vec2 p2;
        vec2 firstDirection;
        vec2 secondDirection;
        vec2 acc;
    };

    struct TeleporterEffect
    {
        vec2 pos;
        int32_t age = 0; // ms
        uint32_t kind = 0;
        TeleporterEffect* next = nullptr;
    };

    FXManager();
    ~FXManager() override;
    FXManager(const FXManager&) = delete;
    FXManager& operator=(const FXManager&) = delete;

    // The screen's surface deformer, which the explosions and the own ship's
    // teleport ripple; null (the start) shows no screen effect.
    void setSurfaceDeformer(SurfaceDeformer* deformer) { mDeformer = deformer; }

    // Sparks, then teleport effects, then debris.
    void tick(float dt);
    // In the world transform: pass 0 the teleport effects, 1 the sparks, 2 the
    // debris; any other pass nothing. Textures from art.
    void render(canvas& C, const GlobalResources& art, uint32_t pass);
    // Pass 1 draws every trail; other passes nothing.
    void renderTrails(canvas& C, const GlobalResources& art, uint32_t pass);

    // ---- The effects door ----
    void emitSpark(const vec2& position, const vec2& velocity, float speed, const Color& color,
                   const SparkTweaks& tweaks, float lifetime, GameObject* ignore) override;
    void emitExplosion(const vec2& position, float size, const Color* colors, uint32_t count) override;
    void emitExplosion(GameObject* source, const vec2& position, const vec2& normal, float size, const Color* colors,
                       uint32_t count) override;
    void emitImplosion(const vec2& position, float size, const Color* colors, uint32_t count) override;
    void emitImplosion(GameObject* source, const vec2& position, const vec2& normal, float size,
                       const Color* colors, uint32_t count);
    void emitBurst(const vec2& center, const vec2& halfSize, const Color& first, const Color& second) override;
    void emitBurstImplosion(const vec2& center, const vec2& halfSize, const Color& first,
                            const Color& second) override;
    // colors must hold at least four entries (the bands'); count is not used.
    void emitRippleExplosion(const vec2& position, float size, const Color* colors, uint32_t count,
                             bool circular) override;
    void createDebris(const Color& color, const vec2* points, uint32_t count, float lifeScale, float speedScale,
                      bool outward, const vec2& outwardDirection) override;
    void emitTeleportInEffect(const vec2& position, uint32_t kind) override;
    void addScreenTeleport() override;

    // ---- Trails ----
    // A trail from the free pool, or null when it is empty.
    Trail* getNewTrail(const ColorI& color, float lifetime, uint32_t length, const vec2& direction);
    Trail* allocTrail();
    void freeTrail(Trail* trail);

    // Plans the spark's next wall bounce with one line-of-sight query on the
    // client game's grid.
    void computeFirstCollision(Spark* spark);

    // How strongly a teleport effect of age ms shows: fully for the first
    // half of its life, then fading to nothing.
    static float teleportEffectFade(int32_t age);

    // ---- Read access ----
    uint32_t getSparkCount() const { return mSparkCount; }
    const Spark& getSpark(uint32_t index) const { return mSparks[index]; }
    uint32_t getReplacementCursor() const { return mReplacementCursor; }
    uint32_t getActiveTrailCount() const { return mActiveTrailCount; }
    const Trail* getActiveTrails() const { return mActiveTrails; }
    const array<Debris*>& getDebris() const { return mDebris; }
    const TeleporterEffect* getTeleporterEffects() const { return mTeleporterEffects; }

private:
    // The game's generator, which must be set.
    static random_generator& random();

    void initTrails();
    void tickSparks(float dt);
    bool tickSpark(Spark& spark, float dt);
    void bounce(Spark& spark);
    void tickTeleporters(float dt);
    void tickDebris(float dt);
    void emitPointExplosion(GameObject* source, const vec2& position, const vec2& normal, float size,
                            const Color* colors, uint32_t count, bool implosion);
    void emitEllipse(const vec2& center, const vec2& halfSize, const Color& first, const Color& second,
                     bool implosion);
    uint32_t takeSparkSlot();

    void renderTeleporterEffects();
    void renderSparks(canvas& C, const GlobalResources& art);
    void renderDebris(canvas& C);

    uint32_t mSparkCount = 0;
    uint32_t mReplacementCursor = first_replacement_slot;
    Spark mSparks[max_sparks];
    // Owned, newest first.
    TeleporterEffect* mTeleporterEffects = nullptr;
    Trail mTrails[max_trails];
    // Doubly linked, newest first.
    Trail* mActiveTrails = nullptr;
    uint32_t mActiveTrailCount = 0;
    // Singly linked through next.
    Trail* mFreeTrails = nullptr;
    // Owned.
    array<Debris*> mDebris;
    SurfaceDeformer* mDeformer = nullptr;
    // Drawing scratch, sized once for the full pools.
    array<RenderVertex2CT> mSparkVertices;
    array<RenderVertex2CT> mTrailVertices;
};

} // namespace orvane
