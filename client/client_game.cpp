/*
 * Runs the client's side of a game one tick at a time, in a fixed order: read the socket, shorten
 * overlong ticks, ease the commander zoom, give every live object a move (the control object gets
 * the player's quantised move), tick effects, deformer, wall-band scroll and sound, then send
 * packets. The walls, the server connection and the message of the day sit behind thin wrappers.
 * The view code maps world points to an 800 by 600 canvas. It eases from the control object's
 * visible area toward a padded, canvas-shaped view of the whole world as the commander zoom grows.
 */
#include "client/client_game.h"

#include "client/fx_manager.h"
#include "game/client_screens.h"
#include "game/game_connection.h"
#include "game/game_net_interface.h"
#include "game/game_object.h"
#include "game/game_services.h"
#include "game/game_sound.h"
#include "game/main.h"
#include "game/ship.h"
#include "lumarc/surface_deformer.h"
#include "vantel/sfx/sfx_manager.h"

#include <cstring>

namespace orvane
{

namespace
{
// The canvas the view maps to, and the margins the heads-up display keeps
// free around the commander map.
constexpr float canvas_width = 800;
constexpr float canvas_height = 600;
constexpr float horizontal_margin = 15;
constexpr float vertical_margin = 15;
} // namespace

ClientGame::ClientGame(const address& bind_address, FXManager* effects, SurfaceDeformer* deformer)
    : Game(bind_address), mEffects(effects), mDeformer(deformer)
{
    initStars();
}

ClientGame::~ClientGame() = default;

// ---- The tick ------------------------------------------------------------------

void ClientGame::idle(uint32_t ms)
{
    // The game clock takes the full elapsed time before the clamp below, so only the move, zoom,
    // effects, deformer and scroll use the shortened tick.
    mCurrentTime += ms;
    mNetInterface->process_socket();
    checkConnectionToMaster(ms);
    // One move never claims more than Move::max_wire_time, however long the frame took.
    if(ms > Move::max_wire_time)
        ms = Move::max_wire_time;
    advanceCommanderZoom(ms);
    Move move = currentMove();
    move.time = ms;
    if(GameConnection* const connection = mConnectionToServer)
        runObjects(connection, move);
    processDeleteList(ms);
    const float seconds = float(ms) * 0.001f;
    if(mEffects)
        mEffects->tick(seconds);
    updateDeformer(seconds);
    scrollWallBand(seconds);
    if(SFXManager* const sound = SFXManager::get_current())
        sound->process();
    // Sends come last, after runObjects has queued this tick's move.
    mNetInterface->check_for_packet_sends();
}

Move ClientGame::currentMove() const
{
    ClientScreens* const screens = gameServices().screens;
    // Without screens the tick still runs, with a default Move.
    return screens ? screens->getCurrentMove() : Move();
}

void ClientGame::advanceCommanderZoom(uint32_t ms)
{
    // The delta moves by ms toward 0 outside the map and toward commander_zoom_ms inside it,
    // clamped at both ends; from 10 with ms 16 it goes to 0, not below.
    if(!mInCommanderMap && mCommanderZoomDelta > 0)
        mCommanderZoomDelta = mCommanderZoomDelta > ms ? mCommanderZoomDelta - ms : 0;
    else if(mInCommanderMap && mCommanderZoomDelta < commander_zoom_ms)
        mCommanderZoomDelta =
            mCommanderZoomDelta + ms < commander_zoom_ms ? mCommanderZoomDelta + ms : commander_zoom_ms;
}

// The queue gets the move as the screen made it; the control object runs it
// quantised, exactly as the server will.
void ClientGame::runObjects(GameConnection* connection, Move move)
{
    // The pending move is queued before prepare(), so only the copy the control object runs is
    // quantised.
    connection->addPendingMove(move);
    move.prepare();
    GameObject* const control = connection->getControlObject();
    for(uint32_t i = 0; i < mGameObjects.size(); i++)
    {
        GameObject* const object = mGameObjects[i];
        if(object->isDeleted())
            continue;
        if(object == control)
        {
            object->setCurrentMove(move);
            object->idle(ClientIdleControlMain);
            continue;
        }
        // Remote objects keep their own last move, stamped with this tick's time so they advance
        // by the same ms.
        Move own = object->getCurrentMove();
        own.time = move.time;
        object->setCurrentMove(own);
        object->idle(ClientIdleMainRemote);
    }
    // The sound listener follows the control object's rendered position and velocity.
    if(control)
        if(SFXManager* const sound = SFXManager::get_current())
            sound->setListenerParams(control->getRenderPos(), control->getRenderVel());
}

void ClientGame::updateDeformer(float seconds)
{
    vec2 position;
    vec2 extent;
    if(!mDeformer || !getRenderPosExtent(position, extent))
        return;
    mDeformer->setPosition(position);
    // The extent is a half-size (see worldToScreenPoint), so doubling gives the deformer the full
    // visible area.
    mDeformer->setExtent(extent * 2);
    mDeformer->update(seconds);
}

void ClientGame::scrollWallBand(float seconds)
{
    mOutlineScroll += seconds;
    float whole = 0;
    // mOutlineScroll wraps by whole units. From 0.9 with seconds 0.3 it reaches 1.2, then 0.2,
    // with whole 1, so change is -0.7 and tex.y keeps in step with the wrapped value.
    while(mOutlineScroll > 1)
    {
        mOutlineScroll -= 1;
        whole += 1;
    }
    const float change = seconds - whole;
    array<RenderVertex2CT>& band = mWalls.outline.verts;
    for(uint32_t i = 0; i < band.size(); i++)
        band[i].tex.y += change;
}

// ---- Walls ---------------------------------------------------------------------

void ClientGame::addWallOutline(const array<vec2>& points, float width)
{
    mWalls.add_barrier(points, width);
}

void ClientGame::constructWallMeshes()
{
    mWalls.construct_polytron_barriers();
}

void ClientGame::clearWallMeshes()
{
    mWalls.clear();
}

// ---- The session ---------------------------------------------------------------

GameConnection* ClientGame::getConnectionToServer()
{
    return mConnectionToServer;
}

void ClientGame::setConnectionToServer(GameConnection* connection)
{
    mConnectionToServer = connection;
}

void ClientGame::returnToMainMenu(const char* reason)
{
    endGame();
    if(ClientScreens* const screens = gameServices().screens)
        screens->showMainMenu(reason);
}

void ClientGame::setMOTD(const char* text)
{
    strncpy(mMOTD, text ? text : "", max_motd_length);
    // mMOTD must hold max_motd_length + 1 chars; the forced terminator covers text that fills the
    // copy. Null text becomes empty.
    mMOTD[max_motd_length] = 0;
    if(ClientScreens* const screens = gameServices().screens)
        screens->setMOTD(mMOTD);
}

bool ClientGame::isConnectedToServer() const
{
    const GameConnection* const connection = mConnectionToServer;
    return connection && connection->get_connection_state() == connection_established;
}

bool ClientGame::hasValidControlObject() const
{
    const GameConnection* const connection = mConnectionToServer;
    return connection && connection->getControlObject();
}

// ---- The view ------------------------------------------------------------------

void ClientGame::zoomCommanderMap()
{
    // The toggle and sound happen even with no connection; only the server request or release
    // needs one.
    mInCommanderMap = !mInCommanderMap;
    playGameSound(mInCommanderMap ? SFXUICommUp : SFXUICommDown, vec2(), vec2(), 1.0f);
    GameConnection* const connection = mConnectionToServer;
    if(!connection)
        return;
    if(mInCommanderMap)
        connection->call(&GameConnection::rpc_c2sRequestCommanderMap);
    else
        connection->call(&GameConnection::rpc_c2sReleaseCommanderMap);
}

vec2 ClientGame::computePlayerVisArea(GameObject* object) const
{
    const vec2 normal(normal_vis_width, normal_vis_height);
    const vec2 sensor(sensor_vis_width, sensor_vis_height);
    const Ship* const ship = dynamic_cast<Ship*>(object);
    if(!ship)
        return normal;
    // A non-ship always sees the normal area. When active, fraction 0.25 gives normal + 0.25 ×
    // (sensor − normal); when inactive, the same fraction measures the return from sensor toward
    // normal.
    const float fraction = ship->getSensorZoomFraction();
    if(ship->isSensorActive())
        return normal + (sensor - normal) * fraction;
    return sensor + (normal - sensor) * fraction;
}

bool ClientGame::getRenderPosExtent(vec2& position, vec2& extent) const
{
    const GameConnection* const connection = mConnectionToServer;
    GameObject* const control = connection ? connection->getControlObject() : nullptr;
    // On false, position and extent are left untouched.
    if(!control)
        return false;
    position = control->getRenderPos();
    extent = computePlayerVisArea(control);
    return true;
}

// The commander view widens the world's extent so that the heads-up margins
// stay free and its shape is the canvas's, then eases from the normal view
// to it with the zoom.
vec2 ClientGame::worldToScreenPoint(const vec2& point) const
{
    vec2 center;
    // These defaults stand when there is no control object. visible is a half-size: a point
    // visible.x right of center maps to 400 + 400 = 800, the canvas edge.
    vec2 visible(normal_vis_width, normal_vis_height);
    getRenderPosExtent(center, visible);
    const vec2 canvasCenter(canvas_width / 2, canvas_height / 2);
    if(mCommanderZoomDelta == 0)
        return (point - center) * vec2(canvasCenter.x / visible.x, canvasCenter.y / visible.y) + canvasCenter;
    // With any zoom, the view size is a full size and maps onto the full canvas width and height.
    vec2 viewCenter, viewSize;
    commanderView(center, visible, viewCenter, viewSize);
    return (point - viewCenter) * vec2(canvas_width / viewSize.x, canvas_height / viewSize.y) + canvasCenter;
}

void ClientGame::commanderView(const vec2& center, const vec2& visible, vec2& viewCenter, vec2& viewSize) const
{
    const float zoom = getCommanderZoomFraction();
    const vec2 normalSize = visible * 2;
    vec2 worldSize = mWorldExtent.getExtents();
    // An empty world (no object listed yet) keeps the normal view's size.
    if(worldSize.x <= 0 || worldSize.y <= 0)
        worldSize = normalSize;
    // Padding makes the world fill 770 of 800 units across (800 / 770 ≈ 1.039) and 570 of 600
    // down.
    worldSize.x *= canvas_width / (canvas_width - 2 * horizontal_margin);
    worldSize.y *= canvas_height / (canvas_height - 2 * vertical_margin);
    const float canvasAspect = canvas_width / canvas_height;
    const float worldAspect = worldSize.x / worldSize.y;
    // Only one axis grows, to match the 4:3 canvas. A padded world of 1000 by 1000 (aspect 1)
    // becomes 1333 by 1000.
    if(worldAspect > canvasAspect)
        worldSize.y *= worldAspect / canvasAspect;
    else
        worldSize.x *= canvasAspect / worldAspect;
    // Zoom 0 gives the normal view around the player; zoom 1 gives the whole world centred on its
    // extent.
    viewCenter = center + (mWorldExtent.getCenter() - center) * zoom;
    viewSize = normalSize + (worldSize - normalSize) * zoom;
}

} // namespace orvane
