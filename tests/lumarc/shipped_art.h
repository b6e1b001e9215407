#pragma once
// The game's shipped art as the drawing code needs it: every model file with
// the parts (direct children of the root) that code looks up by name, the
// six images, the repository folder they lie in, and a file's bytes.

#include "tests/support/source_path.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace orvane::test
{

struct shipped_model
{
    const char* file; // under models/
    std::vector<const char*> parts;
};

inline const std::vector<shipped_model>& shipped_models()
{
    static const std::vector<shipped_model> models = {
        {"ship.kvm", {"ShipOutlineGlow", "ShipOutline", "HealthLeftSide", "HealthRightSide"}},
        {"shipInvul.kvm", {"RedGlow", "WhiteGlow"}},
        {"shipShield.kvm", {"WhiteGlow", "YellowGlow"}},
        {"turretPhaser.kvm", {"NewScene", "Barrel", "BarrelLeftSide", "BarrelRightSide"}},
        {"turretBouncer.kvm", {"BarrelTip", "NewScene", "BarrelLeft", "BarrelRight"}},
        {"turretTriple.kvm", {"NewScene", "Barrel", "BarrelLeftSide", "BarrelRightSide"}},
        {"turretBurst.kvm", {"NewScene", "Barrel", "BarrelLeftSide", "BarrelRightSide"}},
        {"turretMine.kvm", {"UpLeft", "UpRight", "BottomLeft", "BottomRight"}},
        {"turretLevel.kvm", {"Barrel", "Dome"}},
        {"turretLevelBroken.kvm", {"Dome"}},
        {"healthKit.kvm", {"crossUpDown", "crossLeftRight", "WhiteBox"}},
        {"reticle.kvm", {"Circle", "PointGlow"}},
        {"reticleLargeCircle.kvm", {}},
        {"speedZone.kvm", {"Arrow"}},
        {"nexus.kvm", {"nexus_off", "nexus_on"}},
        {"asteroid1.kvm", {"RockGlow"}},
        {"asteroid2.kvm", {"RockGlow"}},
        {"asteroid3.kvm", {"RockGlow"}},
        {"asteroid4.kvm", {"RockGlow"}},
    };
    return models;
}

inline const std::vector<const char*>& shipped_images()
{
    static const std::vector<const char*> images = {"spaceAnomaly1.png", "spaceAnomaly.png", "spaceAnomaly2.png",
                                                    "spaceAnomaly4.png", "circuitboard.jpg",  "goalzone.png"};
    return images;
}

// The repository's root, which holds models/ and images/ (the game loads
// them relative to its working directory).
inline std::string repository_root()
{
    return beside_source(__FILE__, "../.."); // <root>/tests/lumarc/shipped_art.h
}

// Every byte of the file at path; none when it cannot be opened.
inline std::vector<uint8_t> read_file(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if(!file)
        return bytes;
    for(int c; (c = fgetc(file)) != EOF;)
        bytes.push_back(uint8_t(c));
    fclose(file);
    return bytes;
}

} // namespace orvane::test
