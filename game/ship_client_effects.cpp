// What only clients show of a ship: the module sounds, the thrust sparks, the
// explosion, and the ship's colour.
#include "game/ship.h"

#include "core/random_generator.h"
#include "game/game.h"
#include "game/game_effects.h"
#include "game/game_services.h"
#include "game/game_sound.h"
#include "game/game_type.h"

#include <cmath>

namespace orvane
{

namespace
{

// The loop of each module; -1 for none.
const int32_t moduleSFXs[ModuleCount] = {SFXShipShield, SFXShipBoost, SFXShipSensor, SFXShipRepair, -1,
                                         SFXShipCloak};

// Added to the ship's colour (0..5), then multiplied with it (6..11).
const float ShipExplosionColors[12] = {1, 0.75f, 0.5f, 0.25f, 0, 0, 1, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f};

const vec2 ShipDebrisPoints[14] = {
    vec2(0, -15),   vec2(7.5f, -7.5f),  vec2(7.5f, 0),     vec2(15, 15),       vec2(11.25f, 18.75f),
    vec2(11.25f, 15), vec2(3.75f, 18.75f), vec2(0, 15),   vec2(-7.5f, 18.75f), vec2(-15, 15),
    vec2(-11.25f, 7.5f), vec2(-7.5f, 0), vec2(-3.75f, -7.5f), vec2(0, -15),
};

// The movement-time a spark emission stands for (ms).
constexpr uint32_t spark_interval_ms = 32;
const Color white(1, 1, 1);

} // namespace

// Sparks are emitted before the module loops are updated. Both only run when idle() sees a client
// tick.
void Ship::updateClientEffects()
{
    emitMovementSparks();
    updateModuleSounds();
}

void Ship::updateModuleSounds()
{
    // Sounds follow the drawn position and velocity, not the simulated ones.
    const vec2 position = mMoveState[RenderState].pos;
    const vec2 velocity = mMoveState[RenderState].vel;
    for(uint32_t module = 0; module < ModuleCount; module++)
    {
        ref_ptr<GameSound>& sound = mModuleSound[module];
        // An inactive module's loop is stopped and its handle released, so the next activation
        // starts a fresh loop. A module whose table entry is -1 never gets a sound.
        if(!mModuleActive[module])
        {
            if(sound.is_valid())
                sound->stop();
            sound = nullptr;
        }
        else if(sound.is_valid())
            sound->setMovementParams(position, velocity);
        else if(moduleSFXs[module] >= 0)
            sound = startGameSound(uint32_t(moduleSFXs[module]), position, velocity, 1.0f);
    }
}

// This stops every loop whether or not its module is active. A later updateModuleSounds starts
// loops again for any module that is still active.
void Ship::stopModuleSounds()
{
    for(ref_ptr<GameSound>& sound : mModuleSound)
    {
        if(sound.is_valid())
            sound->stop();
        sound = nullptr;
    }
}

// Four sparks fanning out behind a thrusting ship: plain red with boost,
// yellow fading to red without. One emission per spark_interval_ms of
// movement.
void Ship::emitMovementSparks()
{
    // Without a game the clock reads 0.
    const uint32_t now = mGame ? mGame->getCurrentTime() : 0;
    // The phase advances 6 per second of game time, for example 500 ms adds 3. It keeps advancing
    // even when no sparks are emitted below, so the fan keeps sweeping.
    mSparkPhase += float(now - mLastSparkTime) / 1000.0f * 6;
    mLastSparkTime = now;
    if(hasExploded || mMoveState[ActualState].vel.lenSquared() < 0.01f)
        return;
    // This accumulates simulated move time. With 20 ms moves the total goes 20, then 40, which is
    // more than 32, so sparks are emitted and 8 carries over. A 100 ms move emits once and leaves
    // 68, so the next call emits too.
    mSparkMoveTime += mCurrentMove.time;
    if(mSparkMoveTime <= spark_interval_ms)
        return;
    mSparkMoveTime -= spark_interval_ms;
    // A cloaked ship still uses up its interval but shows no sparks.
    if(isCloakActive())
        return;
    vec2 thrust(float(mCurrentMove.right) - float(mCurrentMove.left),
                float(mCurrentMove.down) - float(mCurrentMove.up));
    if(thrust.isZero())
        return;
    // Diagonal input such as (1,1) has length about 1.41 and is scaled to 1. Partial inputs below
    // length 1 are kept as they are.
    if(thrust.len() > 1)
        thrust.normalize();
    GameEffects* const effects = gameEffects();
    if(!effects)
        return;
    SparkTweaks tweaks;
    tweaks.small = true;
    if(!isBoostActive())
    {
        tweaks.blends = true;
        tweaks.blendStart = Color(1, 1, 0);
        tweaks.blendEnd = Color(1, 0, 0);
        tweaks.blendFraction = 1.3f;
    }
    // Sparks start 20 units behind the ship, opposite the thrust.
    const vec2 origin = mMoveState[RenderState].pos - thrust * 20;
    for(uint32_t i = 0; i < 4; i++)
    {
        vec2 direction(thrust.y, -thrust.x);
        // The value (sin + 1) / 2 lies between 0 and 1, so each perpendicular is turned between
        // -135 and -45 degrees. The four sparks sit a quarter-cycle apart in phase.
        direction.rotate((mSin(float(i) * float_pi / 2 + mSparkPhase) + 1) / 2 * 90 - 135);
        effects->emitSpark(origin, direction * 200, 200, Color(1, 0, 0), tweaks, 0.75f, nullptr);
    }
}

void Ship::emitShipExplosion(const vec2& position)
{
    // The sound plays even when effects or the random source are missing.
    playGameSound(SFXShipExplode, position, vec2(), 1.0f);
    GameEffects* const effects = gameEffects();
    random_generator* const random = gameServices().random;
    if(!effects || !random)
        return;
    const Color c = getShipColor();
    Color colors[12] = {c, c, c, c, c, c, c, c, c, c, c, c};
    for(uint32_t i = 0; i < 6; i++)
        colors[i] = c + Color(ShipExplosionColors[i], ShipExplosionColors[i], ShipExplosionColors[i]);
    for(uint32_t i = 6; i < 12; i++)
        colors[i] = c * ShipExplosionColors[i];
    // Drawn in this order, so a journal replays them.
    const float a = 0.5f + 0.4f * random->random_unit_float();
    // For a unit value u, a is 0.5..0.9, b and f are 0.9..1.1 and e is 0.125..0.275.
    const float b = 0.9f + 0.2f * random->random_unit_float();
    const float e = 0.125f + 0.15f * random->random_unit_float();
    const float f = 0.9f + 0.2f * random->random_unit_float();
    // The implosion is centred on the ship's simulated position, while the bursts and debris use
    // the position passed in.
    effects->emitImplosion(mMoveState[ActualState].pos, 1.25f, colors, 12);
    effects->emitBurstImplosion(position, vec2(a, e), white, c);
    // The two bursts swap their white and ship-colour ends.
    effects->emitBurstImplosion(position, vec2(b, f), c, white);
    vec2 debris[14];
    for(uint32_t i = 0; i < 14; i++)
        debris[i] = position + ShipDebrisPoints[i];
    // Each debris point is a fixed offset added to the explosion position.
    effects->createDebris(c, debris, 14, 4.3f, 80, false, vec2());
}

Color Ship::getShipColor()
{
    Game* const client = gameServices().clientGame;
    if(GameType* const game_type = client ? client->getGameType() : nullptr)
        return game_type->getShipColor(this);
    return getDefaultShipColor(0);
}

Color Ship::getDefaultShipColor(uint32_t index)
{
    static const Color colors[5] = {Color(0, 0, 1), Color(1, 0, 0), Color(1, 1, 0), Color(0, 1, 0),
                                    Color(1, 0.5f, 0)};
    // Any index of 5 or more falls back to the first entry, so index 7 gives blue.
    return colors[index < 5 ? index : 0];
}

} // namespace orvane
