#pragma once
// The graphics test rig: pixel checks against a real OpenGL context.
//
// The first test that asks for the window starts the process's own Xvfb
// with Mesa's software renderer (private_xvfb.h) and opens one hidden
// 800 x 600 SDL2 window with a compatibility-profile context, which stays
// current for the rest of the process. As the platform layer does, both GL
// matrices are set to identity and loadGLExtensions is called.
//
// Use it through the fixture:
//
//   class my_pixels : public orvane::test::gl_pixel_test {};
//   TEST_F(my_pixels, a_line_lands_where_expected)
//   {
//       load_pixel_view(C);                 // one canvas unit = one pixel, y down
//       C.colorf(1, 1, 1, 1);
//       C.draw_line(vec2(10, 10), vec2(100, 10));
//       const rgba_image& image = read_frame();
//       EXPECT_TRUE(image.is_ink(50, 10));
//   }
//
// When a test that read a frame fails, TearDown writes that frame as a PNG
// to <directory of the test program>/pixel-failures/<suite>.<test>.png (or
// under $ORVANE_PIXEL_FAILURES when set) and names the file in the output.
//
// Other test folders link the CMake target lumarc_gl_rig (see
// tests/lumarc/gl_rig.cmake) and include this header.

#include "lumarc/canvas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::test
{

// Pixels read back from GL, top row first, four bytes r, g, b, a each.
struct rgba_image
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    const uint8_t* at(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // A pixel whose r, g or b differs from black by more than threshold.
    bool is_ink(int x, int y, int threshold = 0) const;
};

// The bounding box of the ink (see is_ink) of an image or of a region.
struct ink_box
{
    bool empty = true;
    int min_x = 0, min_y = 0, max_x = 0, max_y = 0; // inclusive

    int width() const { return empty ? 0 : max_x - min_x + 1; }
    int height() const { return empty ? 0 : max_y - min_y + 1; }
};
ink_box find_ink(const rgba_image& image, int threshold = 0);
// The number of ink pixels.
int count_ink(const rgba_image& image, int threshold = 0);

// Writes the image as a PNG (SDL2_image); false with a reason on failure.
bool write_png(const rgba_image& image, const std::string& path, std::string& error);
// Reads an image file (SDL2_image) as RGBA rows, top row first; false with a
// reason on failure.
bool read_png(const std::string& path, rgba_image& image, std::string& error);

// Where the running test's failure picture goes:
// <directory of the test program>/pixel-failures/<suite>.<test>.png, or the
// folder $ORVANE_PIXEL_FAILURES names. The folder is made when missing.
std::string failure_picture_path();
// Writes frame there and names the file on standard output (or says why it
// could not).
void write_test_picture(const rgba_image& frame);

// Compares image with the golden picture <folder of source_file>/golden/<name>
// (pass __FILE__): it matches when the sizes are equal and at most 0.5 % of
// the pixels have a red, green or blue more than 8 away. With
// ORVANE_UPDATE_GOLDEN set in the environment it writes image there instead,
// says so on standard output, and passes when the file was written.
::testing::AssertionResult matches_golden(const rgba_image& image, const std::string& source_file,
                                          const std::string& name);

// The process's one hidden window and its current context.
class gl_window
{
public:
    static constexpr int width = 800;
    static constexpr int height = 600;

    // Starts Xvfb, SDL and the context on the first call. Null when any step
    // failed; start_error() then says which.
    static gl_window* get();
    static const std::string& start_error();

    // glFinish, then the back buffer through glReadPixels, flipped so the
    // top row comes first.
    rgba_image read_pixels() const;

    // GL_RENDERER and GL_VERSION of the context.
    const std::string& renderer() const { return renderer_text; }
    const std::string& version() const { return version_text; }
    // What loadGLExtensions returned.
    bool framebuffer_objects() const { return extensions_loaded; }

    ~gl_window();

private:
    gl_window() = default;
    bool open(std::string& error);

    void* window = nullptr;  // SDL_Window
    void* context = nullptr; // SDL_GLContext
    std::string renderer_text;
    std::string version_text;
    bool extensions_loaded = false;
};

// Canvas mappings for pixel checks on the 800 x 600 window.
//
// load_screen_view: what every screen loads: the viewport is
// the whole window, the projection the perspective frustum (60 degree
// vertical field of view, near 100, far 5000) and the model-view the y flip
// and translation that make one canvas unit at depth 0 one pixel, y down.
void load_screen_view(canvas& C);
// load_pixel_view: the same pixel mapping without perspective: an identity
// projection and a model-view that maps x 0..800 and y 0..600 (y down) to
// normalised device coordinates.
void load_pixel_view(canvas& C);

// Fills the rectangle x..x+w, y..y+h of the canvas's current mapping as one
// polygon in the current colour.
void fill_rect(canvas& C, float x, float y, float w, float h);

// Fixture of every pixel test: the window, a canvas of its own, GL state as
// a fresh context has it (no blending, black clear colour), the frame
// cleared to black, and the failure PNG.
class gl_pixel_test : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Reads the frame back and keeps it for the failure PNG.
    const rgba_image& read_frame();

    gl_window* window = nullptr;
    canvas C;
    rgba_image frame;
    bool frame_read = false;
};

} // namespace orvane::test
