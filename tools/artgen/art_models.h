#pragma once
// The vector models of the game: each is described in code as model-file
// records and written to models/<fileName> by artgen.

#include "lumarc/model_file.h"

namespace artgen
{

struct ModelRecipe
{
    const char* fileName;                // under models/
    void (*describe)(orvane::ModelFile&); // fills an empty file
};

// The 19 models, in the order the art resources load them.
extern const ModelRecipe modelRecipes[];
extern const unsigned modelRecipeCount;

// ship_models.cpp
void describeShip(orvane::ModelFile& file);
void describeShipInvul(orvane::ModelFile& file);
void describeShipShield(orvane::ModelFile& file);
// turret_models.cpp
void describeTurretPhaser(orvane::ModelFile& file);
void describeTurretBouncer(orvane::ModelFile& file);
void describeTurretTriple(orvane::ModelFile& file);
void describeTurretBurst(orvane::ModelFile& file);
void describeTurretMine(orvane::ModelFile& file);
void describeTurretLevel(orvane::ModelFile& file);
void describeTurretLevelBroken(orvane::ModelFile& file);
// item_models.cpp
void describeHealthKit(orvane::ModelFile& file);
void describeReticle(orvane::ModelFile& file);
void describeReticleLargeCircle(orvane::ModelFile& file);
void describeSpeedZone(orvane::ModelFile& file);
void describeNexus(orvane::ModelFile& file);
// asteroid_models.cpp
void describeAsteroid1(orvane::ModelFile& file);
void describeAsteroid2(orvane::ModelFile& file);
void describeAsteroid3(orvane::ModelFile& file);
void describeAsteroid4(orvane::ModelFile& file);

} // namespace artgen
