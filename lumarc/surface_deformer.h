#pragma once
// SurfaceDeformer: puts the scene texture on the screen through a grid of
// textured triangles whose texture coordinates and depths short-lived
// effects displace: a depth ripple when the player's ship teleports, radial
// pushes at explosions. With no effect the grid shows every texel in its
// own place.
//
// Grid space: x from 0 (left) to 1 (right), y from 0 (top) to 1 down the
// rows; a vertex at grid place (x, y) has position (x, y, 0) and, with no
// effect, texture coordinate (x * texScale.x, (1 - y) * texScale.y), since
// the texture's rows run upwards. texScale is (1, 1) for a power-of-two
// screen (a 2-D texture) and the size in pixels otherwise (a rectangle
// texture). The caller binds the scene texture and scales the canvas to the
// 800 x 600 canvas before render.
//
// Every update recomputes all vertices from their grid places, so nothing
// accumulates. While no effect has displaced the grid it is flat and shows
// the scene exactly as one quad would, and render draws just that quad; a
// displaced grid is drawn in bands of rows, each a small draw (a software
// renderer's cost per draw jumps past some tens of thousands of indices). Lifetime: one, held by the interface's globals for the run;
// the grid exists from the first updateScreenExtent on. Main thread only.

#include "core/array.h"
#include "core/vector_math.h"
#include "lumarc/render_vertex.h"

#include <cstdint>

namespace orvane
{

class canvas;

class SurfaceDeformer
{
public:
    enum EffectMode : uint32_t
    {
        RippleDepth = 0,   // a travelling sine wave added to the depth
        PushTexCoord = 1,  // texture coordinates pulled toward the centre
    };
    enum EffectFlags : uint32_t
    {
        EffectActive = 0x01,
        EffectScreenSpace = 0x02,       // center and radius given in grid space
        EffectDistanceFalloff = 0x04,   // strength falls to 0 at the radius
        EffectTimeFalloff = 0x08,       // strength falls to 0 over the duration
        EffectAmplitudeFades = 0x10,    // amplitude falls from startAmplitude to 0
    };

    struct Effect
    {
        vec2 worldPos;         // world position (world-space effects)
        vec2 center;           // grid space; computed each update for world-space effects
        uint32_t mode = RippleDepth;
        uint32_t flags = 0;
        float elapsed = 0;     // seconds since the effect began
        float duration = 0;    // seconds the effect lives
        float amplitude = 0;   // current strength
        float startAmplitude = 0;
        float frequency = 0;   // ripple spatial frequency, radians per grid unit
        float worldRadius = 0; // world units (world-space effects)
        float radius = 0;      // grid-x units; 0 reaches every vertex
    };

    SurfaceDeformer() = default;
    SurfaceDeformer(const SurfaceDeformer&) = delete;
    SurfaceDeformer& operator=(const SurfaceDeformer&) = delete;

    // The letterboxed viewport's size in pixels, before each frame. When it
    // changed: texScale for that size and a grid of one column per 10
    // pixels, rows in proportion (at least 2 of each).
    void updateScreenExtent(unsigned int width, unsigned int height);
    // A grid of columns x rows vertices; values below 2 are raised to 2.
    void init(int columns, int rows);
    void buildMesh();

    // The world rectangle the scene shows: its centre and its size.
    void setPosition(const vec2& position) { viewPosition = position; }
    void setExtent(const vec2& extent) { viewExtent = extent; }

    // Places the world-space effects, recomputes every vertex from its grid
    // place with all active effects added in list order, then ages the
    // effects by seconds and removes the expired ones (order not kept).
    void update(float seconds);

    // The grid through C's vertex arrays: its two corner triangles while it
    // is flat, else its cells as indexed triangles in bands of rows.
    void render(canvas& C);
    // Whether every vertex is in its grid place (no effect was applied by
    // the last update): the grid then shows the scene texel for texel.
    bool isFlat() const { return flat; }

    // A push at a world position: amplitude 1.5 for 0.5 s.
    void addBurstExplosion(const vec2& pos, float radius);
    // A push at a world position: amplitude 0.25 for 1 s.
    void addShipExplosion(const vec2& pos, float radius);
    // A whole-screen depth ripple, amplitude fading from 150 to 0 over 1 s.
    void addScreenTeleport();

    uint32_t getGridWidth() const { return gridWidth; }
    uint32_t getGridHeight() const { return gridHeight; }
    const vec2& getTexScale() const { return texScale; }
    const array<RenderVertex3T>& getVertices() const { return vertices; }
    const array<uint32_t>& getIndices() const { return indices; }
    // Indices per draw of a displaced grid: whole rows of cells, at least
    // one row.
    uint32_t getBandIndexCount() const { return bandIndexCount; }
    const array<Effect>& getEffects() const { return effects; }

private:
    void addEffect(const Effect& effect);
    // A push of the texture coordinates round a world position, fading with
    // distance and over duration seconds.
    void addWorldPush(const vec2& pos, float radius, float amplitude, float duration);
    void placeEffects();
    void resetVertex(RenderVertex3T& vertex, float x, float y) const;
    void applyEffect(const Effect& effect, RenderVertex3T& vertex, float x, float y) const;
    void ageEffects(float seconds);
    void buildCorners();

    array<Effect> effects;
    uint32_t gridWidth = 16;
    uint32_t gridHeight = 16;
    array<RenderVertex3T> vertices; // gridWidth x gridHeight, row by row
    array<uint32_t> indices;        // 6 per grid cell
    RenderVertex3T corners[4];      // the flat grid's corners: top left, top right, bottom left, bottom right
    uint32_t bandIndexCount = 0;
    bool flat = true;               // no effect displaced a vertex in the last update
    vec2 viewPosition = vec2(0, 0);
    vec2 viewExtent = vec2(1, 1);
    uint32_t screenWidth = 0;
    uint32_t screenHeight = 0;
    vec2 texScale = vec2(1, 1);
};

} // namespace orvane
