// Pages 3 to 5 of the instructions: the weapons' shots and the map objects,
// each drawn by the function the game draws it with.

#include "ui/instructions_user_interface.h"

#include "game/object_drawing.h"
#include "lumarc/canvas.h"
#include "sim_objects/map_object_drawing.h"
#include "ui/server_connection.h"
#include "vantel/screen_text.h"
#include "vantel/ui_globals.h"

namespace orvane
{

namespace
{
// Pairs the caption drawn under an object with its one-line description.
struct ObjectDescription
{
    const char* name;
    const char* description;
};

// Row k describes object k, so the order must match Object: renderPageObjectDesc indexes this
// table and renderObject with the same number.
constexpr ObjectDescription objectDescriptions[InstructionsUserInterface::object_count] = {
    {"Phaser", "The default weapon"},
    {"Bouncer", "Bounces off walls"},
    {"Triple", "Fires three diverging shots"},
    {"Burst", "Explosive projectile"},
    {"Friendly Mine", "Team's mines show trigger radius"},
    {"Opponent Mine", "These are much harder to see"},
    {"RepairItem", "Repairs damage done to a ship"},
    {"Loadout Zone", "Updates ship loadout"},
    {"Neutral Turret", "Repair to take team ownership"},
    {"Active Turret", "Fires at enemy team"},
    {"Neutral Emitter", "Repair to take team ownership"},
    {"Force Field Emitter", "Allows only one team to pass"},
    {"Teleporter", "Warps ship to another location"},
    {"Flag", "Objective item in some game types"},
};

// The numbers are rows of objectDescriptions and renderObject's cases. Phaser, Bouncer and Triple
// are consecutive from 0, so object - Phaser gives each weapon's shot type 0, 1 or 2.
enum Object : uint32_t
{
    Phaser = 0,
    Bouncer = 1,
    Triple = 2,
    Burst = 3,
    FriendlyMine = 4,
    OpponentMine = 5,
    RepairKit = 6,
    LoadoutArea = 7,
    NeutralTurret = 8,
    ActiveTurret = 9,
    NeutralEmitter = 10,
    ForceFieldEmitter = 11,
    TeleporterPad = 12,
    FlagObject = 13,
};

constexpr int text_size = 20;
// Objects are drawn at 70% of their size in game; their captions are not scaled.
constexpr float object_scale = 0.7f;
// The turrets' barrels point straight up.
constexpr float turret_aim = -1.5707964f;
} // namespace

// Two columns at x 200 and 600, with rows 165 apart from y 90. Example: k = 3 gives (600, 255).
vec2 InstructionsUserInterface::objectPosition(uint32_t k)
{
    return vec2(float(200 + (k % 2) * 400), float(90 + (k / 2) * 165));
}

// Page index 0 is instructions page 3, and its first object is index × objects_per_page. The loop
// stops at object_count, so the last page may be only partly filled. Captions are drawn before the
// matrix push so the scale never shrinks them. Each object is drawn around its slot's centre, and
// the pop keeps one slot's transform from reaching the next.
void InstructionsUserInterface::renderPageObjectDesc(uint32_t index)
{
    canvas& C = UIGlobals::get().C;
    // Read once so every object on the page animates from the same time.
    const uint32_t time = clientGameTime();
    for(uint32_t k = 0; k < objects_per_page; k++)
    {
        const uint32_t object = index * objects_per_page + k;
        if(object >= object_count)
            break;
        const vec2 position = objectPosition(k);
        C.colorf(1, 1, 1, 1);
        renderCenteredString(position + vec2(0, 55), text_size, objectDescriptions[object].name);
        renderCenteredString(position + vec2(0, 80), text_size, objectDescriptions[object].description);
        C.modelView.push();
        C.modelView.translate(position.x, position.y, 0);
        C.modelView.scale(object_scale, object_scale, 1);
        renderObject(object, time);
        C.modelView.pop();
    }
}

void InstructionsUserInterface::renderObject(uint32_t object, uint32_t time)
{
    // Every case draws around the local origin that renderPageObjectDesc moved to the slot's
    // centre.
    const vec2 origin(0, 0);
    switch(object)
    {
    case Phaser:
    case Bouncer:
    case Triple:
        renderProjectile(origin, vec2(0, 0), object - Phaser, time);
        break;
    case Burst:
        renderGrenade(origin);
        break;
    case FriendlyMine:
        renderMine(origin, true, true);
        break;
    case OpponentMine:
        renderMine(origin, true, false);
        break;
    case RepairKit:
        renderRepairItem(origin);
        break;
    case LoadoutArea:
    {
        // A 300 by 60 rectangle centred on the origin; its corners 0 and 2 are opposite, so they
        // give the bounds Rect.
        array<vec2> outline;
        outline.push_back(vec2(-150, -30));
        outline.push_back(vec2(150, -30));
        outline.push_back(vec2(150, 30));
        outline.push_back(vec2(-150, 30));
        renderLoadoutZone(Color(0, 0, 1), outline, Rect(outline[0], outline[2]));
        break;
    }
    case NeutralTurret:
        renderTurret(Color(1, 1, 1), vec2(0, 15), vec2(0, -1), false, 0, turret_aim, 15, 1);
        break;
    case ActiveTurret:
        renderTurret(Color(0, 0, 1), vec2(0, 15), vec2(0, -1), true, 1, turret_aim, 15, 1);
        break;
    case NeutralEmitter:
        renderForceFieldProjector(vec2(-7.5f, 0), vec2(1, 0), Color(1, 1, 1), false);
        break;
    case ForceFieldEmitter:
        // The projector sits left of centre, with its field running rightwards to x 50, so the
        // pair stays centred in its slot.
        renderForceFieldProjector(vec2(-50, 0), vec2(1, 0), Color(1, 0, 0), true);
        renderForceField(vec2(-35, 0), vec2(50, 0), Color(1, 0, 0), true);
        break;
    case TeleporterPad:
        // The client game time drives the teleporter's animation.
        renderTeleporter(origin, 0, true, int32_t(time), 1, 75, 1);
        break;
    case FlagObject:
        renderFlag(origin, Color(1, 0, 0), 1, true);
        break;
    }
}

} // namespace orvane
