/*
 * Runs a teleport pad. Each idle counts mRest down. Once it reaches zero on the server,
 * teleportShips looks for a ship inside the trigger range. If it finds one, it moves every nearby
 * ship by dest minus pos, marks TeleportedState dirty and restarts the rest. Clients take
 * PlacesState to move the pad, or TeleportedState to play the effect and sounds and restart their
 * own rest, which the swirl drawing reads. mAnimationClock advances on every path.
 */
#include "sim_objects/teleporter.h"

#include "game/net_field.h"

#include "core/log.h"
#include "core/type_database.h"
#include "game/game_effects.h"
#include "game/game_sound.h"
#include "game/ship.h"
#include "sim_objects/level_words.h"

namespace orvane
{

Teleporter::Teleporter(const vec2& pos, const vec2& dest) : pos(pos), dest(dest)
{
    mObjectTypeMask |= BotNavigationType | CommandMapVisType;
    set_replicable();
    // A pad made in code gets its extent here, before any level line.
    setPadExtent();
}

void Teleporter::register_class(type_database& db)
{
    db.begin_class("Teleporter", get_global_type_record<Teleporter>(), get_global_type_record<GameObject>(), true);
    db.add_public_slot("pos", ORVANE_NET_FIELD(Teleporter, pos), PlacesState);
    db.add_public_slot("dest", ORVANE_NET_FIELD(Teleporter, dest), PlacesState);
    db.add_empty_state(TeleportedState);
    db.end_class();
}

void Teleporter::setPadExtent()
{
    Rect extent(pos, pos);
    extent.expand(vec2(pad_radius, pad_radius));
    setExtent(extent);
}

void Teleporter::processArguments(int32_t argc, const char** argv)
{
    vec2 read_pos;
    vec2 read_dest;
    if(argc != 4)
    {
        ORVANE_LOG("orvane_game", "%s: the line needs exactly four words after the name; it is ignored",
                   LevelLineText(this, argc, argv).c_str());
        return;
    }
    if(!readLevelPoint(argv[0], argv[1], mGame, read_pos) || !readLevelPoint(argv[2], argv[3], mGame, read_dest))
    {
        ORVANE_LOG("orvane_game", "%s: a coordinate is not a finite number; the line is ignored",
                   LevelLineText(this, argc, argv).c_str());
        return;
    }
    pos = read_pos;
    dest = read_dest;
    setPadExtent();
}

void Teleporter::onAddedToGame(Game* game)
{
    if(!is_replicant())
        setScopeAlways();
}

bool Teleporter::getCollisionCircle(uint32_t state_index, vec2& center, float& radius)
{
    center = pos;
    radius = pad_radius;
    return true;
}

void Teleporter::idle(IdleCallPath path)
{
    const uint32_t dt = mCurrentMove.time;
    mAnimationClock += dt;
    // Example: mRest 100 and dt 50 leave 50 and return. mRest 50 and dt 50 reach zero, and the
    // server may trigger on this same tick.
    if(mRest > dt)
    {
        mRest -= dt;
        return;
    }
    mRest = 0;
    // Clients count down too but never move ships; they learn of teleports through
    // TeleportedState.
    if(path == ServerIdleMainLoop)
        teleportShips();
}

void Teleporter::teleportShips()
{
    // Shared by every pad, refilled by each query.
    static array<GameObject*> ships;
    // The array is static, so it must be cleared before findObjects refills it.
    ships.clear();
    Rect pad(pos, pos);
    pad.expand(vec2(pad_radius, pad_radius));
    // The search box is the pad's 75-unit square; the 50-unit trigger test below runs inside it.
    findObjects(ShipType, ships, pad);

    bool triggered = false;
    for(GameObject* ship : ships)
        if((pos - ship->getActualPos()).len() < trigger_radius)
            triggered = true;
    if(!triggered)
        return;
    // The rest restarts only when a ship triggered; otherwise the pad stays ready and checks again
    // next tick.
    set_dirty_state(TeleportedState);
    mRest = rest_ms;
    for(GameObject* object : ships)
    {
        Ship* const ship = dynamic_cast<Ship*>(object);
        // This test uses the drawn position, unlike the trigger test. A ship at pos + (30, 0)
        // lands at dest + (30, 0), keeping its offset.
        if(ship && (pos - ship->getRenderPos()).len() < pad_radius + ship->getRadius())
            ship->setActualPos(ship->getActualPos() - pos + dest, true);
    }
}

// ---- Client -------------------------------------------------------------------------------

void Teleporter::on_replicant_pre_update(replicant_connection* connection, bit_set mask)
{
    GameObject::on_replicant_pre_update(connection, mask);
    mPrevPos = pos;
    mPrevDest = dest;
}

void Teleporter::on_replicant_update(replicant_connection* connection, bit_set mask)
{
    GameObject::on_replicant_update(connection, mask);
    // When the mask holds PlacesState, this call returns after the places and does not act on
    // TeleportedState.
    if(mask.test_index(PlacesState))
    {
        if(!acceptReplicatedMotion(pos, dest))
        {
            pos = mPrevPos;
            dest = mPrevDest;
        }
        setPadExtent();
        return;
    }
    if(!mask.test_index(TeleportedState))
        return;
    // The arrival effect needs the effects service, but both sounds play either way.
    if(GameEffects* const effects = gameEffects())
        effects->emitTeleportInEffect(dest, 0);
    playGameSound(SFXTeleportIn, dest, vec2(), 1.0f);
    playGameSound(SFXTeleportOut, pos, vec2(), 1.0f);
    // Restarting the rest restarts the swirl's collapse in render.
    mRest = rest_ms;
}

} // namespace orvane
