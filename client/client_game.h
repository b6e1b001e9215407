#pragma once
// ClientGame: the playing side of the game. It holds the connection to the
// server, turns the in-game screen's input into a Move every tick, runs the
// controlled ship at once with that move while queuing it for the server
// (prediction), steps the other replicated objects between server updates,
// keeps the sound listener on the ship, advances the effects and the screen
// deformer, and keeps the view: the commander-map zoom and the mapping of
// world points to the 800 x 600 canvas.
//
// It draws the world each frame (client_world_view.cpp): the normal view
// around the ship with its star field, glowing grid, line-of-sight shadows,
// objects, effects and walls, put on the screen through the surface
// deformer, and the commander map. It holds the level's drawn walls, built
// once the level's first messages are complete.
//
// It is also the player's session as the sessions and the master-server
// client reach it (ClientSession): the connection, the way back to the main
// menu and the master's message of the day.
//
// Lifetime: one per process, from start-up to shut-down (never on a
// dedicated server); ending a game does not destroy it, only its connection
// comes and goes. The effects engine and the deformer it drives belong to
// the application and outlive it. Main thread only.

#include "core/rect.h"
#include "core/ref_object.h"
#include "core/vector_math.h"
#include "game/client_session.h"
#include "game/game.h"
#include "game/move.h"
#include "lumarc/level_walls.h"
#include "lumarc/render_vertex.h"
#include "lumarc/shadow_volume.h"

#include <cstdint>

namespace orvane
{

class FXManager;
class GameConnection;
class GameObject;
class GlobalResources;
class SurfaceDeformer;
class TextureObject;
class canvas;
class shadow_volume;

class ClientGame : public Game, public ClientSession
{
public:
    // The zoom timer runs 0 (normal view) .. commander_zoom_ms (full map).
    static constexpr uint32_t commander_zoom_ms = 350;
    // Half the world area a ship sees, normally and with the sensor on.
    static constexpr float normal_vis_width = 600;
    static constexpr float normal_vis_height = 450;
    static constexpr float sensor_vis_width = 1060;
    static constexpr float sensor_vis_height = 795;
    // The longest message of the day kept, in characters.
    static constexpr uint32_t max_motd_length = 255;

    // A client game bound to bind_address. effects (advanced every tick) and
    // deformer (moved with the view) may be null: none here.
    ClientGame(const address& bind_address, FXManager* effects, SurfaceDeformer* deformer);
    ~ClientGame() override;

    bool isServer() override { return false; }
    // The tick: the clock and the master-server countdown take ms whole,
    // everything else at most 127 ms (the longest move).
    void idle(uint32_t ms) override;

    // ---- The player's session ----
    GameConnection* getConnectionToServer() override;
    // A connection held before is forgotten (endGame ends it first).
    void setConnectionToServer(GameConnection* connection) override;
    // Ends the game and shows the main menu with reason.
    void returnToMainMenu(const char* reason) override;
    // Keeps the first max_motd_length characters.
    void setMOTD(const char* text) override;
    const char* getMOTD() const { return mMOTD; }

    // A connection exists and is established.
    bool isConnectedToServer() const;
    // A connection exists and controls an object.
    bool hasValidControlObject() const;

    // ---- The view ----
    // Turns the commander map on or off (the zoom follows over the next
    // ticks), plays its sound and tells the server.
    void zoomCommanderMap();
    bool isInCommanderMap() const { return mInCommanderMap; }
    // 0 in the normal view up to 1 with the map fully open.
    float getCommanderZoomFraction() const override { return float(mCommanderZoomDelta) / float(commander_zoom_ms); }
    // Half the width and height of the world area seen around object: a
    // ship's follows its sensor; anything else sees the normal area.
    vec2 computePlayerVisArea(GameObject* object) const;
    // The control object's drawn position and visible half-size; false
    // without a connection or a control object.
    bool getRenderPosExtent(vec2& position, vec2& extent) const;
    // The canvas point of a world point in the current view (the world
    // origin at the centre without a control object).
    vec2 worldToScreenPoint(const vec2& point) const override;

    // ---- Walls ----
    // The outlines the server sent go to the drawn walls; the mesh is built
    // once the level's first messages are complete and forgotten when the
    // server clears the walls.
    void addWallOutline(const array<vec2>& points, float width) override;
    void constructWallMeshes() override;
    void clearWallMeshes() override;
    const level_walls& getWalls() const { return mWalls; }
    // The glow band's texture scroll, in (0, 1].
    float getOutlineScroll() const { return mOutlineScroll; }

    // ---- Drawing (client_world_view.cpp, client_stars.cpp) ----
    static constexpr uint32_t star_layer_count = 5;
    static constexpr uint32_t star_vertices_per_star = 6;
    // World units per star tile.
    static constexpr float star_tile_size = 2480.8499f;
    // The ship's energy that the bar's yellow mark stands for (modules lock
    // below it).
    static constexpr int32_t energy_mark = 15000;

    // Draws the world through the UI globals' canvas with the shared art of
    // gameServices() (without it untextured and without effects): nothing
    // without a control object; the commander view while its zoom is above 0, else the
    // normal view.
    void render();
    void renderNormal();
    void renderCommander();
    // The star field's five layers, tiled over extent around centre.
    void drawStars(const vec2& centre, const vec2& extent);
    // The view's border and the edges of every wall in rect, relative to
    // viewer.
    void buildShadowVolume(shadow_volume& volume, const vec2& viewer, const Rect& rect);
    // Smaller sort values are drawn first.
    static bool renderSortCompare(GameObject* a, GameObject* b);

    uint32_t getStarLayerCount(uint32_t layer) const { return mStarLayerCount[layer]; }
    uint32_t getStarLayerStart(uint32_t layer) const { return mStarLayerStart[layer]; }
    float getStarLayerDepth(uint32_t layer) const { return mStarLayerDepth[layer]; }
    const array<RenderVertex3CT>& getStarVertices() const { return mStarVertices; }
    float getTeleporterGlowLevel() const { return mTeleporterGlowLevel; }

protected:
    // The move of this tick: the in-game screen's, or the neutral move
    // without screens.
    Move currentMove() const;
    void advanceCommanderZoom(uint32_t ms);
    // Queues the move, runs the control object with it and every other live
    // object with its own last move, and puts the listener on the control
    // object.
    void runObjects(GameConnection* connection, Move move);
    void updateDeformer(float seconds);
    // Moves the glow band's texture along the walls by one texture length
    // per second.
    void scrollWallBand(float seconds);

    // The commander view's centre and size in world units at the current
    // zoom; the world-to-canvas mapping and the map's drawing share it.
    void commanderView(const vec2& center, const vec2& visible, vec2& viewCenter, vec2& viewSize) const;
    void initStars();
    // The teleporter glow's next level, 50..200, reversing at either end.
    float stepTeleporterGlow();
    // The glows of objects in and near view, each as a quad whose second
    // texture coordinates are its world corners over gridSize.
    void drawGlows(canvas& C, const Rect& view, float gridSize);
    // Clears the scene's target, the scene surface or the window's viewport
    // (scissored to it), to the scene's blue and the far depth.
    void beginScene(canvas& C, bool throughSurface, float viewportWidth, float viewportHeight);
    // Draws the scene surface onto the viewport through the deformer.
    void showSceneThroughDeformer(canvas& C, float x, float y, float width, float height);
    // The background grid, lit by the glows of ships, shots and teleporters:
    // the glows gathered in the glow surface before the scene, and the grid
    // lines lit by them added to the scene; or, without a glow surface, both
    // straight into the scene.
    void gatherGlows(canvas& C, const Rect& view);
    static void addGridLines(canvas& C, const Rect& view, const TextureObject& lines, const TextureObject& glows);
    void drawGridStraight(canvas& C, const Rect& view);
    static void combine(int32_t operation, int32_t first, int32_t firstOperand, int32_t second);
    void renderEnergyBar(canvas& C, GameObject* control);
    void renderObjects(const array<GameObject*>& objects, uint32_t layer);

    // The extent of all world objects, refreshed by every commander-map
    // frame.
    Rect mWorldExtent;
    safe_ptr<GameConnection> mConnectionToServer;
    bool mInCommanderMap = false;
    // 0..commander_zoom_ms.
    uint32_t mCommanderZoomDelta = 0;
    FXManager* mEffects;
    SurfaceDeformer* mDeformer;
    char mMOTD[max_motd_length + 1] = {};

    // Pulses between 50 and 200 by 30 x the rate per teleporter glow drawn.
    float mTeleporterGlowLevel = 200;
    float mTeleporterGlowRate = -0.055f;
    // Six vertices per star, layer 4 first, then 3, 2, 1 and 0.
    array<RenderVertex3CT> mStarVertices;
    uint32_t mStarVertexCount = 0;
    uint32_t mStarLayerStart[star_layer_count] = {};
    uint32_t mStarLayerCount[star_layer_count] = {};
    float mStarLayerDepth[star_layer_count] = {};

    level_walls mWalls;
    float mOutlineScroll = 0;

    // Per frame, refilled by each frame's drawing and kept for their
    // storage: the objects in view, those whose glows reach it, the walls
    // near the view with the outline of one, and the shadow volume.
    array<GameObject*> mRenderObjects;
    array<GameObject*> mGlowObjects;
    array<GameObject*> mShadowWalls;
    array<vec2> mShadowPolygon;
    shadow_volume mShadowVolume;
};

} // namespace orvane
