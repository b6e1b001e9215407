#include "modes/goal_zone.h"

#include "game/net_field.h"

#include "core/log.h"
#include "core/log_budget.h"
#include "core/type_database.h"
#include "game/game.h"
#include "game/game_type.h"
#include "game/ship.h"
#include "modes/level_object_checks.h"
#include "sim_objects/level_words.h"

#include <cmath>
#include <cstdlib>

namespace orvane
{

namespace
{

// The level line's fewest words: a team and three points.
constexpr int32_t min_zone_words = 7;

// Twice the polygon's signed area, positive in the game's winding
// (clockwise on screen, y down).
double doubleSignedArea(const array<vec2>& points)
{
    double sum = 0;
    for(uint32_t i = 0; i < points.size(); i++)
    {
        const vec2& p = points[i];
        const vec2& q = points[(i + 1) % points.size()];
        sum += double(p.x) * q.y - double(q.x) * p.y;
    }
    return sum;
}

// Every corner turns the same way (straight corners allowed).
bool isConvex(const array<vec2>& points)
{
    bool left = false;
    bool right = false;
    for(uint32_t i = 0; i < points.size(); i++)
    {
        const vec2& a = points[i];
        const vec2& b = points[(i + 1) % points.size()];
        const vec2& c = points[(i + 2) % points.size()];
        const float turn = (b - a).cross(c - b);
        left = left || turn < 0;
        right = right || turn > 0;
    }
    return !(left && right);
}

// The x, y pairs after the team word, times the grid size (each product in
// double precision); an unpaired last number is ignored. False when a point
// is not finite.
bool readZonePoints(int32_t argc, const char** argv, float gridSize, array<vec2>& points)
{
    for(int32_t i = 2; i < argc; i += 2)
    {
        const vec2 point(float(atof(argv[i - 1]) * gridSize), float(atof(argv[i]) * gridSize));
        if(!point.isFinite())
            return false;
        points.push_back(point);
    }
    return true;
}

} // namespace

GoalZone::GoalZone()
{
    mTeam = -1;
    mObjectTypeMask = GoalZoneType | CommandMapVisType;
    set_replicable();
}

void GoalZone::register_class(type_database& db)
{
    db.begin_class("GoalZone", get_global_type_record<GoalZone>(), get_global_type_record<GameObject>(), true);
    db.add_public_slot("mPolyBounds", ORVANE_NET_FIELD(GoalZone, mPolyBounds), ZoneBoundsState);
    db.add_public_slot("mTeam", ORVANE_NET_FIELD(GoalZone, mTeam), ZoneTeamState);
    db.end_class();
}

// Fewer than seven words leave a neutral zone without a polygon. A team
// outside -1..15, or a point that is not finite, refuses the line the same
// way. A polygon wound against the game's winding is turned around, so that
// contacts are found inside it and not only on its edges; a concave one is
// logged, as contacts are tested as if it were convex.
void GoalZone::processArguments(int32_t argc, const char** argv)
{
    if(argc < min_zone_words)
        return;
    int32_t team = -1;
    if(!readLevelTeam(argv[0], team))
    {
        ORVANE_LOG("orvane_game", "GoalZone %s ...: team %s is outside -1..15; the line is ignored", argv[0],
                   argv[0]);
        return;
    }
    array<vec2> points;
    if(!readZonePoints(argc, argv, mGame ? mGame->getGridSize() : Game::default_grid_size, points))
    {
        ORVANE_LOG("orvane_game", "GoalZone %s ...: a coordinate is not a finite number; the line is ignored",
                   argv[0]);
        return;
    }
    if(doubleSignedArea(points) < 0)
        for(uint32_t i = 0, j = points.size() - 1; i < j; i++, j--)
            std::swap(points[i], points[j]);
    if(!isConvex(points))
        ORVANE_LOG("orvane_game", "GoalZone %s ...: the polygon is not convex; ships touch it as if it were",
                   argv[0]);
    mTeam = team;
    for(const vec2& point : points)
        mPolyBounds.push_back(point);
    computeExtent();
}

void GoalZone::computeExtent()
{
    if(mPolyBounds.is_empty())
        return;
    Rect extent(mPolyBounds[0], mPolyBounds[0]);
    for(uint32_t i = 1; i < mPolyBounds.size(); i++)
        extent.unionPoint(mPolyBounds[i]);
    setExtent(extent);
}

void GoalZone::onAddedToGame(Game*)
{
    if(!is_replicant())
        setScopeAlways();
    joinGameType(this);
}

void GoalZone::registerWith(GameType* gameType)
{
    gameType->addZone(this);
}

bool GoalZone::getCollisionPoly(array<vec2>& polygon)
{
    for(const vec2& point : mPolyBounds)
        polygon.push_back(point);
    return true;
}

bool GoalZone::collide(GameObject* other)
{
    if(is_replicant() || !(other->getObjectTypeMask() & ShipType))
        return false;
    Ship* const ship = dynamic_cast<Ship*>(other);
    GameType* const gameType = mGame ? mGame->getGameType() : nullptr;
    if(ship && gameType)
        gameType->shipTouchZone(ship, this);
    return false;
}

void GoalZone::setTeam(int32_t team)
{
    mTeam = team;
    set_dirty_state(ZoneTeamState);
}

void GoalZone::idle(IdleCallPath path)
{
    if(path != ClientIdleMainRemote || mFlashCount == 0)
        return;
    if(mFlashTimer.update(mCurrentMove.time))
    {
        mFlashTimer.reset(flash_phase_ms);
        mFlashCount--;
    }
}

void GoalZone::on_replicant_update(replicant_connection* connection, bit_set mask)
{
    GameObject::on_replicant_update(connection, mask);
    if(mask.test_index(ZoneBoundsState))
    {
        if(acceptReplicatedPolygon())
            computeExtent();
        return;
    }
    // A later team change: the first update carries the polygon too.
    if(mask.test_index(ZoneTeamState))
    {
        mFlashCount = flash_phases;
        mFlashTimer.reset(flash_phase_ms);
    }
}

bool GoalZone::acceptReplicatedPolygon()
{
    for(const vec2& point : mPolyBounds)
        if(!point.isFinite())
        {
            mPolyBounds.clear();
            static log_budget refusal_lines;
            uint64_t skipped = 0;
            if(refusal_lines.allow(time(mGame ? mGame->getCurrentTime() : 0), skipped))
                ORVANE_LOG("orvane_net", "GoalZone: a corner that is not finite; the zone keeps no polygon");
            return false;
        }
    return true;
}

} // namespace orvane
