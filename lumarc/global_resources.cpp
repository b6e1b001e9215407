/*
 * Builds the shared art in init(): the generated falloff and grid textures come first, then models
 * and images are read from files in a fixed chain, where the first failed read stops the rest.
 * Each model goes through readModel or loadModel, which leave the member null on failure. After a
 * model loads, its named children are looked up, and some of them get animation keys and a looping
 * or ping-pong instance. release() drops the textures, deletes the models (turret models included)
 * and then clears the instance and part pointers. The destructor calls release() again, which the
 * nulling makes harmless.
 */
#include "lumarc/global_resources.h"

#include "core/color.h"
#include "core/memory_functions.h"
#include "lumarc/field_code.h"
#include "lumarc/gfx_util.h"
#include "lumarc/vector_model.h"

#include <GL/gl.h>
#include <cstdio>

namespace orvane
{

// Indexed in step with anomalyTextures by loadImages, so the list must hold exactly anomaly_count
// names.
const char* const GlobalResources::anomalyNames[anomaly_count] = {
    "images/spaceAnomaly1.png", "images/spaceAnomaly.png", "images/spaceAnomaly2.png", "images/spaceAnomaly4.png"};

namespace
{

// Scrolls a glow's stroke texture one length every 700 ms: keys on the
// stroke texture translation and the instance looping over them. Nothing
// without the part.
void scrollStrokeTexture(VectorModel* glow, VectorModelInstance* instance)
{
    // getChild gives null for a part the file lacks; then no keys are added and the instance is
    // not set to loop.
    if(!glow)
        return;
    // Two linear keys 700 ms apart move the "pSTT" point from (0, 0) to (0, 1); looping 0..700
    // restarts it, so the scroll repeats every 700 ms.
    glow->addPointKey(four_cc("pSTT"), 0, vec2(0, 0), TransitionLinear);
    glow->addPointKey(four_cc("pSTT"), 700, vec2(0, 1), TransitionLinear);
    instance->animateLoop(0, 700);
}

// The health kit's cross pulses between opaque and alpha 190 red.
void pulseCross(VectorModel* cross)
{
    const ColorI opaque(255, 0, 0, 255);
    const ColorI faded(255, 0, 0, 190);
    // The "cSTR" and "cFIL" tracks get the same two keys, so stroke and fill pulse together;
    // played ping-pong over 0..50 ms, each half of the pulse lasts 50 ms.
    for(const uint32_t code : {four_cc("cSTR"), four_cc("cFIL")})
    {
        cross->addColorKey(code, 0, opaque, TransitionLinear);
        cross->addColorKey(code, 50, faded, TransitionLinear);
    }
}

// The nexus breathes every 2 s: its star points swing, its fill turns once
// and pulses between orange and yellow, its outline thickens and fades.
void breatheNexus(VectorModel* on)
{
    on->flags.set(RebuildShapeEveryDraw);
    const ColorI orange(255, 150, 0, 200);
    // Every track except "fFTR" ends at 2000 ms on its 0 ms value, so the 0..2000 loop set in
    // loadNexus wraps without a jump; "fFTR" goes from 0 to 360, one full turn per loop.
    on->addColorKey(four_cc("cFIL"), 0, orange, TransitionEaseInOutQuad);
    on->addColorKey(four_cc("cFIL"), 1000, ColorI(240, 240, 17, 140), TransitionEaseInOutQuad);
    on->addColorKey(four_cc("cFIL"), 2000, orange, TransitionEaseInOutQuad);
    on->addFloatKey(four_cc("fRST"), 0, -0.155f, TransitionLinear);
    on->addFloatKey(four_cc("fRST"), 1000, 0.155f, TransitionLinear);
    on->addFloatKey(four_cc("fRST"), 2000, -0.155f, TransitionLinear);
    on->addFloatKey(four_cc("fFTR"), 0, 0, TransitionLinear);
    on->addFloatKey(four_cc("fFTR"), 2000, 360, TransitionLinear);
    const ColorI grey(200, 200, 200, 225);
    on->addColorKey(four_cc("cSTR"), 0, grey, TransitionEaseInOutQuad);
    on->addColorKey(four_cc("cSTR"), 1000, ColorI(200, 200, 200, 60), TransitionEaseInOutQuad);
    on->addColorKey(four_cc("cSTR"), 2000, grey, TransitionEaseInOutQuad);
    // The "fSTW" width rises from 2 to 10 in the first 500 ms and falls back over the remaining
    // 1500 ms, while the other tracks turn at 1000 ms.
    on->addFloatKey(four_cc("fSTW"), 0, 2, TransitionLinear);
    on->addFloatKey(four_cc("fSTW"), 500, 10, TransitionLinear);
    on->addFloatKey(four_cc("fSTW"), 2000, 2, TransitionLinear);
}

// Writes one grey level into the three colour channels and the alpha separately.
void setTexel(uint8_t (&texel)[4], uint8_t value, uint8_t alpha)
{
    texel[0] = texel[1] = texel[2] = value;
    texel[3] = alpha;
}

} // namespace

GlobalResources::GridTexel GlobalResources::gridTexel(uint32_t row, uint32_t column)
{
    // Only the position within a 16-texel cell matters, so the pattern repeats 16 times across the
    // 256-texel texture in each direction.
    const uint32_t a = row & 15;
    const uint32_t b = column & 15;
    GridTexel texel;
    // Examples: (16, 5) has a == 0, so plain is opaque and faint is alpha 128; (17, 5) has a == 1
    // and b == 5 < 14, so both are alpha 128; (17, 30) has a == 1 but b == 14 and b != 1, so both
    // are transparent.
    if(a == 0 || b == 0)
    {
        setTexel(texel.plain, 255, 255);
        setTexel(texel.faint, 255, 128);
    }
    else if((a == 1 && b < 14) || (b == 1 && a < 14))
    {
        setTexel(texel.plain, 255, 128);
        setTexel(texel.faint, 255, 128);
    }
    else
    {
        setTexel(texel.plain, 0, 0);
        setTexel(texel.faint, 0, 0);
    }
    return texel;
}

GlobalResources::~GlobalResources()
{
    // release() leaves every member null or empty, so running it again after an explicit release()
    // only deletes null pointers and resets empty references.
    release();
}

bool GlobalResources::init()
{
    // The textures are made before any file is read, so they exist even when a later read fails.
    makeFalloffTextures();
    makeGridTextures();
    starTexture = createFalloffTextureRGBA(32, 1.0f, particleRampCallback, true, false);
    fineTrailTexture = createFalloffTextureRGBA(32, 1.0f, trailRampCallback, false, false);
    // && stops at the first false, so later groups are not loaded; whatever loaded before stays
    // until release().
    return loadShipModels() && loadTurretModels() && loadHealthKit() && loadReticles() && loadSpeedZone() &&
           loadAsteroids() && loadNexus() && loadImages();
}

void GlobalResources::makeFalloffTextures()
{
    repairLineTexture = createFalloffTextureRGBA(32, -1.0f, repairLineRampCallback, false, false);
    repairCircleTexture = createFalloffTextureRGBA(64, -1.0f, repairCircleRampCallback, true, false);
    sparkTexture = createFalloffTextureRGBA(32, 2.0f, particleRampCallback, true, false);
    trailTexture = createFalloffTextureRGBA(32, 2.0f, trailRampCallback, false, false);
    gridGlowTexture = createFalloffTextureRGBA(grid_texture_size, 32.0f, sawtoothRampCallback, true, true);
}

void GlobalResources::makeGridTextures()
{
    // Three RGBA buffers of 256 x 256 texels at 4 bytes each (262144 bytes apiece) are filled from
    // gridTexel and handed to the texture manager.
    constexpr uint32_t size = grid_texture_size;
    array<uint8_t> plain;
    array<uint8_t> faint;
    array<uint8_t> lines;
    plain.resize(size * size * 4);
    faint.resize(size * size * 4);
    lines.resize(size * size * 4);
    for(uint32_t row = 0; row < size; row++)
        for(uint32_t column = 0; column < size; column++)
        {
            const GridTexel texel = gridTexel(row, column);
            // Row-major byte offset: texel (2, 3) starts at (2 * 256 + 3) * 4 = 2060.
            const uint32_t at = (row * size + column) * 4;
            for(uint32_t channel = 0; channel < 4; channel++)
            {
                plain[at + channel] = texel.plain[channel];
                faint[at + channel] = texel.faint[channel];
                // The lines buffer takes its colour from faint and its alpha from plain.
                lines[at + channel] = channel < 3 ? texel.faint[channel] : texel.plain[channel];
            }
        }
    gridTexture = textures.createTexture(size, size, GL_RGBA, GL_UNSIGNED_BYTE, plain.begin());
    gridFaintTexture = textures.createTexture(size, size, GL_RGBA, GL_UNSIGNED_BYTE, faint.begin());
    gridLinesTexture = textures.createTexture(size, size, GL_RGBA, GL_UNSIGNED_BYTE, lines.begin());
}

bool GlobalResources::readModel(const char* path, VectorModel*& model)
{
    // The model is created before the load so that load can fill it; on failure it is deleted and
    // the reference nulled, so callers and release() never hold a half-read model.
    model = new(__FILE__, __LINE__) VectorModel();
    if(model->load(path))
        return true;
    delete model;
    model = nullptr;
    return false;
}

bool GlobalResources::loadModel(const char* path, VectorModel*& model, VectorModelInstance*& instance)
{
    if(!readModel(path, model))
        return false;
    // The instance belongs to the model and goes away when the model is deleted.
    instance = model->createInstance();
    return true;
}

bool GlobalResources::loadShipModels()
{
    if(!loadModel("models/ship.kvm", shipModel, shipInstance))
        return false;
    shipOutlineGlow = shipModel->getChild("ShipOutlineGlow");
    shipOutline = shipModel->getChild("ShipOutline");
    shipHealthLeftSide = shipModel->getChild("HealthLeftSide");
    shipHealthRightSide = shipModel->getChild("HealthRightSide");

    // Each of the three reads returns false on failure without trying the later ones; models
    // already read stay set for release() to delete.
    if(!loadModel("models/shipInvul.kvm", shipInvulModel, shipInvulInstance))
        return false;
    invulRedGlow = shipInvulModel->getChild("RedGlow");
    invulWhiteGlow = shipInvulModel->getChild("WhiteGlow");
    scrollStrokeTexture(invulRedGlow, shipInvulInstance);

    if(!loadModel("models/shipShield.kvm", shipShieldModel, shipShieldInstance))
        return false;
    shieldWhiteGlow = shipShieldModel->getChild("WhiteGlow");
    shieldYellowGlow = shipShieldModel->getChild("YellowGlow");
    scrollStrokeTexture(shieldYellowGlow, shipShieldInstance);
    return true;
}

bool GlobalResources::loadTurretModels()
{
    // Each entry binds a reference to its member TurretArt, so the loop below writes straight into
    // the member.
    struct Turret
    {
        const char* path;
        TurretArt& art;
        const char* partNames[4];
    };
    const Turret turrets[] = {
        {"models/turretPhaser.kvm", turretPhaser, {"NewScene", "Barrel", "BarrelLeftSide", "BarrelRightSide"}},
        {"models/turretBouncer.kvm", turretBouncer, {"BarrelTip", "NewScene", "BarrelLeft", "BarrelRight"}},
        {"models/turretTriple.kvm", turretTriple, {"NewScene", "Barrel", "BarrelLeftSide", "BarrelRightSide"}},
        {"models/turretBurst.kvm", turretBurst, {"NewScene", "Barrel", "BarrelLeftSide", "BarrelRightSide"}},
        {"models/turretMine.kvm", turretMine, {"UpLeft", "UpRight", "BottomLeft", "BottomRight"}},
    };
    for(const Turret& turret : turrets)
    {
        if(!loadModel(turret.path, turret.art.model, turret.art.instance))
            return false;
        // Parts follow each file's own name order, so parts[1] is Barrel for Phaser but NewScene
        // for Bouncer.
        for(uint32_t i = 0; i < 4; i++)
            turret.art.parts[i] = turret.art.model->getChild(turret.partNames[i]);
    }

    if(!loadModel("models/turretLevel.kvm", turretLevelModel, turretLevelInstance))
        return false;
    turretLevelBarrel = turretLevelModel->getChild("Barrel");
    turretLevelDome = turretLevelModel->getChild("Dome");
    if(!loadModel("models/turretLevelBroken.kvm", turretLevelBrokenModel, turretLevelBrokenInstance))
        return false;
    turretLevelBrokenDome = turretLevelBrokenModel->getChild("Dome");
    return true;
}

bool GlobalResources::loadHealthKit()
{
    if(!loadModel("models/healthKit.kvm", healthKitModel, healthKitInstance))
        return false;
    VectorModel* const upDown = healthKitModel->getChild("crossUpDown");
    VectorModel* const leftRight = healthKitModel->getChild("crossLeftRight");
    // The pulse is set up only when both cross parts exist; the white box's stroke limit is set
    // either way.
    if(upDown && leftRight)
    {
        pulseCross(upDown);
        pulseCross(leftRight);
        // Ping-pong over 0..50 ms plays the opaque-to-faded keys forward and then back.
        healthKitInstance->animatePingPong(0, 50);
    }
    healthKitModel->setChildStrokeWidthMax("WhiteBox", 28);
    return true;
}

bool GlobalResources::loadReticles()
{
    if(!loadModel("models/reticle.kvm", reticleModel, reticleInstance))
        return false;
    reticleCircle = reticleModel->getChild("Circle");
    reticlePointGlow = reticleModel->getChild("PointGlow");
    // The large circle has no parts looked up, so its read alone decides the result.
    return loadModel("models/reticleLargeCircle.kvm", reticleLargeCircleModel, reticleLargeCircleInstance);
}

// The arrow's fill scrolls along it, one texture length every 50 ms.
bool GlobalResources::loadSpeedZone()
{
    if(!loadModel("models/speedZone.kvm", speedZoneModel, speedZoneInstance))
        return false;
    // Without an Arrow part, the speed zone loads with no animation and no stroke limit.
    if(VectorModel* const arrow = speedZoneModel->getChild("Arrow"))
    {
        // A single "fFTR" key holds 180 for the whole loop.
        arrow->addFloatKey(four_cc("fFTR"), 0, 180, TransitionLinear);
        arrow->addPointKey(four_cc("pFTT"), 0, vec2(0, 0), TransitionLinear);
        arrow->addPointKey(four_cc("pFTT"), 50, vec2(1, 0), TransitionLinear);
        // Looping 0..50 moves "pFTT" from (0, 0) to (1, 0) every 50 ms.
        speedZoneInstance->animateLoop(0, 50);
        speedZoneModel->setChildStrokeWidthMax("Arrow", 28);
    }
    return true;
}

bool GlobalResources::loadAsteroids()
{
    for(uint32_t i = 0; i < asteroid_count; i++)
    {
        char path[32];
        // i = 0 gives "models/asteroid1.kvm"; the longest possible path, with a ten-digit number,
        // is 29 characters plus the terminator, which fits in 32.
        snprintf(path, sizeof path, "models/asteroid%u.kvm", i + 1);
        if(!loadModel(path, asteroidModels[i], asteroidInstances[i]))
            return false;
        asteroidModels[i]->setChildStrokeWidthMax("RockGlow", 28);
    }
    return true;
}

// The keys go on before the instance is made, which then loops them.
bool GlobalResources::loadNexus()
{
    if(!readModel("models/nexus.kvm", nexusModel))
        return false;
    nexusOn = nexusModel->getChild("nexus_on");
    nexusOff = nexusModel->getChild("nexus_off");
    if(nexusOn)
        breatheNexus(nexusOn);
    // The instance loops 0..2000 even when nexus_on is missing and no keys were added.
    nexusInstance = nexusModel->createInstance();
    nexusInstance->animateLoop(0, 2000);
    return true;
}

bool GlobalResources::loadImages()
{
    for(uint32_t i = 0; i < anomaly_count; i++)
    {
        // The first anomaly image that fails stops the loop; the later anomaly, barrier and
        // goal-zone images are not tried.
        anomalyTextures[i] = textures.loadTexture(anomalyNames[i]);
        if(anomalyTextures[i].is_null())
            return false;
    }
    barrierTexture = textures.loadTexture("images/circuitboard.jpg");
    if(barrierTexture.is_null())
        return false;
    goalZoneTexture = textures.loadTexture("images/goalzone.png");
    // As the last read, its validity is the result.
    return goalZoneTexture.is_valid();
}

void GlobalResources::release()
{
    // Assigning null drops this object's reference to each texture.
    for(ref_ptr<TextureObject>* texture :
        {&repairLineTexture, &repairCircleTexture, &sparkTexture, &trailTexture, &gridTexture, &gridFaintTexture,
         &gridGlowTexture, &gridLinesTexture, &starTexture, &fineTrailTexture, &barrierTexture, &goalZoneTexture, &anomalyTextures[0],
         &anomalyTextures[1], &anomalyTextures[2], &anomalyTextures[3]})
        *texture = nullptr;

    // Each model deletes its instances and parts with it.
    for(VectorModel** model :
        {&shipModel, &shipInvulModel, &shipShieldModel, &turretLevelModel, &turretLevelBrokenModel, &healthKitModel,
         &reticleModel, &reticleLargeCircleModel, &speedZoneModel, &asteroidModels[0], &asteroidModels[1],
         &asteroidModels[2], &asteroidModels[3], &nexusModel})
    {
        delete *model;
        *model = nullptr;
    }
    // The turret models are not in the list above, so they are deleted here; assigning a fresh
    // TurretArt nulls the model, instance and parts together.
    for(TurretArt* turret : {&turretPhaser, &turretBouncer, &turretTriple, &turretBurst, &turretMine})
    {
        delete turret->model;
        *turret = TurretArt();
    }
    // Cleared without deleting, after their models are gone, so no member keeps pointing into a
    // deleted model.
    for(VectorModelInstance** instance :
        {&shipInstance, &shipInvulInstance, &shipShieldInstance, &turretLevelInstance, &turretLevelBrokenInstance,
         &healthKitInstance, &reticleInstance, &reticleLargeCircleInstance, &speedZoneInstance,
         &asteroidInstances[0], &asteroidInstances[1], &asteroidInstances[2], &asteroidInstances[3], &nexusInstance})
        *instance = nullptr;
    for(VectorModel** part :
        {&shipOutlineGlow, &shipOutline, &shipHealthLeftSide, &shipHealthRightSide, &invulRedGlow, &invulWhiteGlow,
         &shieldWhiteGlow, &shieldYellowGlow, &turretLevelBarrel, &turretLevelDome, &turretLevelBrokenDome,
         &reticleCircle, &reticlePointGlow, &nexusOff, &nexusOn})
        *part = nullptr;
}

} // namespace orvane
