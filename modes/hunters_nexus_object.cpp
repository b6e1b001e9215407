/*
 * Implements the hunters nexus, a replicated rectangle. It is read from a level line and, on the
 * server, is always in scope for every client. On both sides it registers with the game type,
 * which takes it as its nexus only if it is a hunters game type. Its extent and collision polygon
 * come from nexusBounds. Contacts never block ships; the server hands in a live ship's flags
 * through the game type while the nexus is open. Clients accept a replicated rectangle only if it
 * is finite and not inside out.
 */
#include "modes/hunters_nexus_object.h"

#include "game/net_field.h"

#include "core/log.h"
#include "core/log_budget.h"
#include "core/type_database.h"
#include "game/game.h"
#include "game/ship.h"
#include "modes/hunters_game_type.h"
#include "sim_objects/level_words.h"

#include <cstdlib>

namespace orvane
{

HuntersNexusObject::HuntersNexusObject()
{
    mObjectTypeMask |= CommandMapVisType;
    // Marking the object replicable lets clients receive the rectangle and draw it.
    set_replicable();
}

void HuntersNexusObject::register_class(type_database& db)
{
    db.begin_class("HuntersNexusObject", get_global_type_record<HuntersNexusObject>(),
                   get_global_type_record<GameObject>(), true);
    // The whole rectangle travels as one compound value under NexusBoundsState.
    db.add_compound_slot("nexusBounds", ORVANE_NET_FIELD(HuntersNexusObject, nexusBounds), NexusBoundsState);
    db.end_class();
}

// ---- The level ---------------------------------------------------------------------------------

void HuntersNexusObject::processArguments(int32_t argc, const char** argv)
{
    // With fewer than two words there is no centre, so the object keeps its default extent.
    if(argc < 2)
        return;
    vec2 centre;
    if(!readLevelPoint(argv[0], argv[1], mGame, centre))
    {
        ORVANE_LOG("orvane_game", "HuntersNexusObject %s %s: the centre is not a finite number; the line is ignored",
                   argv[0], argv[1]);
        return;
    }
    // A half-size is read only when both width and height are given. For example, a centre of
    // (100, 200) with the default 50 gives the rectangle (50, 150) to (150, 250).
    const vec2 half = argc >= 4 ? readHalfSize(argv[2], argv[3]) : vec2(default_half_size, default_half_size);
    nexusBounds = Rect(centre - half, centre + half);
    // The extent must match nexusBounds, because collision and drawing use the extent.
    setExtent(nexusBounds);
}

// A negative size would turn the rectangle inside out, and an empty one
// could never be touched.
vec2 HuntersNexusObject::readHalfSize(const char* width, const char* height)
{
    vec2 half;
    const char* const words[2] = {width, height};
    for(int i = 0; i < 2; i++)
    {
        const int64_t value = levelInteger(words[i]);
        // For example, -30 becomes 30 and is logged, while 0 is logged and replaced by
        // default_half_size.
        const int64_t size = value < 0 ? -value : value;
        if(value < 0)
            ORVANE_LOG("orvane_game", "HuntersNexusObject: half-size %s is negative; %lld is used", words[i],
                       (long long)size);
        else if(value == 0)
            ORVANE_LOG("orvane_game", "HuntersNexusObject: half-size %s is empty; %g is used", words[i],
                       double(default_half_size));
        (i == 0 ? half.x : half.y) = size == 0 ? default_half_size : float(size);
    }
    return half;
}

// ---- The game type ---------------------------------------------------------------------------------

void HuntersNexusObject::onAddedToGame(Game*)
{
    if(!is_replicant())
        setScopeAlways();
    joinGameType(this);
}

void HuntersNexusObject::onClientReady()
{
    joinGameType(this);
}

void HuntersNexusObject::registerWith(GameType* gameType)
{
    if(HuntersGameType* const hunters = dynamic_cast<HuntersGameType*>(gameType))
        hunters->addNexus(this);
    else if(!is_replicant())
        ORVANE_LOG("orvane_game", "A HuntersNexusObject in a level that is not hunters takes no flags");
}

HuntersGameType* HuntersNexusObject::huntersGameType() const
{
    // Returns null when there is no game or when the game type is not hunters, so isOpen and
    // collide read that as closed.
    return mGame ? dynamic_cast<HuntersGameType*>(mGame->getGameType()) : nullptr;
}

bool HuntersNexusObject::isOpen() const
{
    HuntersGameType* const hunters = huntersGameType();
    return hunters && hunters->isNexusOpen();
}

// ---- Contact -------------------------------------------------------------------------------------

bool HuntersNexusObject::getCollisionPoly(array<vec2>& polygon)
{
    // Pushes the corners in order around the rectangle: min, bottom-right, max, top-left.
    polygon.push_back(nexusBounds.min);
    polygon.push_back(vec2(nexusBounds.max.x, nexusBounds.min.y));
    polygon.push_back(nexusBounds.max);
    polygon.push_back(vec2(nexusBounds.min.x, nexusBounds.max.y));
    return true;
}

bool HuntersNexusObject::collide(GameObject* other)
{
    if(is_replicant() || !(other->getObjectTypeMask() & ShipType))
        return false;
    Ship* const ship = dynamic_cast<Ship*>(other);
    HuntersGameType* const hunters = huntersGameType();
    if(ship && !ship->isDestroyed() && hunters && hunters->isNexusOpen())
        hunters->shipTouchNexus(ship, this);
    // Always returns false, so ships fly through; the hand-in happens only as a side effect of the
    // contact.
    return false;
}

// ---- Client ----------------------------------------------------------------------------------------

void HuntersNexusObject::on_replicant_update(replicant_connection*, bit_set mask)
{
    // Updates that do not carry the rectangle leave the extent as it is.
    if(!mask.test_index(NexusBoundsState))
        return;
    const bool usable = nexusBounds.min.isFinite() && nexusBounds.max.isFinite() &&
                        nexusBounds.min.x <= nexusBounds.max.x && nexusBounds.min.y <= nexusBounds.max.y;
    if(usable)
    {
        setExtent(nexusBounds);
        return;
    }
    // Restores the field from the current extent, so nexusBounds and the extent stay in step.
    nexusBounds = getExtent();
    static log_budget refusal_lines;
    uint64_t skipped = 0;
    // The log budget limits how many refusal lines a stream of bad updates can write.
    if(refusal_lines.allow(time(mGame ? mGame->getCurrentTime() : 0), skipped))
        ORVANE_LOG("orvane_net", "HuntersNexusObject: a rectangle that is not finite or inside out; kept the old one");
}

} // namespace orvane
