#pragma once
// GlobalResources: the art every part of the client shares. Generated
// falloff and grid textures for sparks, trails, repair beams, stars and the
// background grid; the images of walls, goal zones and space anomalies; and
// the vector models of the ship and its overlays, the turrets, the health
// kit, the reticles, the speed zone, the nexus and the asteroids, each with
// one instance and the named parts that drawing code colours or animates.
// Drawing code reads the members directly; nothing here draws.
//
// Files are read relative to the working directory: "models/<name>.kvm" and
// "images/<name>". A part the model file lacks is null (and its animation
// keys are skipped): every drawing site checks a part before using it.
//
// Lifetime: one, a member of the application object; init() once at
// start-up with the GL context current, release() at quit while it is still
// current (textures and models own GL objects). Models are owned here; the
// instances and parts belong to their models. Main thread only.

#include "core/ref_object.h"
#include "lumarc/texture_manager.h"

#include <cstdint>

namespace orvane
{

class VectorModel;
class VectorModelInstance;

class GlobalResources
{
public:
    static constexpr uint32_t grid_texture_size = 256;
    static constexpr uint32_t anomaly_count = 4;
    static constexpr uint32_t asteroid_count = 4;
    // The images of the space anomalies, in the order of anomalyTextures.
    static const char* const anomalyNames[anomaly_count];

    // The texels of the two grid textures at one place: the grid line (every
    // 16 texels) opaque white in the plain grid and half-transparent in the
    // faint one; the row and column just inside a cell's top-left corner
    // half-transparent in both; the rest transparent black.
    struct GridTexel
    {
        uint8_t plain[4];
        uint8_t faint[4];
    };
    static GridTexel gridTexel(uint32_t row, uint32_t column);

    // A ship turret's model, its instance and the four parts whose stroke
    // alpha its drawing sets.
    struct TurretArt
    {
        VectorModel* model = nullptr;
        VectorModelInstance* instance = nullptr;
        VectorModel* parts[4] = {};
    };

    GlobalResources() = default;
    // Releases whatever release() has not.
    ~GlobalResources();
    GlobalResources(const GlobalResources&) = delete;
    GlobalResources& operator=(const GlobalResources&) = delete;

    // Makes the textures and reads every model and image, in a fixed order.
    // False at the first model or image that cannot be read: what was made
    // before it stays, nothing after it is tried.
    bool init();
    // Gives back every texture and deletes every model (their GL objects
    // with them); the members are empty afterwards.
    void release();

    // ---- Generated textures ----
    ref_ptr<TextureObject> repairLineTexture;
    ref_ptr<TextureObject> repairCircleTexture;
    ref_ptr<TextureObject> sparkTexture;
    ref_ptr<TextureObject> trailTexture;
    ref_ptr<TextureObject> gridTexture;
    ref_ptr<TextureObject> gridFaintTexture;
    ref_ptr<TextureObject> gridGlowTexture;
    // The faint grid's colour with the plain grid's alpha: both grids in one
    // texture, for drawing the lit grid in one pass.
    ref_ptr<TextureObject> gridLinesTexture;
    ref_ptr<TextureObject> starTexture;
    ref_ptr<TextureObject> fineTrailTexture;
    // ---- Images ----
    ref_ptr<TextureObject> barrierTexture;
    ref_ptr<TextureObject> goalZoneTexture;
    ref_ptr<TextureObject> anomalyTextures[anomaly_count];

    // ---- Models, their instances and parts ----
    VectorModel* shipModel = nullptr;
    VectorModelInstance* shipInstance = nullptr;
    VectorModel* shipOutlineGlow = nullptr;
    VectorModel* shipOutline = nullptr;
    VectorModel* shipHealthLeftSide = nullptr;
    VectorModel* shipHealthRightSide = nullptr;

    VectorModel* shipInvulModel = nullptr;
    VectorModelInstance* shipInvulInstance = nullptr;
    VectorModel* invulRedGlow = nullptr;
    VectorModel* invulWhiteGlow = nullptr;

    VectorModel* shipShieldModel = nullptr;
    VectorModelInstance* shipShieldInstance = nullptr;
    VectorModel* shieldWhiteGlow = nullptr;
    VectorModel* shieldYellowGlow = nullptr;

    // The ship turrets, one per weapon; the four parts in the order the
    // turret's file names them (Phaser, Triple and Burst: NewScene, Barrel,
    // BarrelLeftSide, BarrelRightSide; Bouncer: BarrelTip, NewScene,
    // BarrelLeft, BarrelRight; Mine: UpLeft, UpRight, BottomLeft,
    // BottomRight).
    TurretArt turretPhaser;
    TurretArt turretBouncer;
    TurretArt turretTriple;
    TurretArt turretBurst;
    TurretArt turretMine;

    VectorModel* turretLevelModel = nullptr;
    VectorModelInstance* turretLevelInstance = nullptr;
    VectorModel* turretLevelBarrel = nullptr;
    VectorModel* turretLevelDome = nullptr;
    VectorModel* turretLevelBrokenModel = nullptr;
    VectorModelInstance* turretLevelBrokenInstance = nullptr;
    VectorModel* turretLevelBrokenDome = nullptr;

    VectorModel* healthKitModel = nullptr;
    VectorModelInstance* healthKitInstance = nullptr;

    VectorModel* reticleModel = nullptr;
    VectorModelInstance* reticleInstance = nullptr;
    VectorModel* reticleCircle = nullptr;
    VectorModel* reticlePointGlow = nullptr;
    VectorModel* reticleLargeCircleModel = nullptr;
    VectorModelInstance* reticleLargeCircleInstance = nullptr;

    VectorModel* speedZoneModel = nullptr;
    VectorModelInstance* speedZoneInstance = nullptr;

    VectorModel* nexusModel = nullptr;
    VectorModelInstance* nexusInstance = nullptr;
    VectorModel* nexusOff = nullptr;
    VectorModel* nexusOn = nullptr;

    VectorModel* asteroidModels[asteroid_count] = {};
    VectorModelInstance* asteroidInstances[asteroid_count] = {};

private:
    void makeFalloffTextures();
    void makeGridTextures();
    bool loadShipModels();
    bool loadTurretModels();
    bool loadHealthKit();
    bool loadReticles();
    bool loadSpeedZone();
    bool loadAsteroids();
    bool loadNexus();
    bool loadImages();

    // Reads path into a new model held in model; false, with model null,
    // when the file is rejected.
    bool readModel(const char* path, VectorModel*& model);
    // The same, then the model's instance.
    bool loadModel(const char* path, VectorModel*& model, VectorModelInstance*& instance);

    TextureManager textures;
};

} // namespace orvane
