/*
 * Runs pixel tests against one real OpenGL context. It holds a single hidden SDL window on a
 * private Xvfb with Mesa's llvmpipe, and it also supplies back-buffer read-back into top-row-first
 * RGBA images, ink measures, PNG reading, writing and golden comparison, and two canvas mappings.
 * gl_window::get opens everything on its first call and hands back the same window, or the same
 * null with its reason in a shared string, on every later call. Each gl_pixel_test resets GL state
 * and clears the frame in SetUp. read_frame keeps the last frame read, and TearDown writes that
 * frame as a PNG only when the test failed after reading one.
 */
#include "tests/lumarc/gl_test_rig.h"

#include "core/scalar_math.h"
#include "lumarc/gl_api.h"
#include "lumarc/gl_extensions.h"
#include "tests/lumarc/private_xvfb.h"
#include "tests/support/source_path.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::test
{

namespace
{
// The reason the first start failed. get fills it, start_error returns it, and since get never
// retries it stays valid for the whole process.
std::string& the_start_error()
{
    static std::string error;
    return error;
}

// ---- Failure pictures ----

std::string program_directory()
{
    char path[PATH_MAX];
    // readlink writes no terminator, so one byte is held back for the 0 placed after the text. A
    // length of 0 or -1 falls back to ".".
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if(length <= 0)
        return ".";
    path[length] = 0;
    std::string text = path;
    const size_t slash = text.rfind('/');
    // "/a/b/tests" gives "/a/b". A path without a slash gives ".".
    return slash == std::string::npos ? "." : text.substr(0, slash);
}

} // namespace

std::string failure_picture_path()
{
    const char* chosen = std::getenv("ORVANE_PIXEL_FAILURES");
    // An empty value counts as unset.
    const std::string directory = chosen && *chosen ? chosen : program_directory() + "/pixel-failures";
    // The result is ignored because an existing folder is the usual case. Any other failure shows
    // up as write_png's error message.
    mkdir(directory.c_str(), 0755);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // Parameterised test names contain '/', which would otherwise turn the name into sub-folders.
    for(char& c : name)
        if(c == '/')
            c = '_';
    return directory + "/" + name + ".png";
}

void write_test_picture(const rgba_image& frame)
{
    const std::string path = failure_picture_path();
    std::string error;
    if(write_png(frame, path, error))
        std::printf("the frame is in %s\n", path.c_str());
    else
        std::printf("writing the frame to %s failed: %s\n", path.c_str(), error.c_str());
}

// ---- Images ----

bool rgba_image::is_ink(int x, int y, int threshold) const
{
    const uint8_t* p = at(x, y);
    // Alpha is never looked at. With threshold 0, any non-zero r, g or b counts as ink.
    return p[0] > threshold || p[1] > threshold || p[2] > threshold;
}

ink_box find_ink(const rgba_image& image, int threshold)
{
    ink_box box;
    for(int y = 0; y < image.height; y++)
        for(int x = 0; x < image.width; x++)
        {
            if(!image.is_ink(x, y, threshold))
                continue;
            if(box.empty)
            {
                // The first ink pixel makes a one-point box and later pixels widen it. The scan
                // runs row by row, so min_y is final after the first hit, but min_x can still
                // shrink.
                box = {false, x, y, x, y};
                continue;
            }
            box.min_x = std::min(box.min_x, x);
            box.max_x = std::max(box.max_x, x);
            box.min_y = std::min(box.min_y, y);
            box.max_y = std::max(box.max_y, y);
        }
    return box;
}

int count_ink(const rgba_image& image, int threshold)
{
    int count = 0;
    for(int y = 0; y < image.height; y++)
        for(int x = 0; x < image.width; x++)
            count += image.is_ink(x, y, threshold);
    return count;
}

bool write_png(const rgba_image& image, const std::string& path, std::string& error)
{
    // The surface borrows the image's bytes with no copy. The rows are packed, so the pitch is
    // width * 4, and the const_cast is only there to fit SDL's signature.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(image.pixels.data()), image.width, image.height, 32, image.width * 4,
        SDL_PIXELFORMAT_RGBA32);
    if(!surface)
    {
        error = SDL_GetError();
        return false;
    }
    const bool written = IMG_SavePNG(surface, path.c_str()) == 0;
    if(!written)
        error = IMG_GetError();
    // The surface is freed whether or not saving worked. The pixels stay owned by image.
    SDL_FreeSurface(surface);
    return written;
}

bool read_png(const std::string& path, rgba_image& image, std::string& error)
{
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if(!loaded)
    {
        error = IMG_GetError();
        return false;
    }
    // Converting turns whatever format the file decoded to into r, g, b, a bytes.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if(!rgba)
    {
        error = SDL_GetError();
        return false;
    }
    image.width = rgba->w;
    image.height = rgba->h;
    image.pixels.resize(size_t(rgba->w) * rgba->h * 4);
    // Copied row by row because SDL's pitch may be wider than w * 4. The image rows are packed.
    for(int y = 0; y < rgba->h; y++)
        memcpy(&image.pixels[size_t(y) * rgba->w * 4], static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch,
               size_t(rgba->w) * 4);
    SDL_FreeSurface(rgba);
    return true;
}

::testing::AssertionResult matches_golden(const rgba_image& image, const std::string& source_file,
                                          const std::string& name)
{
    const std::string path = beside_source(source_file, "golden/" + name);
    std::string error;
    // Any value, even an empty one, switches to writing the golden file instead of comparing with
    // it.
    if(std::getenv("ORVANE_UPDATE_GOLDEN"))
    {
        if(!write_png(image, path, error))
            return ::testing::AssertionFailure() << "cannot write " << path << ": " << error;
        std::printf("wrote %s\n", path.c_str());
        return ::testing::AssertionSuccess();
    }
    rgba_image golden;
    if(!read_png(path, golden, error))
        return ::testing::AssertionFailure() << "no golden picture: " << error;
    if(golden.width != image.width || golden.height != image.height)
        return ::testing::AssertionFailure() << "the golden picture is " << golden.width << " x " << golden.height
                                             << ", the frame " << image.width << " x " << image.height;
    size_t differing = 0;
    // Alpha is ignored. A pixel counts once however many of its channels are more than 8 away,
    // which is why the inner loop breaks.
    for(size_t i = 0; i < image.pixels.size(); i += 4)
        for(size_t c = 0; c < 3; c++)
            if(std::abs(int(image.pixels[i + c]) - int(golden.pixels[i + c])) > 8)
            {
                differing++;
                break;
            }
    // differing * 200 > pixels means more than 0.5 % differ. At 800 x 600 = 480000, 2400 differing
    // pixels pass and 2401 fail.
    if(differing * 200 > size_t(image.width) * image.height)
        return ::testing::AssertionFailure() << differing << " pixels differ from " << path;
    return ::testing::AssertionSuccess();
}

// ---- The window ----

gl_window* gl_window::get()
{
    // tried makes starting one-shot. After a failure, every later call returns null at once
    // without trying again.
    static gl_window* the_window = nullptr;
    static bool tried = false;
    if(tried)
        return the_window;
    tried = true;
    if(!start_private_xvfb(the_start_error()))
        return nullptr;
    // This is a function-local static, so it is built only once Xvfb is up, and its destructor
    // runs at process exit.
    static gl_window window;
    if(!window.open(the_start_error()))
        return nullptr;
    the_window = &window;
    return the_window;
}

const std::string& gl_window::start_error()
{
    return the_start_error();
}

bool gl_window::open(std::string& error)
{
#if defined(__SANITIZE_ADDRESS__)
    // LeakSanitizer's exit check stops every thread of the process, and now
    // and then crashes on a worker thread of Mesa's software renderer that
    // is still winding down; drawn on the test's own thread, the pixels are
    // the same.
    setenv("LP_NUM_THREADS", "0", 0);
#endif
    // Forces SDL's X11 video driver rather than letting it pick one.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if(SDL_Init(SDL_INIT_VIDEO) != 0)
    {
        error = std::string("SDL_Init: ") + SDL_GetError();
        return false;
    }
    // A compatibility profile keeps the fixed-function calls used here and by the canvas, such as
    // glMatrixMode, available.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window = SDL_CreateWindow("orvane pixel test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if(!window)
    {
        error = std::string("SDL_CreateWindow: ") + SDL_GetError();
        return false;
    }
    context = SDL_GL_CreateContext(static_cast<SDL_Window*>(window));
    // A failing MakeCurrent is reported under the same prefix. Whatever was created is left for
    // the destructor to free.
    if(!context || SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window), context) != 0)
    {
        error = std::string("SDL_GL_CreateContext: ") + SDL_GetError();
        return false;
    }
    renderer_text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    version_text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // Golden pictures only hold for one renderer, so any other renderer is treated as a start
    // failure.
    if(renderer_text.find("llvmpipe") == std::string::npos)
    {
        error = "the context's renderer is " + renderer_text + ", not Mesa's llvmpipe";
        return false;
    }
    // What the platform layer does once the context exists.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The result does not stop the start. framebuffer_objects() reports it so that tests which
    // need framebuffers can check it.
    extensions_loaded = loadGLExtensions(&SDL_GL_GetProcAddress);
    keep_gl_drivers_loaded();
    // Both reading and drawing go to the back buffer. Nothing swaps, so read_pixels sees what was
    // drawn.
    glReadBuffer(GL_BACK);
    glDrawBuffer(GL_BACK);
    return true;
}

gl_window::~gl_window()
{
    if(context)
        SDL_GL_DeleteContext(context);
    if(window)
        SDL_DestroyWindow(static_cast<SDL_Window*>(window));
    // This runs at process exit, after the context and window are gone, because the window is a
    // static.
    SDL_Quit();
}

rgba_image gl_window::read_pixels() const
{
    rgba_image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height * 4);
    std::vector<uint8_t> bottom_up(image.pixels.size());
    glFinish();
    // An alignment of 1 keeps rows packed at width * 4 bytes whatever the width, which matches the
    // row arithmetic below.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    const size_t row = static_cast<size_t>(width) * 4;
    for(int y = 0; y < height; y++)
        std::memcpy(&image.pixels[y * row], &bottom_up[(height - 1 - y) * row], row);
    return image;
}

// ---- Canvas mappings ----

void load_screen_view(canvas& C)
{
    const float canvas_width = 800, canvas_height = 600;
    C.set_viewport(0, 0, gl_window::width, gl_window::height);
    // This is the half-height of the near plane at depth 100 for a 30 degree half-angle, about
    // 57.74. right then comes to about 76.98 for 800 / 600.
    const double top = std::tan(30.0 * M_PI / 180.0) * 100;
    const double right = top * canvas_width / canvas_height;
    C.projection.set(mat4::frustum(-right, right, -top, top, 100, 5000));
    // This is the depth at which the view is 600 units tall: 400 / (4 / 3) = 300, and 300 / tan 30
    // ≈ 519.6. There the half-height is 519.6 * tan 30 = 300, so one unit is one pixel.
    const float distance =
        static_cast<float>((canvas_width * 0.5 / (canvas_width / canvas_height)) / std::tan(30.0 * M_PI / 180.0));
    C.modelView.identity();
    // The y flip makes y grow downward. The translation brings the canvas centre (400, 300) onto
    // the axis and pushes it to that depth.
    C.modelView.scale(1, -1, 1);
    C.modelView.translate(-canvas_width * 0.5f, -canvas_height * 0.5f, -distance);
}

void load_pixel_view(canvas& C)
{
    C.set_viewport(0, 0, gl_window::width, gl_window::height);
    C.projection.identity();
    C.modelView.identity();
    // Together these map x 0 and 800 to -1 and 1, and y 0 and 600 to 1 and -1.
    C.modelView.translate(-1, 1, 0);
    C.modelView.scale(2.0f / gl_window::width, -2.0f / gl_window::height, 1);
}

void fill_rect(canvas& C, float x, float y, float w, float h)
{
    // The corners are taken in order around the rectangle, so draw_poly gets one simple
    // quadrilateral.
    const vec2 corners[4] = {vec2(x, y), vec2(x + w, y), vec2(x + w, y + h), vec2(x, y + h)};
    C.draw_poly(corners, 4);
}

// ---- The fixture ----

void gl_pixel_test::SetUp()
{
    window = gl_window::get();
    // The ASSERT ends this test. get never retries, so every later pixel test fails here with the
    // same reason.
    ASSERT_NE(window, nullptr) << "no GL context for pixel tests: " << gl_window::start_error();
    // GL state as a fresh context has it, whatever an earlier test left.
    gl_install(nullptr);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_RECTANGLE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // glBindFramebuffer is set only when loadGLExtensions found it. Binding 0 puts drawing back on
    // the window after a test that used a framebuffer.
    if(gl_libgl().glBindFramebuffer)
        gl_libgl().glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glColor4f(1, 1, 1, 1);
    glLineWidth(1);
    C.set_viewport(0, 0, gl_window::width, gl_window::height);
    C.clear();
}

void gl_pixel_test::TearDown()
{
    // Only a frame actually read is written. A test that fails before read_frame produces no
    // picture.
    if(HasFailure() && frame_read)
        write_test_picture(frame);
}

const rgba_image& gl_pixel_test::read_frame()
{
    frame = window->read_pixels();
    frame_read = true;
    return frame;
}

} // namespace orvane::test
