// The model loader over crafted bytes: the layout's edge cases, the limits
// on nesting and counts, files cut at every byte, and the textures a file
// may and may not make (falloff sizes and ramps, image names and sizes).
#include "core/log.h"
#include "lumarc/file_stream.h"
#include "lumarc/poly_line.h"
#include "lumarc/simple_mesh.h"
#include "lumarc/texture_manager.h"
#include "lumarc/vector_model.h"
#include "tests/lumarc/gl_recorder.h"
#include "tests/support/log_lines.h"
#include "tests/lumarc/model_fixtures.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace orvane;
using test_support::log_lines;
using namespace orvane::test;

namespace
{
// Raw bytes of a model file, for layouts the writer would never make.
struct raw_file
{
    // Each writer appends to the one stream and returns the builder, so a chain of calls lays the
    // bytes down in the order they are written.
    raw_file& i32(int32_t value)
    {
        write_i32(stream, value);
        return *this;
    }
    // Passes the tag's 32 bits through as a signed value, so tags and counts go through the same
    // integer writer.
    raw_file& tag(uint32_t value) { return i32(int32_t(value)); }
    raw_file& f32(float value)
    {
        write_f32(stream, value);
        return *this;
    }
    // Only the name is set; every other field of the object record keeps its default. The record
    // writes itself, so the layout is the one the loader reads.
    raw_file& object(const char* name = "")
    {
        ObjectData record;
        set_name(record.name, name);
        record.write(stream);
        return *this;
    }
    // The default -1 ids refer to no texture. Tests pass the id of a texture entry to make the
    // shape use it for its stroke, its fill or both.
    raw_file& shape_record(int32_t stroke_texture = -1, int32_t fill_texture = -1)
    {
        ShapeData record;
        record.strokeTextureId = stroke_texture;
        record.fillTextureId = fill_texture;
        record.write(stream);
        return *this;
    }
    raw_file& flag(bool value)
    {
        write_flag(stream, value);
        return *this;
    }
    // Three floats, two zeros and then the radius. In these tests they always follow a CIRC tag,
    // the object record and the shape record.
    raw_file& circle(float radius = 5) { return f32(0).f32(0).f32(radius); }
    // Within a texture group the loader wants a TXTR tag before every texture record. A group
    // holding any other tag rejects the file.
    raw_file& texture(const TextureData& record)
    {
        tag(model_tag::TXTR);
        record.write(stream);
        return *this;
    }
    // A falloff-less texture entry whose name is the length bytes at name,
    // zero bytes included.
    raw_file& texture_named(int32_t id, const char* name, uint8_t length)
    {
        // One length byte, then exactly that many bytes from name, so a zero byte inside the name
        // is written rather than ending it. Two zero integers, a zero float and a false flag then
        // complete the record.
        tag(model_tag::TXTR).i32(id);
        stream.write(1, &length);
        stream.write(length, name);
        return i32(0).i32(0).f32(0).flag(false);
    }
    // The header and the root's record, then the entry count.
    raw_file& header(int32_t entries) { return tag(model_tag::SCEN).object().i32(entries); }

    // The bytes the tests hand to load_bytes, read straight from stream.bytes.
    memory_stream stream;
};

// Each test gets a fresh root model and a fresh log capture. Enabling the "vantel" channel in
// SetUp is what puts the loader's messages into log.lines, which the tests search with contains.
class ModelLoader : public ::testing::Test
{
protected:
    void SetUp() override { ORVANE_LOG_ENABLE("vantel"); }

    // Both overloads load into root. A raw_file hands over its bytes as written, and a ModelFile
    // is first turned into bytes by bytes_of.
    bool load(const raw_file& file) { return load_bytes(root, file.stream.bytes); }
    bool load(const ModelFile& file) { return load_bytes(root, bytes_of(file)); }

    gl_recorder gl;
    log_lines log;
    VectorModel root;
};

// The bytes of shipInvul.kvm as the generator writes it: a texture group,
// a textured polygon and a circle.
std::vector<uint8_t> textured_file()
{
    // Texture 0 is a falloff texture of ramp 0 and size 64, and RedGlow's stroke uses it. Loading
    // the whole file therefore also resolves a texture id, on top of reading a group and two
    // shapes.
    ModelFile file;
    file.textures.push_back(falloff_record(0, 0, 64));
    ShapeData glow = stroke_only(8);
    glow.strokeTextureId = 0;
    file.children.push_back(
        shape_node("RedGlow", polygon_primitive(true, {vec2(0, 0), vec2(30, 10), vec2(10, 30)}), glow));
    file.children.push_back(group_node("Rings", {shape_node("WhiteGlow", circle_primitive(28))}));
    return bytes_of(file);
}
} // namespace

// ---- The layout ----

TEST_F(ModelLoader, TheSmallestFileIsARootWithNoChildren)
{
    const std::vector<uint8_t> smallest = {0x4E, 0x45, 0x43, 0x53, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00,
                                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00,
                                           0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
    // These exact bytes must load with no log output at all, giving a root with no children, an
    // empty name and a scale of (1, 1).
    ASSERT_TRUE(load_bytes(root, smallest));
    EXPECT_EQ(root.getChildCount(), 0u);
    EXPECT_STREQ(root.getName(), "");
    EXPECT_EQ(root.getScale(), vec2(1, 1));
    EXPECT_TRUE(log.lines.empty());

    // Changing only the first byte breaks the header tag. The reason names byte 4, the position
    // once the four-byte tag has been read.
    std::vector<uint8_t> not_a_model = smallest;
    not_a_model[0] = 'X';
    // A separate model, so the failed load cannot disturb the root loaded above.
    VectorModel other;
    EXPECT_FALSE(load_bytes(other, not_a_model));
    EXPECT_TRUE(log.contains("rejected at byte 4: it does not start with the tag SCEN")) << log.lines[0];
}

TEST_F(ModelLoader, NodesTakeTheirRecordsAndChildrenKeepFileOrder)
{
    ModelFile file;
    // Each field gets a value other than its default, so every one can be seen to have been
    // carried into the node.
    ShapeData style;
    style.strokeWidth = 2.5f;
    style.cornerAngle = 30;
    style.strokeColor = ColorI(1, 2, 3, 4);
    style.viewportScaledStroke = true;
    style.strokeTextureAlongPath = true;
    style.strokeTextureTransform = Matrix2D::fromScaleRotateTranslate(vec2(2, 3), 30, vec2(4, 5));
    style.fillColor = ColorI(5, 6, 7, 8);
    style.fillTextureTransform = Matrix2D::fromScaleTranslate(vec2(0.5f, 0.25f), vec2(6, 7));
    const Matrix2D placement = Matrix2D::fromScaleRotateTranslate(vec2(2, 2), 45, vec2(10, -20));
    file.children.push_back(group_node("Empty", {}));
    file.children.push_back(shape_node("Styled", rect_primitive(vec2(1, 2), vec2(3, 4)), style, placement));
    file.children.push_back(shape_node("Hidden", line_primitive(vec2(0, 0), vec2(1, 1))));
    // The visible flag is cleared on the last child after it is built, so only the third node
    // should load hidden.
    file.children.last()->object.visible = false;
    ASSERT_TRUE(load(file));

    ASSERT_EQ(root.getChildCount(), 3u);
    EXPECT_STREQ(root.getChildAt(0)->getName(), "Empty");
    EXPECT_EQ(root.getChildAt(0)->getChildCount(), 0u);
    EXPECT_EQ(root.getChildAt(0)->getPrimitive(), nullptr);
    EXPECT_FALSE(root.getChildAt(2)->isVisible());

    const VectorModel& node = *root.getChildAt(1);
    EXPECT_EQ(node.getShapeTag(), model_tag::RECT);
    // The flags are compared as one value, so a missing bit or any extra bit fails.
    EXPECT_EQ(uint32_t(node.flags), StrokeEnabled | FillEnabled | FillTextureFollowsTransform | ScaleStrokeWithViewport |
                              StrokeTextureAlongPath);
    EXPECT_EQ(node.getStrokeWidth(), 2.5f);
    EXPECT_EQ(node.getCornerAngle(), 30);
    EXPECT_EQ(node.getStrokeGeometry()->cornerAngle, 30);
    EXPECT_EQ(node.strokeColor.a, 4);
    EXPECT_EQ(node.fillColor.r, 5);
    EXPECT_EQ(node.getTransform().tx, 10);
    // Rotation and scale are recovered from the placement matrix and so are compared within a
    // tolerance. The translation is compared exactly.
    EXPECT_NEAR(node.rotation, 45, 1e-4);
    EXPECT_NEAR(node.getScale().x, 2, 1e-5);
    EXPECT_EQ(node.getTranslation(), vec2(10, -20));
    EXPECT_NEAR(node.getStrokeTexRotation(), 30, 1e-4);
    EXPECT_NEAR(node.getStrokeTexScale().y, 3, 1e-5);
    EXPECT_EQ(node.getStrokeTexTranslation(), vec2(4, 5));
    EXPECT_EQ(node.getFillTexScale(), vec2(0.5f, 0.25f));
    EXPECT_EQ(node.getFillTexTranslation(), vec2(6, 7));
    // The fill was built with the fill texture transform: (1, 2) -> (6.5, 7.5).
    const SimpleMesh& fill = *node.getFillMesh();
    EXPECT_EQ(fill.texCoords[1], vec2(6.5f, 7.5f));
    // The extent (3, 4) is the second argument given to rect_primitive.
    EXPECT_EQ(static_cast<RectPrimitive*>(node.getPrimitive())->extent, vec2(3, 4));
}

TEST_F(ModelLoader, ANameOf255BytesIsReadWhole)
{
    const std::string name(255, 'n');
    ModelFile file;
    file.children.push_back(shape_node(name.c_str(), circle_primitive(1)));
    ASSERT_TRUE(load(file));
    // Finding the node by the full 255-byte name shows that no byte of it was dropped.
    EXPECT_EQ(root.getChild(name.c_str()), root.getChildAt(0));
}

TEST_F(ModelLoader, APolygonWithANegativeCountHasNoPoints)
{
    raw_file file;
    // A POLY record whose point count is -5 and which has no point bytes after it. The loader
    // accepts it and makes an empty point list and an empty stroke.
    file.header(1).tag(model_tag::POLY).object("Empty").shape_record().flag(true).i32(-5);
    ASSERT_TRUE(load(file));
    const VectorModel& node = *root.getChild("Empty");
    EXPECT_TRUE(static_cast<PolygonPrimitive*>(node.getPrimitive())->points.is_empty());
    EXPECT_TRUE(node.getStrokeGeometry()->strokeVertices.is_empty());
}

TEST_F(ModelLoader, TagsOutOfPlaceRejectTheFile)
{
    // Each case builds its own bytes. The reason is a piece of text the log must contain once that
    // case is rejected.
    const struct
    {
        const char* what;
        raw_file file;
        const char* reason;
    } cases[] = {
        {"a texture group holding another tag after a texture",
         raw_file().header(1).tag(model_tag::TGRP).i32(2).texture(falloff_record(0)).tag(model_tag::CIRC).object(),
         "a texture group holds a tag other than TXTR"},
        {"a texture group inside a group",
         raw_file().header(1).tag(model_tag::GRUP).object().i32(1).tag(model_tag::TGRP).object(),
         "a node tag is neither GRUP nor a shape"},
        {"an unknown node tag", raw_file().header(1).tag(four_cc("BLOB")).object(),
         "a node tag is neither GRUP nor a shape"},
        {"the header tag inside", raw_file().header(1).tag(model_tag::SCEN).object(),
         "a node tag is neither GRUP nor a shape"},
    };
    for(const auto& c : cases)
    {
        VectorModel model;
        // Each case uses a new model and starts from an empty log, so contains sees only that
        // case's messages.
        log.lines.clear();
        EXPECT_FALSE(load_bytes(model, c.file.stream.bytes)) << c.what;
        EXPECT_TRUE(log.contains(c.reason)) << c.what;
    }
}

TEST_F(ModelLoader, TexturesResolveOnlyFromEarlierEntriesAndTheFirstOfAnIdWins)
{
    raw_file file;
    file.header(4);
    // Four root entries: this group, two circles and a later group. Both textures here have id 3,
    // one 16 wide and one 32 wide.
    file.tag(model_tag::TGRP).i32(2).texture(falloff_record(3, 0, 16)).texture(falloff_record(3, 0, 32));
    // Early uses id 3 for both its stroke and its fill. It gets the 16-wide texture, the first one
    // with that id, and the very same object for both.
    file.tag(model_tag::CIRC).object("Early").shape_record(3, 3).circle();
    // Texture 9 comes only in a later group, so when Late is read it does not resolve. The file
    // still loads, Late has no stroke texture, and a log line names the node and the id.
    file.tag(model_tag::CIRC).object("Late").shape_record(9, -1).circle();
    file.tag(model_tag::TGRP).i32(1).texture(falloff_record(9, 0, 16));
    ASSERT_TRUE(load(file));

    const VectorModel& early = *root.getChild("Early");
    ASSERT_TRUE(early.getStrokeTexture().is_valid());
    EXPECT_EQ(early.getStrokeTexture()->getWidth(), 16u) << "the first texture of id 3";
    EXPECT_EQ(early.getFillTexture().get_pointer(), early.getStrokeTexture().get_pointer());
    EXPECT_TRUE(root.getChild("Late")->getStrokeTexture().is_null());
    EXPECT_TRUE(log.contains("\"Late\" is drawn without texture 9")) << (log.lines.empty() ? "" : log.lines[0]);
}

TEST_F(ModelLoader, NodesReadBeforeARejectionStayAndTheRejectedChildIsFreed)
{
    raw_file file;
    file.header(2);
    file.tag(model_tag::CIRC).object("Good").shape_record().circle();
    // Bad says it has 2 children. Fine is read as the first, so the JUNK tag below is read as
    // Bad's second child and rejects the file.
    file.tag(model_tag::GRUP).object("Bad").i32(2).tag(model_tag::CIRC).object("Fine").shape_record().circle();
    file.tag(four_cc("JUNK")).object();
    EXPECT_FALSE(load(file));
    // Bad is not attached to the root, even though its child Fine was read before the rejection.
    ASSERT_EQ(root.getChildCount(), 1u) << "the rejected group and its subtree are gone";
    EXPECT_STREQ(root.getChildAt(0)->getName(), "Good");
}

// ---- Limits ----

namespace
{
// A chain of groups depth deep below the root, each holding the next.
raw_file nested_groups(uint32_t depth)
{
    // The root's one entry is the first group. Each group holds one child, the next group, except
    // the last, which holds none.
    raw_file file;
    file.header(1);
    for(uint32_t level = 0; level < depth; level++)
        file.tag(model_tag::GRUP).object().i32(level + 1 < depth ? 1 : 0);
    return file;
}
} // namespace

TEST_F(ModelLoader, GroupsNestUpToTheLimitAndNoDeeper)
{
    // max_depth + 1 groups loads. One more group is rejected with the depth message, and the
    // 10000-deep chain must be refused as well.
    EXPECT_TRUE(load(nested_groups(model_limits::max_depth + 1))) << "the root's child and 32 groups below it";
    VectorModel deeper;
    EXPECT_FALSE(load_bytes(deeper, nested_groups(model_limits::max_depth + 2).stream.bytes));
    EXPECT_TRUE(log.contains("groups nest deeper than 32"));
    VectorModel far_deeper;
    EXPECT_FALSE(load_bytes(far_deeper, nested_groups(10000).stream.bytes));
}

TEST_F(ModelLoader, CountsAboveTheirLimitOrTheBytesLeftAreRefusedBeforeAnythingIsMade)
{
    // A group claiming 4097 children with the bytes for every one of them present. The refusal
    // must therefore come from the 4096 limit and not from running out of bytes.
    raw_file many_children = raw_file().header(1).tag(model_tag::GRUP).object().i32(4097);
    for(int i = 0; i < 4097; i++)
        many_children.tag(model_tag::GRUP).object().i32(0);
    // Two groups of 600 are each under 1024, but together they make 1200. Ids 0 to 599 repeat in
    // the second group, so the limit counts entries rather than distinct ids.
    raw_file many_textures = raw_file().header(2).tag(model_tag::TGRP).i32(600);
    for(int i = 0; i < 600; i++)
        many_textures.texture(falloff_record(i, 0, 1));
    many_textures.tag(model_tag::TGRP).i32(600);
    for(int i = 0; i < 600; i++)
        many_textures.texture(falloff_record(i, 0, 1));
    // 1025 points with all of their bytes present, so the refusal comes from the count itself and
    // not from the bytes left.
    raw_file many_points = raw_file().header(1).tag(model_tag::POLY).object().shape_record().flag(false).i32(1025);
    for(int i = 0; i < 1025; i++)
        many_points.f32(float(i)).f32(0);

    const struct
    {
        const char* what;
        raw_file file;
        const char* reason;
    } cases[] = {
        {"entries", raw_file().header(INT32_MAX), "more entries than it has bytes for"},
        {"children of a group", raw_file().header(1).tag(model_tag::GRUP).object().i32(INT32_MAX),
         "more than 4096 children"},
        {"children with their bytes", many_children, "more than 4096 children"},
        {"children without their bytes", raw_file().header(1).tag(model_tag::GRUP).object().i32(2),
         "more children than the file has bytes for"},
        {"textures", raw_file().header(1).tag(model_tag::TGRP).i32(INT32_MAX), "more than 1024 textures"},
        {"textures over two groups", many_textures, "more than 1024 textures"},
        {"textures without their bytes", raw_file().header(1).tag(model_tag::TGRP).i32(3),
         "more textures than the file has bytes for"},
        {"polygon points", raw_file().header(1).tag(model_tag::POLY).object().shape_record().flag(false).i32(INT32_MAX),
         "a primitive record"},
        {"polygon points with their bytes", many_points, "a primitive record"},
    };
    for(const auto& c : cases)
    {
        VectorModel model;
        log.lines.clear();
        EXPECT_FALSE(load_bytes(model, c.file.stream.bytes)) << c.what;
        EXPECT_TRUE(log.contains(c.reason)) << c.what << ": " << (log.lines.empty() ? "" : log.lines[0]);
    }
}

TEST_F(ModelLoader, AFileCutAtAnyByteIsRejected)
{
    const std::vector<uint8_t> whole = textured_file();
    // The whole file must load first. Otherwise the failures below would prove nothing about
    // cutting.
    ASSERT_TRUE(load_bytes(root, whole));
    for(size_t length = 0; length < whole.size(); length++)
    {
        VectorModel model;
        // A prefix of length bytes, from 0 up to one short of the whole file. Every prefix must
        // fail, each loaded into a fresh model.
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + length);
        EXPECT_FALSE(load_bytes(model, cut)) << "cut to " << length << " bytes";
    }
}

// ---- Falloff textures ----

TEST_F(ModelLoader, FalloffTexturesNeedARampOfZeroToSixAndAPowerOfTwoSizeUpTo1024)
{
    // The accepted ramps run from 0 to 6 and the accepted sizes are powers of two from 1 to 1024.
    // 48 is not a power of two, 2048 is over the limit, and 0, -16 and INT32_MIN are not positive.
    const struct
    {
        int32_t ramp;
        int32_t size;
        bool made;
    } cases[] = {
        {0, 1, true},     {6, 16, true},    {3, 1024, true},   {-1, 16, false}, {7, 16, false},
        {0, 0, false},    {0, -16, false},  {0, 48, false},    {0, 2048, false}, {0, INT32_MIN, false},
    };
    for(const auto& c : cases)
    {
        raw_file file;
        // Two root entries: a group holding texture 1 and a circle whose stroke uses it.
        file.header(2).tag(model_tag::TGRP).i32(1).texture(falloff_record(1, c.ramp, c.size));
        file.tag(model_tag::CIRC).object("Shape").shape_record(1).circle();
        VectorModel model;
        log.lines.clear();
        ASSERT_TRUE(load_bytes(model, file.stream.bytes)) << "a texture that can't be made doesn't reject the file";
        const ref_ptr<TextureObject>& texture = model.getChild("Shape")->getStrokeTexture();
        EXPECT_EQ(texture.is_valid(), c.made) << "ramp " << c.ramp << ", size " << c.size;
        if(c.made)
        {
            EXPECT_EQ(texture->getWidth(), unsigned(c.size));
            // Falloff textures are made as 2D textures of the recorded size.
            EXPECT_EQ(texture->getTarget(), unsigned(GL_TEXTURE_2D));
        }
        else
            EXPECT_TRUE(log.contains("Vector model texture 1 not made")) << "ramp " << c.ramp << ", size " << c.size;
    }
}

// ---- Image textures ----

// Runs in a directory of its own holding images/ with a 32 x 16 and a
// 48 x 32 image, and goes back afterwards.
class ModelImages : public ModelLoader
{
protected:
    // mkdtemp replaces the XXXXXX in place, so pattern becomes the new directory's path. The
    // working directory is saved before the chdir so TearDown can return to it, and the images are
    // written into images/ so they are found by paths beginning "./images/".
    void SetUp() override
    {
        ModelLoader::SetUp();
        char pattern[] = "/tmp/lumarc_model_images_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        ASSERT_EQ(mkdir((directory + "/images").c_str(), 0755), 0);
        write_image("wide.png", 32, 16);
        write_image("odd.png", 48, 32);
        ASSERT_EQ(chdir(directory.c_str()), 0);
    }
    // The test goes back to the old directory first. The images are unlinked before their folders,
    // because rmdir removes only empty directories.
    void TearDown() override
    {
        ASSERT_EQ(chdir(previous), 0);
        for(const char* name : {"wide.png", "odd.png"})
            unlink((directory + "/images/" + name).c_str());
        rmdir((directory + "/images").c_str());
        rmdir(directory.c_str());
    }

    void write_image(const char* name, int width, int height)
    {
        // A 32-bit RGBA surface filled with a single colour. IMG_SavePNG returns 0 when it
        // succeeds.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface, nullptr);
        SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 100, 50, 255));
        ASSERT_EQ(IMG_SavePNG(surface, (directory + "/images/" + name).c_str()), 0);
        SDL_FreeSurface(surface);
    }

    // Loads a file whose one texture record is record, used by a circle's
    // fill; the texture the circle got.
    ref_ptr<TextureObject> fill_texture_of(const TextureData& record)
    {
        // Two root entries: a group holding only this record and a circle whose fill uses
        // record.id and whose stroke uses no texture.
        raw_file file;
        file.header(2).tag(model_tag::TGRP).i32(1).texture(record);
        file.tag(model_tag::CIRC).object("Shape").shape_record(-1, record.id).circle();
        VectorModel model;
        EXPECT_TRUE(load_bytes(model, file.stream.bytes));
        return model.getChild("Shape")->getFillTexture();
    }

    std::string directory;
    // Holds the directory from before the chdir, for TearDown.
    char previous[PATH_MAX];
};

TEST_F(ModelImages, AnImageWithSidesThatArePowersOfTwoIsMadeFromTheImagesFolder)
{
    const ref_ptr<TextureObject> texture = fill_texture_of(image_record(4, "wide.png"));
    ASSERT_TRUE(texture.is_valid());
    EXPECT_EQ(texture->getWidth(), 32u);
    EXPECT_EQ(texture->getHeight(), 16u);
    // The log shows the image being looked up under ./images/ in the working directory.
    EXPECT_TRUE(log.contains("Image load \"./images/wide.png\""));
}

TEST_F(ModelImages, ImageNamesThatCouldLeaveTheFolderOrSidesThatArentPowersOfTwoMakeNoTexture)
{
    // The path in the load log adds "./images/", 9 characters, so this name makes 9 + 247 = 256
    // characters, one over 255.
    std::string long_name(243, 'x');
    long_name += ".png"; // 247 characters
    const struct
    {
        const char* what;
        TextureData record;
        const char* reason;
    } cases[] = {
        {"parent folder", image_record(4, "../images/wide.png"), "path separator"},
        {"dots alone", image_record(4, "..wide.png"), "\"..\""},
        {"backslash", image_record(4, "sub\\wide.png"), "path separator"},
        {"absolute", image_record(4, "/etc/passwd"), "path separator"},
        {"too long", image_record(4, long_name.c_str()), "longer than 255"},
        {"not powers of two", image_record(4, "odd.png"), "not powers of two"},
        {"missing", image_record(4, "none.png"), "not loaded"},
    };
    for(const auto& c : cases)
    {
        log.lines.clear();
        EXPECT_TRUE(fill_texture_of(c.record).is_null()) << c.what;
        EXPECT_TRUE(log.contains(c.reason)) << c.what << ": " << (log.lines.empty() ? "" : log.lines[0]);
    }

    raw_file zero_in_name; // "wide.png" cut short by a zero byte: "wide", zero, "png"
    // A length of 8 writes the zero byte and "png" as well. The name is refused for the zero byte
    // instead of being read as "wide".
    zero_in_name.header(2).tag(model_tag::TGRP).i32(1).texture_named(4, "wide\0png", 8);
    zero_in_name.tag(model_tag::CIRC).object("Shape").shape_record(-1, 4).circle();
    VectorModel model;
    log.lines.clear();
    // A name that is refused costs the shape its texture but does not reject the file.
    ASSERT_TRUE(load_bytes(model, zero_in_name.stream.bytes));
    EXPECT_TRUE(model.getChild("Shape")->getFillTexture().is_null());
    EXPECT_TRUE(log.contains("zero byte"));
}
