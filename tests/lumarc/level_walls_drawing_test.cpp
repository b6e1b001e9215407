// The wall meshes a client builds once a level is complete (sides and skirts,
// the glow band, the tops) and their drawing: the GL state sequence on the
// recorder, and a small level drawn under Xvfb, checked at chosen pixels and
// against a golden picture (tests/lumarc/golden/level_walls.png; run with
// ORVANE_UPDATE_GOLDEN=1 to write it anew after an intended change).
#include "decomposition/progress-log.h"
#include "lumarc/gl_api.h"
#include "lumarc/level_walls.h"
#include "tests/lumarc/gl_recorder.h"
#include "tests/lumarc/gl_test_rig.h"
#include "tests/lumarc/path_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvane;
using orvane::test::gl_entry;
using orvane::test::path;

namespace
{
// A small level in canvas units: a void with a notch, a closed wall and an
// open zig-zag wall standing in it, and a wall across one of its corners.
void buildLevel(level_walls& walls)
{
    decomposition::setProgressOutput(false);
    walls.add_barrier(path({vec2(100, 100), vec2(700, 100), vec2(700, 500), vec2(420, 500), vec2(400, 440),
                                vec2(380, 500), vec2(100, 500), vec2(100, 100)}),
                      -1);
    walls.add_barrier(path({vec2(300, 250), vec2(400, 250), vec2(400, 330), vec2(300, 330), vec2(300, 250)}), 20);
    walls.add_barrier(path({vec2(160, 400), vec2(240, 350), vec2(320, 420), vec2(250, 160)}), 16);
    walls.add_barrier(path({vec2(640, 60), vec2(760, 60), vec2(760, 160), vec2(640, 160), vec2(640, 60)}), 10);
    walls.construct_polytron_barriers();
    decomposition::setProgressOutput(true);
}

TEST(LevelWallsConstruction, BuildsSixSideVerticesPerBorderPointAndTwoQuadsPerBorderEdge)
{
    level_walls walls;
    buildLevel(walls);
    uint32_t edges = 0;
    for(uint32_t l = 0; l < walls.mesh.prims.size(); l++)
        edges += walls.mesh.prims[l].vertex_count - 1;
    EXPECT_EQ(walls.lower_indices.size(), 6 * edges);
    EXPECT_EQ(walls.upper_indices.size(), 6 * edges);
    EXPECT_EQ(walls.upper_line_indices.size(), 2 * edges); // every loop is closed
    EXPECT_EQ(walls.side_vertices.size() % 6, 0u);
    const RenderVertex3C* six = &walls.side_vertices[0];
    EXPECT_EQ(six[0].pos.z, -100.0f);
    EXPECT_EQ(six[1].pos.z, 0.0f);
    EXPECT_EQ(six[2].pos.z, 35.0f);
    EXPECT_EQ(six[0].color.a, 0);
    EXPECT_EQ(six[2].color.r, 128);
    EXPECT_EQ(six[5].color.r, 255);
    EXPECT_EQ(six[5].color.g, 255);
    EXPECT_EQ(six[3].pos.z, -100.0f);
}

TEST(LevelWallsConstruction, ColoursTheGlowFromItsSidesAndScalesItsLengthwiseCoordinate)
{
    level_walls walls;
    buildLevel(walls);
    ASSERT_GT(walls.outline.beams.size(), 0u);
    EXPECT_EQ(walls.outline.width_neg, 0.0f);
    EXPECT_EQ(walls.outline.width_pos, 25.0f);
    const auto& beam = walls.outline.beams[0];
    const RenderVertex2CT& inner = walls.outline.verts[beam.vertex_start + 2];
    const RenderVertex2CT& outer = walls.outline.verts[beam.vertex_start + 3];
    EXPECT_EQ(inner.color.r, 0);
    EXPECT_EQ(inner.color.b, 255);
    EXPECT_EQ(inner.color.a, 255);
    EXPECT_EQ(outer.color.r, 255);
    EXPECT_EQ(outer.color.a, 0);
    const float u = walls.mesh.props[walls.mesh.prims[0].first + 1].u;
    EXPECT_FLOAT_EQ(inner.tex.y, u * beam.length / 256.0f);

    ASSERT_GT(walls.fill.verts.size(), 0u);
    for(uint32_t i = 0; i < walls.fill.verts.size(); i++)
    {
        const RenderVertex3T& v = walls.fill.verts[i];
        EXPECT_EQ(v.pos.z, 35.0f);
        EXPECT_FLOAT_EQ(v.tex.x, v.pos.x / 512.0f);
        EXPECT_FLOAT_EQ(v.tex.y, v.pos.y / 512.0f);
    }
}

TEST(LevelWallsConstruction, ALevelWithoutWallsBuildsAndDrawsNothing)
{
    level_walls walls;
    walls.construct_polytron_barriers();
    EXPECT_EQ(walls.side_vertices.size(), 0u);
    EXPECT_EQ(walls.outline.beams.size(), 0u);
    EXPECT_EQ(walls.fill.verts.size(), 0u);
    test::gl_recorder gl;
    canvas C;
    walls.render_barriers(C, 1, 2);
    EXPECT_EQ(gl.count(gl_entry::glDrawElements), 0u);
    EXPECT_EQ(gl.of(gl_entry::glDepthFunc).back().args[0], double(GL_ALWAYS));
}

TEST(LevelWallsDrawing, UsesTheDepthTestAsADrawOrderMaskAndLeavesTheStateOff)
{
    level_walls walls;
    buildLevel(walls);
    test::gl_recorder gl;
    canvas C;
    walls.render_barriers(C, 7, 9);
    const std::vector<std::string> names = gl.names();
    ASSERT_GE(gl.calls.size(), 3u);
    EXPECT_TRUE(gl.calls[0].is(gl_entry::glDepthMask, GL_TRUE));
    EXPECT_TRUE(gl.calls[1].is(gl_entry::glEnable, GL_DEPTH_TEST));
    EXPECT_TRUE(gl.calls[2].is(gl_entry::glDepthFunc, GL_LESS));
    // The tops (replace), four side lists, one quad list per beam with quads.
    uint32_t beams = 0;
    for(uint32_t b = 0; b < walls.outline.beams.size(); b++)
        beams += walls.outline.beams[b].index_count ? 1 : 0;
    const auto draws = gl.of(gl_entry::glDrawElements);
    ASSERT_EQ(draws.size(), 1u + 4u + beams);
    EXPECT_TRUE(draws[0].is(gl_entry::glDrawElements, GL_TRIANGLES, walls.fill.indices.size()));
    EXPECT_TRUE(draws[5].is(gl_entry::glDrawElements, GL_QUADS));
    EXPECT_EQ(gl.of(gl_entry::glCullFace).size(), 1u);
    EXPECT_TRUE(gl.of(gl_entry::glCullFace)[0].is(gl_entry::glCullFace, GL_FRONT));
    const auto envs = gl.of(gl_entry::glTexEnvi);
    ASSERT_EQ(envs.size(), 2u);
    EXPECT_EQ(envs[0].args[2], double(GL_REPLACE));
    EXPECT_EQ(envs[1].args[2], double(GL_MODULATE));
    // The skirts go in with depth writes off, then writes come back on.
    const auto masks = gl.of(gl_entry::glDepthMask);
    ASSERT_EQ(masks.size(), 4u);
    EXPECT_EQ(masks[1].args[0], double(GL_FALSE));
    EXPECT_EQ(masks[2].args[0], double(GL_TRUE));
    EXPECT_EQ(masks[3].args[0], double(GL_FALSE));
    EXPECT_TRUE(gl.calls.back().is(gl_entry::glDepthFunc, GL_ALWAYS));
}

// ---- pixels ----

class LevelWallsPixels : public test::gl_pixel_test
{
protected:
    // A texture of size x size RGBA texels made by `texel`.
    template <typename Texel>
    GLuint makeTexture(int size, Texel texel)
    {
        std::vector<uint8_t> data(size_t(size) * size * 4);
        for(int y = 0; y < size; y++)
            for(int x = 0; x < size; x++)
                texel(x, y, &data[(size_t(y) * size + x) * 4]);
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, data.data());
        textures.push_back(name);
        return name;
    }
    void TearDown() override
    {
        if(!textures.empty())
            glDeleteTextures(GLsizei(textures.size()), textures.data());
        gl_pixel_test::TearDown();
    }
    std::vector<GLuint> textures;
};

bool isBlack(const test::rgba_image& image, int x, int y)
{
    const uint8_t* p = image.at(x, y);
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
}

TEST_F(LevelWallsPixels, ASmallLevelDrawsItsRockWallsAndGlowAndMatchesTheGoldenPicture)
{
    level_walls walls;
    buildLevel(walls);
    const GLuint top = makeTexture(64, [](int x, int y, uint8_t* t) {
        const bool light = ((x / 8) + (y / 8)) % 2 == 0;
        t[0] = light ? 40 : 20;
        t[1] = light ? 60 : 30;
        t[2] = light ? 110 : 70;
        t[3] = 255;
    });
    const GLuint beam = makeTexture(64, [](int, int y, uint8_t* t) {
        t[0] = t[1] = t[2] = uint8_t(255 - y); // brighter toward the start of each 256 units
        t[3] = 255;
    });
    test::load_screen_view(C);
    walls.render_barriers(C, top, beam);
    const test::rgba_image& image = read_frame();

    EXPECT_TRUE(isBlack(image, 400, 180)); // open space in the void
    EXPECT_TRUE(isBlack(image, 550, 300));
    EXPECT_FALSE(isBlack(image, 350, 290)); // the top of the closed wall
    EXPECT_FALSE(isBlack(image, 30, 30));   // rock outside the void
    EXPECT_FALSE(isBlack(image, 110, 300)); // skirt and glow inside the void's edge
    auto isTop = [&](int x, int y) {
        const uint8_t* p = image.at(x, y);
        return (p[0] == 40 && p[2] == 110) || (p[0] == 20 && p[2] == 70);
    };
    EXPECT_TRUE(isTop(350, 290)) << "the top of the closed wall";
    // The wall across the void's corner: where it runs on into the rock it
    // is rock, with no floor and no border of its own there.
    const int buried[][2] = {{740, 80}, {750, 150}, {690, 70}, {745, 120}};
    for(const auto& xy : buried)
        EXPECT_TRUE(isTop(xy[0], xy[1])) << "rock at " << xy[0] << ", " << xy[1];
    EXPECT_TRUE(isTop(680, 120)) << "the wall's part over the void";

    EXPECT_TRUE(test::matches_golden(image, __FILE__, "level_walls.png"));
}

} // namespace
