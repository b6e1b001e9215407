/*
 * Pairs each model file name with the function that fills it; artgen walks this table in order and
 * writes one file per entry.
 */
#include "tools/artgen/art_models.h"

namespace artgen
{

const ModelRecipe modelRecipes[] = {
    {"ship.kvm", describeShip},
    {"shipInvul.kvm", describeShipInvul},
    {"shipShield.kvm", describeShipShield},
    {"turretPhaser.kvm", describeTurretPhaser},
    {"turretBouncer.kvm", describeTurretBouncer},
    {"turretTriple.kvm", describeTurretTriple},
    {"turretBurst.kvm", describeTurretBurst},
    {"turretMine.kvm", describeTurretMine},
    {"turretLevel.kvm", describeTurretLevel},
    {"turretLevelBroken.kvm", describeTurretLevelBroken},
    {"healthKit.kvm", describeHealthKit},
    {"reticle.kvm", describeReticle},
    {"reticleLargeCircle.kvm", describeReticleLargeCircle},
    {"speedZone.kvm", describeSpeedZone},
    {"asteroid1.kvm", describeAsteroid1},
    {"asteroid2.kvm", describeAsteroid2},
    {"asteroid3.kvm", describeAsteroid3},
    {"asteroid4.kvm", describeAsteroid4},
    {"nexus.kvm", describeNexus},
};

// Taken from the table's size, so a new entry is counted without changing this line; the header's
// comment still gives 19.
const unsigned modelRecipeCount = sizeof(modelRecipes) / sizeof(modelRecipes[0]);

} // namespace artgen
