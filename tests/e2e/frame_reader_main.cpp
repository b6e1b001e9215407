// The program with a frame reader fitted: the test build's variant of
// build/orvane (it sits beside it, as orvane_frame_reader, and reads its
// data from there too). It runs exactly as the program does and, with
// ORVANE_FRAME_READS naming a folder, reads frames back while they are
// drawn, so a recorded run and its replay can be compared frame by frame.
// Counting the frames drawn from the first (index 0), every
// ORVANE_FRAME_STRIDE-th one (default 25) is written as frame_<index>.png:
// the window's pixels as they are about to be shown.
// Without ORVANE_FRAME_READS nothing is read.

#include "lumarc/gl_api.h"
#include "platform/orvane_core.h"
#include "platform/program_main.h"
#include "tests/lumarc/gl_test_rig.h"
#include "vantel/frame_observer.h"
#include "vantel/user_interface.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace orvane;

namespace
{

// The window's pixels in a rectangle of GL coordinates, bottom row first.
std::vector<uint8_t> readWindow(int x, int y, int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    gl().glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

class FrameReader : public FrameObserver
{
public:
    FrameReader(const char* folder, const char* stride) : folder(folder)
    {
        if(stride && atoi(stride) > 0)
            every = atoi(stride);
    }

    void frameDrawn() override
    {
        if(readsThisFrame())
            writeFrame();
        frames++;
    }

private:
    bool readsThisFrame() const { return frames % every == 0; }

    void writeFrame()
    {
        const UIGlobals& ui = UIGlobals::get();
        test::rgba_image image;
        image.width = ui.windowWidth;
        image.height = ui.windowHeight;
        const std::vector<uint8_t> rows = readWindow(0, 0, image.width, image.height);
        image.pixels.resize(rows.size());
        const size_t row = size_t(image.width) * 4;
        for(int j = 0; j < image.height; j++)
            std::copy_n(&rows[size_t(image.height - 1 - j) * row], row, &image.pixels[size_t(j) * row]);
        std::string error;
        if(!test::write_png(image, folder + "/frame_" + std::to_string(frames) + ".png", error))
            fprintf(stderr, "frame reader: %s\n", error.c_str());
    }

    const std::string folder;
    int every = 25;
    int frames = 0;
};

} // namespace

OrvaneCore A;

int main(int argc, char* argv[])
{
    const char* const folder = getenv("ORVANE_FRAME_READS");
    FrameReader reader(folder ? folder : "", getenv("ORVANE_FRAME_STRIDE"));
    if(folder)
        frameObserver() = &reader;
    const int status = runProgram(A, argc, argv);
    frameObserver() = nullptr;
    return status;
}
