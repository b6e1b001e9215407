// The whole in-game frame: the world of the client frame scene (64 ships,
// 300 shots, a level of about 400 wall polygons with the shadows of the
// walls in view) with 200 sparks, drawn through the scene surface and the
// surface deformer at 160 x 120 with 8 effects, the energy bar, and a
// capture-the-flag overlay (objective arrows to two flags, the team list
// with flags, the clock).
//
// BM_game_frame records GL (counted, not executed): the CPU cost per frame.
// BM_game_frame_llvmpipe draws the same frame for real in a 1024 x 768
// window on $DISPLAY and waits for it (glFinish): run it under Xvfb with
// Mesa's llvmpipe, pinned to two cores (taskset -c 0,1), for a sanity
// figure; without a display it is skipped.
#include "bench/client_frame_scene.h"
#include "game/intern.h"
#include "game/team.h"
#include "lumarc/gl_api.h"
#include "lumarc/gl_extensions.h"
#include "modes/ctf_game_type.h"
#include "modes/flag_item.h"
#include "vantel/user_interface.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
using namespace orvane;

constexpr uint32_t spark_count = 200;
constexpr uint32_t deformer_effects = 8;

// Adds to the scene what the in-game frame has beyond the world: the
// sparks, the deformer's effects, the render surfaces and the mode.
void addGameParts(bench::ClientFrameScene& scene)
{
    scene.rig.ui.init();
    scene.rig.ui.surfaceDeformer.updateScreenExtent(1600, 1200);
    for(uint32_t i = 0; i < deformer_effects; i++)
        scene.rig.ui.surfaceDeformer.addBurstExplosion(vec2(float(i) * 90 - 350, float(i % 3) * 120 - 120), 150);

    SparkTweaks tweaks;
    tweaks.collides = false;
    for(uint32_t i = 0; i < spark_count; i++)
    {
        const float angle = float(i) * 0.31f;
        scene.effects.emitSpark(vec2(std::cos(angle), std::sin(angle)) * (40.0f + float(i)),
                                vec2(std::cos(angle), std::sin(angle)) * 50, 50, Color(1, 0.6f, 0.2f), tweaks, 1000,
                                nullptr);
    }

    Scoreboard& board = scene.client->getScoreboard();
    const Color colours[2] = {Color(0, 0, 1), Color(1, 0, 0)};
    for(uint32_t i = 0; i < 2; i++)
    {
        Team team;
        team.name = intern(i ? "Red" : "Blue");
        team.color = colours[i];
        board.addTeam(team);
    }
    CTFGameType* const ctf = new(__FILE__, __LINE__) CTFGameType();
    ctf->addToGame(scene.client);
    // The own flag in view, the other one far outside it.
    for(const auto& [team, at] : {std::pair{0, vec2(-200, 100)}, std::pair{1, vec2(2500, -900)}})
    {
        FlagItem* const flag = new(__FILE__, __LINE__) FlagItem(at);
        flag->setTeam(team);
        flag->addToGame(scene.client);
    }
    gameServices().clientSession = scene.client;
}

// The in-game screen's drawing of the world and the overlay, set up each
// frame as the program does it (viewport, projection, canvas model-view).
class FrameScreen : public UserInterface
{
public:
    explicit FrameScreen(bench::ClientFrameScene& scene) : scene(scene) {}
    void render() override
    {
        scene.client->render();
        setModelView();
        scene.client->getGameType()->renderInterfaceOverlay(false);
    }
    bench::ClientFrameScene& scene;
};

void drawFrame(bench::ClientFrameScene& scene)
{
    FrameScreen screen(scene);
    scene.rig.ui.currentInterface = &screen;
    UserInterface::renderCurrent(16);
    scene.rig.ui.currentInterface = nullptr;
}

void BM_game_frame(benchmark::State& state)
{
    bench::ClientFrameScene scene;
    addGameParts(scene);
    // The harness's window: the deformer's grid follows the viewport, one
    // column per 10 pixels.
    scene.rig.ui.windowWidth = 1600;
    scene.rig.ui.windowHeight = 1200;
    uint64_t calls = 0;
    for(auto _ : state)
    {
        scene.gl->clear();
        drawFrame(scene);
        calls = 0;
        for(uint64_t n : scene.gl->counts)
            calls += n;
    }
    state.counters["gl_calls"] = double(calls);
    state.counters["objects"] = double(scene.client->getGameObjectList().size());
    state.counters["deformer_effects"] = double(scene.rig.ui.surfaceDeformer.getEffects().size());
    // While the recorder that made them is in force.
    scene.rig.ui.releaseGraphics();
}

// A 1024 x 768 window with a compatibility context, as the program makes it.
class RealWindow
{
public:
    bool open()
    {
        if(!std::getenv("DISPLAY") || SDL_Init(SDL_INIT_VIDEO) != 0)
            return false;
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window = SDL_CreateWindow("game frame", 0, 0, 1024, 768, SDL_WINDOW_OPENGL);
        context = window ? SDL_GL_CreateContext(window) : nullptr;
        if(!context)
            return false;
        gl().glMatrixMode(GL_PROJECTION);
        gl().glLoadIdentity();
        gl().glMatrixMode(GL_MODELVIEW);
        gl().glLoadIdentity();
        return loadGLExtensions(&SDL_GL_GetProcAddress);
    }
    ~RealWindow()
    {
        if(context)
            SDL_GL_DeleteContext(context);
        if(window)
            SDL_DestroyWindow(window);
        SDL_Quit();
    }
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

// The frame just drawn (the back buffer, before a swap), bottom row first as
// GL reads it, so flipped while it is written.
void savePicture(const char* path)
{
    std::vector<uint8_t> rows(1024 * 768 * 4);
    glReadBuffer(GL_BACK);
    gl().glReadPixels(0, 0, 1024, 768, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    std::vector<uint8_t> flipped(rows.size());
    for(int y = 0; y < 768; y++)
        std::copy_n(&rows[size_t(767 - y) * 4096], 4096, &flipped[size_t(y) * 4096]);
    SDL_Surface* const surface =
        SDL_CreateRGBSurfaceWithFormatFrom(flipped.data(), 1024, 768, 32, 4096, SDL_PIXELFORMAT_ABGR8888);
    if(surface)
    {
        IMG_SavePNG(surface, path);
        SDL_FreeSurface(surface);
    }
}

void BM_game_frame_llvmpipe(benchmark::State& state)
{
    RealWindow window;
    if(!window.open())
    {
        state.SkipWithError("no display for a GL window");
        return;
    }
    {
        bench::ClientFrameScene scene(false);
        addGameParts(scene);
        scene.rig.ui.windowWidth = 1024;
        scene.rig.ui.windowHeight = 768;
        scene.rig.C.set_viewport(0, 0, 1024, 768);
        for(auto _ : state)
        {
            drawFrame(scene);
            SDL_GL_SwapWindow(window.window);
            gl().glFinish();
        }
        if(const char* path = std::getenv("ORVANE_BENCH_FRAME_PNG"))
        {
            drawFrame(scene);
            savePicture(path);
        }
        scene.rig.ui.releaseGraphics();
    }
}

} // namespace

BENCHMARK(BM_game_frame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_game_frame_llvmpipe)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
