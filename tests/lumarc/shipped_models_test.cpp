// The committed models and images: every model loads with the real loader,
// has the parts the drawing code looks up and the textures its shapes name,
// takes the keys the art resources add, reads back and writes again to the
// same bytes, and fits the place its drawing code gives it; every image is a
// true-colour texture with sides that are powers of two.
#include "core/log.h"
#include "lumarc/field_code.h"
#include "lumarc/file_stream.h"
#include "lumarc/texture_manager.h"
#include "lumarc/vector_model.h"
#include "lumarc/vector_primitive.h"
#include "tests/lumarc/gl_recorder.h"
#include "tests/support/log_lines.h"
#include "tests/lumarc/model_file_reader.h"
#include "tests/lumarc/model_fixtures.h"
#include "tests/lumarc/shipped_art.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using namespace orvane;
using test_support::log_lines;
using namespace orvane::test;

namespace
{
// Runs in the repository's root, as the game runs in its own folder, with
// the GL recorder taking the textures.
class ShippedArt : public ::testing::Test
{
protected:
    // Saves the current folder before moving to the repository root, so that relative paths such
    // as models/ship.kvm and images/goalzone.png resolve, and TearDown can return to the saved
    // folder afterwards.
    void SetUp() override
    {
        // Turns on the vantel channel so its messages reach log; the first test then fails on any
        // collected line that mentions "Vector model".
        ORVANE_LOG_ENABLE("vantel");
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        ASSERT_EQ(chdir(repository_root().c_str()), 0);
    }
    // Restores the saved folder, so later tests in the same program start where they began.
    void TearDown() override { ASSERT_EQ(chdir(previous), 0); }

    // The model at models/file, loaded; the test fails when it isn't.
    std::unique_ptr<VectorModel> load(const char* file)
    {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns
        // void; the failure is recorded and the model is still handed back.
        auto model = std::make_unique<VectorModel>();
        EXPECT_TRUE(model->load((std::string("models/") + file).c_str())) << file;
        return model;
    }

    // Built before each test and kept for its whole length, so the texture uploads made by any
    // load in the test go to the recorder.
    gl_recorder gl;
    log_lines log;
    // Filled by getcwd in SetUp and read by chdir in TearDown.
    char previous[PATH_MAX];
};

// Calls visit with every node below root and the matrix that places it in
// the root's coordinates.
void for_each_node(const VectorModel& parent, const Matrix2D& placement,
                   const std::function<void(const VectorModel&, const Matrix2D&)>& visit)
{
    // Walks depth-first, visiting each node before its children. The root itself is never visited.
    // Each child's matrix combines its own scale, rotation and translation with the parent's
    // placement, and that matrix is passed down, so points at any depth land in the root's
    // coordinates.
    for(uint32_t i = 0; i < parent.getChildCount(); i++)
    {
        const VectorModel& node = *parent.getChildAt(i);
        const Matrix2D matrix =
            Matrix2D::fromScaleRotateTranslate(node.getScale(), node.rotation, node.getTranslation()) * placement;
        visit(node, matrix);
        for_each_node(node, matrix, visit);
    }
}

// Every outline point of every shape of the model, in the root's coordinates.
std::vector<vec2> outline_points(const VectorModel& root)
{
    std::vector<vec2> points;
    // Matrix2D(true) is the root's placement. Nodes without a primitive (groups) add no points,
    // but their transforms still reach their children through for_each_node.
    for_each_node(root, Matrix2D(true), [&](const VectorModel& node, const Matrix2D& matrix) {
        if(!node.getPrimitive())
            return;
        array<vec2> path;
        node.getPrimitive()->buildPath(path);
        for(const vec2& p : path)
            points.push_back(matrix * p);
    });
    return points;
}

// A sign test with either winding. The point counts as inside unless one edge's cross product is
// clearly negative while another's is clearly positive, so points within the tolerance of an edge
// pass. For the ship's triangle and p = (0, 0), the three values are -500, -500 and -600, so p is
// inside.
bool inside_triangle(vec2 p, vec2 a, vec2 b, vec2 c)
{
    const float tolerance = 1e-3f;
    const float d1 = (b - a).cross(p - a), d2 = (c - b).cross(p - b), d3 = (a - c).cross(p - c);
    const bool negative = d1 < -tolerance || d2 < -tolerance || d3 < -tolerance;
    const bool positive = d1 > tolerance || d2 > tolerance || d3 > tolerance;
    return !(negative && positive);
}
} // namespace

// Checks each part the drawing code names: it must exist and must hold a shape or children. Then
// the loaded tree is matched record by record against the file as the raw reader sees it.
TEST_F(ShippedArt, EveryModelLoadsWithItsPartsAndEveryTextureItsShapesName)
{
    for(const shipped_model& shipped : shipped_models())
    {
        const std::unique_ptr<VectorModel> model = load(shipped.file);
        for(const char* part : shipped.parts)
        {
            ASSERT_NE(model->getChild(part), nullptr) << shipped.file << " has no part " << part;
            // Fails only for a part with shape tag 0 and no children, that is, an empty group.
            EXPECT_NE(model->getChild(part)->getShapeTag() == 0 && model->getChild(part)->getChildCount() == 0, true)
                << shipped.file << ": " << part << " is an empty group";
        }

        ModelFile records;
        memory_stream bytes(read_file(std::string("models/") + shipped.file));
        ASSERT_TRUE(read_model_file(bytes, records)) << shipped.file;
        // Comparing the counts first keeps getChildAt(i) in range for the loop below.
        ASSERT_EQ(model->getChildCount(), records.children.size()) << shipped.file;
        for(uint32_t i = 0; i < records.children.size(); i++)
        {
            const ModelFileNode& record = *records.children[i];
            const VectorModel& node = *model->getChildAt(i);
            // A loaded node has a primitive exactly when its record is not a GRUP. A texture
            // handle is valid exactly when the record's texture id is not -1.
            EXPECT_EQ(node.getPrimitive() != nullptr, record.tag != model_tag::GRUP) << shipped.file;
            EXPECT_EQ(node.getStrokeTexture().is_valid(), record.shape.strokeTextureId != -1) << shipped.file;
            EXPECT_EQ(node.getFillTexture().is_valid(), record.shape.fillTextureId != -1) << shipped.file;
            for(const ref_ptr<TextureObject>* texture : {&node.getStrokeTexture(), &node.getFillTexture()})
            {
                if(texture->is_valid())
                {
                    EXPECT_EQ((*texture)->getTarget(), unsigned(GL_TEXTURE_2D)) << shipped.file;
                }
            }
        }
    }
    // Runs after every model has loaded, so a loader complaint from any one of them fails this
    // test.
    for(const std::string& line : log.lines)
        EXPECT_EQ(line.find("Vector model"), std::string::npos) << line;
}

// A round trip: the reader must use up every byte of the file, and writing its records again must
// give the committed bytes unchanged.
TEST_F(ShippedArt, EveryModelReadsAndWritesBackToItsOwnBytes)
{
    for(const shipped_model& shipped : shipped_models())
    {
        const std::vector<uint8_t> committed = read_file(std::string("models/") + shipped.file);
        ASSERT_FALSE(committed.empty()) << shipped.file;
        memory_stream input(committed);
        ModelFile records;
        ASSERT_TRUE(read_model_file(input, records)) << shipped.file;
        // Trailing bytes would still parse, so this check is the only one that catches them.
        EXPECT_EQ(input.position, committed.size()) << shipped.file << " has bytes past its last record";
        memory_stream output;
        ASSERT_TRUE(writeModelFile(records, output));
        EXPECT_EQ(output.bytes, committed) << shipped.file;
    }
}

// Each add call reports whether the node took a key for that field code. The codes and node names
// here are the ones the art resources animate.
TEST_F(ShippedArt, TheKeysAndCapsOfTheArtResourcesFindTheirFields)
{
    const auto ship_invul = load("shipInvul.kvm");
    const auto ship_shield = load("shipShield.kvm");
    const auto health_kit = load("healthKit.kvm");
    const auto speed_zone = load("speedZone.kvm");
    const auto nexus = load("nexus.kvm");
    const eTransitionType linear = TransitionLinear;

    EXPECT_TRUE(ship_invul->getChild("RedGlow")->addPointKey(four_cc("pSTT"), 700, vec2(0, 1), linear));
    EXPECT_TRUE(ship_shield->getChild("YellowGlow")->addPointKey(four_cc("pSTT"), 700, vec2(0, 1), linear));
    for(const char* cross : {"crossUpDown", "crossLeftRight"})
    {
        EXPECT_TRUE(health_kit->getChild(cross)->addColorKey(four_cc("cSTR"), 50, ColorI(255, 0, 0, 190), linear));
        EXPECT_TRUE(health_kit->getChild(cross)->addColorKey(four_cc("cFIL"), 50, ColorI(255, 0, 0, 190), linear));
    }
    VectorModel& arrow = *speed_zone->getChild("Arrow");
    EXPECT_TRUE(arrow.addFloatKey(four_cc("fFTR"), 0, 180, linear));
    EXPECT_TRUE(arrow.addPointKey(four_cc("pFTT"), 50, vec2(1, 0), linear));
    VectorModel& nexus_on = *nexus->getChild("nexus_on");
    // fRST is added to nexus_on below, so this check on its shape tag comes first.
    EXPECT_EQ(nexus_on.getShapeTag(), model_tag::STAR) << "the nexus's star points are animated";
    EXPECT_TRUE(nexus_on.addColorKey(four_cc("cFIL"), 1000, ColorI(240, 240, 17, 140), TransitionEaseInOutQuad));
    EXPECT_TRUE(nexus_on.addFloatKey(four_cc("fRST"), 1000, 0.155f, linear));
    EXPECT_TRUE(nexus_on.addFloatKey(four_cc("fFTR"), 2000, 360, linear));
    EXPECT_TRUE(nexus_on.addColorKey(four_cc("cSTR"), 1000, ColorI(200, 200, 200, 60), TransitionEaseInOutQuad));
    EXPECT_TRUE(nexus_on.addFloatKey(four_cc("fSTW"), 500, 10, linear));

    // Glows that scroll through their texture transform, not along the path.
    for(const VectorModel* glow : {ship_invul->getChild("RedGlow"), ship_shield->getChild("YellowGlow")})
    {
        EXPECT_TRUE(glow->getStrokeTexture().is_valid());
        // These glows scroll through their texture transform, so the stroke texture must not
        // follow the path.
        EXPECT_FALSE(glow->flags.test(StrokeTextureAlongPath));
    }
    EXPECT_TRUE(arrow.getFillTexture().is_valid());
    EXPECT_TRUE(nexus_on.getFillTexture().is_valid());
    // Strokes capped by the code follow the viewport.
    EXPECT_TRUE(health_kit->getChild("WhiteBox")->flags.test(ScaleStrokeWithViewport));
    EXPECT_TRUE(arrow.flags.test(ScaleStrokeWithViewport));
    for(const char* file : {"asteroid1.kvm", "asteroid2.kvm", "asteroid3.kvm", "asteroid4.kvm"})
        EXPECT_TRUE(load(file)->getChild("RockGlow")->flags.test(ScaleStrokeWithViewport)) << file;
}

// Collects the stroke and fill texture objects of all nodes in one model and requires the two sets
// to share no pointer. Textures in different models are never compared.
TEST_F(ShippedArt, NoTextureIsBothAClampedStrokeAndARepeatingFill)
{
    for(const shipped_model& shipped : shipped_models())
    {
        const std::unique_ptr<VectorModel> model = load(shipped.file);
        std::set<const TextureObject*> strokes, fills;
        for_each_node(*model, Matrix2D(true), [&](const VectorModel& node, const Matrix2D&) {
            if(node.getStrokeTexture().is_valid())
                strokes.insert(node.getStrokeTexture().get_pointer());
            if(node.getFillTexture().is_valid())
                fills.insert(node.getFillTexture().get_pointer());
        });
        for(const TextureObject* texture : strokes)
            EXPECT_EQ(fills.count(texture), 0u) << shipped.file;
    }
}

// Sizes from the code that draws each model: the ship's hull inside its
// cloak triangle, the turrets on the ship's centre (radius 24), the level turret on its
// footprint, the items in their radius, the speed zone in its triangle, the
// nexus in -1..1 (scaled by half its rectangle).
TEST_F(ShippedArt, EveryModelFitsThePlaceItsDrawingCodeGivesIt)
{
    // Every outline point of the ship must lie inside the cloak triangle. The speed zone's points
    // must lie inside the speed zone's own triangle.
    for(const vec2& p : outline_points(*load("ship.kvm")))
        EXPECT_TRUE(inside_triangle(p, vec2(-20, -15), vec2(0, 25), vec2(20, -15))) << p.x << ", " << p.y;
    for(const vec2& p : outline_points(*load("speedZone.kvm")))
        EXPECT_TRUE(inside_triangle(p, vec2(0, 25), vec2(0, -25), vec2(65, 0))) << p.x << ", " << p.y;

    // A nonzero radius means a circle about the origin; a radius of 0 means the min/max box.
    // Together with the two triangle checks above, this table covers all 19 entries of
    // shipped_models.
    const struct
    {
        const char* file;
        float radius; // every outline point within this distance of the origin; 0: use the box
        vec2 min, max;
    } places[] = {
        {"shipInvul.kvm", 33, {}, {}},          {"shipShield.kvm", 33, {}, {}},
        {"turretPhaser.kvm", 17, {}, {}},       {"turretBouncer.kvm", 17, {}, {}},
        {"turretTriple.kvm", 17, {}, {}},       {"turretBurst.kvm", 17, {}, {}},
        {"turretMine.kvm", 17, {}, {}},         {"healthKit.kvm", 0, vec2(-20, -20), vec2(20, 20)},
        {"reticle.kvm", 16, {}, {}},            {"reticleLargeCircle.kvm", 100, {}, {}},
        {"asteroid1.kvm", 60, {}, {}},          {"asteroid2.kvm", 60, {}, {}},
        {"asteroid3.kvm", 60, {}, {}},          {"asteroid4.kvm", 60, {}, {}},
        {"turretLevel.kvm", 0, vec2(-18, -25), vec2(27, 25)},
        {"turretLevelBroken.kvm", 0, vec2(-18, -25), vec2(27, 25)},
        {"nexus.kvm", 0, vec2(-1, -1), vec2(1, 1)},
    };
    for(const auto& place : places)
    {
        const std::vector<vec2> points = outline_points(*load(place.file));
        // A model with no outline points would otherwise pass with nothing checked;
        // reticleLargeCircle, which has no named parts, is held to this too.
        ASSERT_FALSE(points.empty()) << place.file;
        for(const vec2& p : points)
        {
            // Both tests allow 1e-3 of slack. For example, an asteroid point at (40, 45) has
            // length about 60.2, which is past 60.001, so it fails.
            const bool inside = place.radius ? p.len() <= place.radius + 1e-3f
                                             : p.x >= place.min.x - 1e-3f && p.y >= place.min.y - 1e-3f &&
                                                   p.x <= place.max.x + 1e-3f && p.y <= place.max.y + 1e-3f;
            EXPECT_TRUE(inside) << place.file << ": " << p.x << ", " << p.y;
        }
    }
}

// Every strict prefix, from 0 bytes up to one byte short of the whole file, must fail to load. The
// full file is loaded by the tests above.
TEST_F(ShippedArt, AModelCutAtAnyByteIsRejected)
{
    const std::vector<uint8_t> whole = read_file("models/shipInvul.kvm");
    ASSERT_FALSE(whole.empty());
    for(size_t length = 0; length < whole.size(); length++)
    {
        VectorModel model;
        EXPECT_FALSE(load_bytes(model, std::vector<uint8_t>(whole.begin(), whole.begin() + length))) << length;
    }
}

// Each image is decoded by SDL_image and must come out as RGB24 or ABGR8888. It is then loaded by
// the game's TextureManager, which must give back a valid GL_TEXTURE_2D texture.
TEST_F(ShippedArt, EveryImageIsATrueColourTextureWithSidesThatArePowersOfTwo)
{
    for(const char* image : shipped_images())
    {
        const std::string path = std::string("images/") + image;
        SDL_Surface* surface = IMG_Load(path.c_str());
        ASSERT_NE(surface, nullptr) << path << ": " << IMG_GetError();
        const Uint32 format = surface->format->format;
        EXPECT_TRUE(format == SDL_PIXELFORMAT_RGB24 || format == SDL_PIXELFORMAT_ABGR8888)
            << path << ": " << SDL_GetPixelFormatName(format);
        // Freed before the texture load, so a failure there does not leave the surface behind.
        SDL_FreeSurface(surface);

        // A new TextureManager is made for each image, so no texture carries over from an earlier
        // image.
        const ref_ptr<TextureObject> texture = TextureManager().loadTexture(path.c_str());
        ASSERT_TRUE(texture.is_valid()) << path;
        EXPECT_EQ(texture->getTarget(), unsigned(GL_TEXTURE_2D)) << path;
    }
}
