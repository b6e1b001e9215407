#pragma once
// ClientGame: the playing side of the game. It holds the connection to the
// server, turns the in-game screen's input into a Move every tick, runs the
// controlled ship at once with that move while queuing it for the server
// (prediction), steps the other replicated objects between server updates,
// keeps the sound listener on the ship, advances the effects and the screen
// deformer, and keeps the view: the commander-map zoom and the mapping of
// world points to the 800 x 600 canvas.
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

#include <cstdint>

namespace orvane
{

class FXManager;
class GameConnection;
class GameObject;
class SurfaceDeformer;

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
    // Holding a connection already is a programming error.
    void setConnectionToServer(GameConnection* connection) override;
    // Ends the game and shows the main menu.
    void returnToMainMenu() override;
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
    float getCommanderZoomFraction() const { return float(mCommanderZoomDelta) / float(commander_zoom_ms); }
    // Half the width and height of the world area seen around object: a
    // ship's follows its sensor; anything else sees the normal area.
    vec2 computePlayerVisArea(GameObject* object) const;
    // The control object's drawn position and visible half-size; false
    // without a connection or a control object.
    bool getRenderPosExtent(vec2& position, vec2& extent) const;
    // The canvas point of a world point in the current view (the world
    // origin at the centre without a control object).
    vec2 worldToScreenPoint(const vec2& point) const;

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
};

} // namespace orvane
