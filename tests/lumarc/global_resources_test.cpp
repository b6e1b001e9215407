// The shared art: the grid texels, loading the committed art in its order
// with every part and animation, stopping at the first file that fails, a
// missing part that only skips its own keys, and giving everything back.
#include "lumarc/global_resources.h"

#include "core/log.h"
#include "lumarc/vector_model.h"
#include "tests/lumarc/gl_recorder.h"
#include "tests/lumarc/shipped_art.h"
#include "tests/support/log_lines.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace orvane;
using namespace orvane::test;

namespace
{

namespace fs = std::filesystem;

// Runs in a folder holding a copy of the committed models/ and images/,
// which a test may spoil, with the GL recorder taking the textures.
class ArtFolder : public ::testing::Test
{
protected:
    // Works on a temporary copy so that renaming, deleting or patching files never touches the
    // committed art. The chdir makes init's relative paths such as models/ship.kvm resolve inside
    // the copy.
    void SetUp() override
    {
        ORVANE_LOG_ENABLE("vantel");
        // The current folder is saved so that TearDown can return to it before the copy is
        // removed.
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        std::string pattern = (fs::temp_directory_path() / "orvane_art_XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place, so it needs the string's writable buffer.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        fs::copy(repository_root() + "/models", folder / "models");
        fs::copy(repository_root() + "/images", folder / "images");
        ASSERT_EQ(chdir(folder.c_str()), 0);
    }
    void TearDown() override
    {
        // The test leaves the folder before deleting it. If this ASSERT fails, the removal is
        // skipped.
        ASSERT_EQ(chdir(previous), 0);
        fs::remove_all(folder);
    }

    // Replaces the first occurrence of text in a file with replacement (of
    // the same length).
    void patch(const char* file, const std::string& text, const std::string& replacement)
    {
        // Only the first occurrence is replaced. A missing text fails the test before the file is
        // rewritten.
        std::vector<uint8_t> bytes = read_file(file);
        std::string contents(bytes.begin(), bytes.end());
        const size_t at = contents.find(text);
        ASSERT_NE(at, std::string::npos) << file;
        contents.replace(at, text.size(), replacement);
        FILE* out = fopen(file, "wb");
        ASSERT_NE(out, nullptr);
        fwrite(contents.data(), 1, contents.size(), out);
        fclose(out);
    }

    // This is built with the fixture, before SetUp, and lives for the whole test. Every GL call
    // that init and release make is recorded here instead of reaching a context.
    gl_recorder gl;
    test_support::log_lines log;
    fs::path folder;
    char previous[PATH_MAX];
};

bool playing(const VectorModelInstance* instance)
{
    // A null instance counts as not playing.
    return instance && instance->getPlayFlags().test(VectorModelInstance::PlayActive);
}

TEST(GridTexels, LinesEverySixteenAndAHalfLitRowAndColumnInsideEachCell)
{
    struct Row
    {
        uint32_t row, column;
        uint8_t plainAlpha, faintAlpha;
    };
    // A row or column on a multiple of 16 is a line: plain 255, faint 128. Row or column 1 or 13
    // inside a cell is half lit at 128. Column 14 and the cell's middle are unlit.
    const Row table[] = {
        {0, 5, 255, 128},   // a line
        {5, 0, 255, 128},   // a line
        {16, 200, 255, 128}, // the next line
        {1, 5, 128, 128},   // just inside the cell
        {5, 1, 128, 128},
        {1, 13, 128, 128},
        {1, 14, 0, 0},      // two short of the next line
        {14, 1, 0, 0},
        {7, 7, 0, 0},
        {1, 1, 128, 128},
    };
    for(const Row& expected : table)
    {
        const GlobalResources::GridTexel texel = GlobalResources::gridTexel(expected.row, expected.column);
        EXPECT_EQ(texel.plain[3], expected.plainAlpha) << expected.row << ", " << expected.column;
        EXPECT_EQ(texel.faint[3], expected.faintAlpha) << expected.row << ", " << expected.column;
        // The colour follows the alpha: lit texels are white and unlit ones are black.
        const uint8_t white = expected.plainAlpha ? 255 : 0;
        EXPECT_EQ(texel.plain[0], white);
        EXPECT_EQ(texel.faint[2], white);
    }
}

TEST_F(ArtFolder, TheCommittedArtLoadsWithEveryPartAndItsAnimations)
{
    GlobalResources art;
    ASSERT_TRUE(art.init());

    // The generated textures first, in order: five falloffs, the two grids,
    // the star and the fine trail.
    std::vector<double> sizes;
    // args[3] is glTexImage2D's width, after target, level and internal format.
    for(const gl_call& call : gl.of(gl_entry::glTexImage2D))
        sizes.push_back(call.args[3]);
    // This is an ASSERT so that the slice of ten below stays in range.
    ASSERT_GE(sizes.size(), 10u);
    EXPECT_EQ(std::vector<double>(sizes.begin(), sizes.begin() + 10),
              (std::vector<double>{32, 64, 32, 32, 256, 256, 256, 256, 32, 32}));
    for(const ref_ptr<TextureObject>* texture :
        {&art.repairLineTexture, &art.repairCircleTexture, &art.sparkTexture, &art.trailTexture, &art.gridTexture,
         &art.gridFaintTexture, &art.gridGlowTexture, &art.gridLinesTexture, &art.starTexture, &art.fineTrailTexture, &art.barrierTexture,
         &art.goalZoneTexture, &art.anomalyTextures[0], &art.anomalyTextures[3]})
        EXPECT_TRUE(texture->is_valid());

    for(VectorModel* part :
        {art.shipOutlineGlow, art.shipOutline, art.shipHealthLeftSide, art.shipHealthRightSide, art.invulRedGlow,
         art.invulWhiteGlow, art.shieldWhiteGlow, art.shieldYellowGlow, art.turretLevelBarrel, art.turretLevelDome,
         art.turretLevelBrokenDome, art.reticleCircle, art.reticlePointGlow, art.nexusOn, art.nexusOff})
        EXPECT_NE(part, nullptr);
    for(const GlobalResources::TurretArt* turret :
        {&art.turretPhaser, &art.turretBouncer, &art.turretTriple, &art.turretBurst, &art.turretMine})
    {
        EXPECT_NE(turret->instance, nullptr);
        for(int i = 0; i < 4; i++)
            EXPECT_NE(turret->parts[i], nullptr);
    }
    // Parts are indexed from the barrel tip at 0 to the bottom right at 3.
    EXPECT_STREQ(art.turretBouncer.parts[0]->getName(), "BarrelTip");
    EXPECT_STREQ(art.turretMine.parts[3]->getName(), "BottomRight");
    // Every asteroid's RockGlow child must exist with a stroke width of 28.
    for(uint32_t i = 0; i < GlobalResources::asteroid_count; i++)
        EXPECT_EQ(art.asteroidModels[i]->getChild("RockGlow")->getMaxStrokeWidth(), 28);

    // What loops: the two glows over 700 ms, the speed zone over 50, the
    // nexus over 2 s; the health kit's cross ping-pongs; the rest stands.
    EXPECT_TRUE(playing(art.shipInvulInstance));
    // End times are in milliseconds.
    EXPECT_EQ(art.shipInvulInstance->getEndTime(), 700);
    EXPECT_TRUE(playing(art.shipShieldInstance));
    EXPECT_TRUE(playing(art.speedZoneInstance));
    EXPECT_EQ(art.speedZoneInstance->getEndTime(), 50);
    EXPECT_TRUE(playing(art.nexusInstance));
    EXPECT_EQ(art.nexusInstance->getEndTime(), 2000);
    EXPECT_TRUE(art.healthKitInstance->getPlayFlags().test(VectorModelInstance::PlayPingPong));
    EXPECT_FALSE(playing(art.shipInstance));
    EXPECT_FALSE(playing(art.reticleInstance));
    EXPECT_TRUE(art.nexusOn->flags.test(RebuildShapeEveryDraw));
    EXPECT_EQ(art.healthKitModel->getChild("WhiteBox")->getMaxStrokeWidth(), 28);
    EXPECT_EQ(art.speedZoneModel->getChild("Arrow")->getMaxStrokeWidth(), 28);
}

// Each row removes one file: init fails there, what came before it is
// loaded, nothing after it is.
TEST_F(ArtFolder, TheFirstFileThatFailsStopsTheLoadInItsOrder)
{
    struct Row
    {
        const char* missing;
        // A pointer to member lets one loop check a different field per row. Null means that row
        // has no field to check.
        VectorModel* GlobalResources::*lastLoaded;
        VectorModel* GlobalResources::*firstEmpty;
    };
    // The rows follow init's order: ship, shield, turrets, health kit, speed zone, nexus, then
    // images. A missing image leaves every model loaded, so images come after all models.
    const Row table[] = {
        {"models/ship.kvm", nullptr, &GlobalResources::shipModel},
        {"models/shipShield.kvm", &GlobalResources::shipInvulModel, &GlobalResources::shipShieldModel},
        {"models/turretMine.kvm", &GlobalResources::shipShieldModel, &GlobalResources::turretLevelModel},
        {"models/healthKit.kvm", &GlobalResources::turretLevelBrokenModel, &GlobalResources::reticleModel},
        {"models/speedZone.kvm", &GlobalResources::reticleLargeCircleModel, &GlobalResources::nexusModel},
        {"models/nexus.kvm", &GlobalResources::speedZoneModel, &GlobalResources::nexusModel},
        {"images/spaceAnomaly1.png", &GlobalResources::nexusModel, nullptr},
    };
    for(const Row& row : table)
    {
        SCOPED_TRACE(row.missing);
        // The file is renamed away rather than deleted so it can be restored before the next row,
        // since the rows share one folder.
        fs::rename(row.missing, std::string(row.missing) + ".away");
        GlobalResources art;
        EXPECT_FALSE(art.init());
        if(row.lastLoaded)
        {
            EXPECT_NE(art.*row.lastLoaded, nullptr);
        }
        if(row.firstEmpty)
        {
            EXPECT_EQ(art.*row.firstEmpty, nullptr);
        }
        // Both stay null even when only spaceAnomaly1 is missing, so these textures load after the
        // anomaly images.
        EXPECT_TRUE(art.barrierTexture.is_null()) << "no image after the failure";
        EXPECT_TRUE(art.goalZoneTexture.is_null());
        fs::rename(std::string(row.missing) + ".away", row.missing);
    }

    // The last ship turret missing: the four before it are loaded.
    fs::rename("models/turretMine.kvm", "models/turretMine.kvm.away");
    {
        // Checks both halves of a turret entry: the mine's model and its instance are both left
        // null.
        GlobalResources art;
        EXPECT_FALSE(art.init());
        EXPECT_NE(art.turretBurst.model, nullptr);
        EXPECT_EQ(art.turretMine.model, nullptr);
        EXPECT_EQ(art.turretMine.instance, nullptr);
    }
    fs::rename("models/turretMine.kvm.away", "models/turretMine.kvm");

    // The shield model missing: the turrets and everything after stay empty.
    fs::remove("models/shipShield.kvm");
    // The shield model was removed outright, since nothing later in this test needs it and
    // TearDown deletes the folder.
    GlobalResources art;
    EXPECT_FALSE(art.init());
    EXPECT_NE(art.shipInvulInstance, nullptr);
    EXPECT_EQ(art.shipShieldModel, nullptr);
    EXPECT_EQ(art.shipShieldInstance, nullptr);
    EXPECT_EQ(art.turretPhaser.model, nullptr);
    EXPECT_EQ(art.asteroidModels[0], nullptr);
    EXPECT_TRUE(art.anomalyTextures[0].is_null());
    // The shield model fails, yet the spark texture exists, because generated textures are made
    // before any file is read.
    EXPECT_TRUE(art.sparkTexture.is_valid()) << "the generated textures come first";
}

TEST_F(ArtFolder, TheLastImagesFailTheLoadToo)
{
    for(const char* image : {"images/circuitboard.jpg", "images/goalzone.png"})
    {
        SCOPED_TRACE(image);
        fs::rename(image, std::string(image) + ".away");
        GlobalResources art;
        EXPECT_FALSE(art.init());
        // The last anomaly texture loaded, so circuitboard.jpg and goalzone.png are read after all
        // anomaly images. Either one missing leaves the goal zone null.
        EXPECT_TRUE(art.anomalyTextures[3].is_valid());
        EXPECT_TRUE(art.goalZoneTexture.is_null());
        fs::rename(std::string(image) + ".away", image);
    }
}

TEST_F(ArtFolder, AShieldWithoutItsYellowGlowLoadsAndStandsStill)
{
    // The same-length patch keeps the file otherwise intact, but no part is named YellowGlow any
    // more. The glow stays null, and init still succeeds.
    patch("models/shipShield.kvm", "YellowGlow", "YellowGlox");
    GlobalResources art;
    ASSERT_TRUE(art.init());
    EXPECT_EQ(art.shieldYellowGlow, nullptr);
    EXPECT_NE(art.shieldWhiteGlow, nullptr);
    EXPECT_FALSE(playing(art.shipShieldInstance)) << "no keys, no animation";
    EXPECT_TRUE(playing(art.shipInvulInstance));
}

TEST_F(ArtFolder, ReleaseGivesBackEveryTextureAndModel)
{
    {
        GlobalResources art;
        ASSERT_TRUE(art.init());
        // Each texture made must be deleted once by release.
        const uint64_t made = gl.count(gl_entry::glGenTextures);
        art.release();
        EXPECT_EQ(gl.count(gl_entry::glDeleteTextures), made);
        EXPECT_EQ(art.shipModel, nullptr);
        EXPECT_EQ(art.nexusOn, nullptr);
        EXPECT_EQ(art.turretMine.parts[2], nullptr);
        EXPECT_TRUE(art.sparkTexture.is_null());
        // Clears what release recorded, so that the check below sees only calls made by the
        // destructor when art leaves scope.
        gl.clear();
    }
    // The recorder keeps calls, so an empty list means the destructor made no GL call after
    // release.
    EXPECT_EQ(gl.calls.size(), 0u) << "nothing is left for the destructor";
}

} // namespace
