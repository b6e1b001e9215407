// The whole in-game frame: the world of the client frame scene (a crowd of
// 64 ships and 300 shots with 200 sparks, or a match of 8 ships and 24 shots
// with 40 sparks, over a level of about 400 wall polygons with the shadows
// of the walls in view), with deformer effects drawn through the scene
// surface and the surface deformer's grid, the energy bar, and a
// capture-the-flag overlay (objective arrows to two flags, the team list
// with flags, the clock).
//
// BM_game_frame records GL (counted, not executed) for a crowd in a
// 1600 x 1200 window with 8 effects: the CPU cost per frame.
// BM_game_frame_llvmpipe draws the frame for real in a window of the size it
// names (width, height, deformer effects, crowd or match) on $DISPLAY, swaps
// and waits for it (glFinish): run it under Xvfb with Mesa's llvmpipe;
// without a display it is skipped. With ORVANE_BENCH_FRAME_PNG=<prefix> it
// writes each size's last frame as <prefix>-<width>x<height>-<effects>.png. Mesa draws on two threads of its own
// (LP_NUM_THREADS=2 unless set), and the figures that matter on a shared
// machine are CPU times, not the wall clock: main_ms is the main thread's
// CPU per frame, renderer_ms that of every other thread (Mesa's), and
// fps_two_cores = 1000 / (main_ms + renderer_ms / 2), the frame rate an idle
// two-core machine would reach.
#include "bench/client_frame_scene.h"
#include "game/intern.h"
#include "game/team.h"
#include "lumarc/gl_api.h"
#include "lumarc/gl_extensions.h"
#include "modes/ctf_game_type.h"
#include "modes/flag_item.h"
#include "platform/frame_heap.h"
#include "vantel/user_interface.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using namespace orvane;

constexpr uint32_t spark_count = 200;
constexpr uint32_t match_sparks = 40;
constexpr uint32_t warm_up_frames = 5;
constexpr uint32_t deformer_effects = 8;

// Adds to the scene what the in-game frame has beyond the world: the
// sparks, the deformer's effects, the render surfaces and the mode.
void addGameParts(bench::ClientFrameScene& scene, uint32_t effects = deformer_effects, uint32_t sparks = spark_count)
{
    scene.rig.ui.init();
    for(uint32_t i = 0; i < effects; i++)
        scene.rig.ui.surfaceDeformer.addBurstExplosion(vec2(float(i) * 90 - 350, float(i % 3) * 120 - 120), 150);

    SparkTweaks tweaks;
    tweaks.collides = false;
    for(uint32_t i = 0; i < sparks; i++)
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

// The deformer's effects applied to its grid for the view round the
// player's ship at the origin, as the client game's tick does before each
// frame; after the first frame, which sizes the grid.
void displaceGrid(bench::ClientFrameScene& scene)
{
    SurfaceDeformer& deformer = scene.rig.ui.surfaceDeformer;
    deformer.setPosition(vec2(0, 0));
    deformer.setExtent(vec2(ClientGame::normal_vis_width, ClientGame::normal_vis_height) * 2);
    deformer.update(0);
}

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
    drawFrame(scene);
    displaceGrid(scene);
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

// A window with a compatibility context, as the program makes it.
class RealWindow
{
public:
    bool open(int width, int height)
    {
        setenv("LP_NUM_THREADS", "2", 0);
        // As a player's run has it.
        keepFreedHeapForFrames();
        if(!std::getenv("DISPLAY") || SDL_Init(SDL_INIT_VIDEO) != 0)
            return false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window = SDL_CreateWindow("game frame", 0, 0, width, height, SDL_WINDOW_OPENGL);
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
void savePicture(const char* path, int width, int height)
{
    const size_t row = size_t(width) * 4;
    std::vector<uint8_t> rows(row * size_t(height));
    glReadBuffer(GL_BACK);
    gl().glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    std::vector<uint8_t> flipped(rows.size());
    for(int y = 0; y < height; y++)
        std::copy_n(&rows[size_t(height - 1 - y) * row], row, &flipped[size_t(y) * row]);
    SDL_Surface* const surface = SDL_CreateRGBSurfaceWithFormatFrom(flipped.data(), width, height, 32, int(row),
                                                                     SDL_PIXELFORMAT_ABGR8888);
    if(surface)
    {
        IMG_SavePNG(surface, path);
        SDL_FreeSurface(surface);
    }
}

// CPU seconds a thread of this process has used, by its thread id.
double threadSeconds(pid_t thread)
{
    // The kernel's per-thread scheduler clock (what pthread_getcpuclockid
    // gives for a thread of one's own): ~tid << 3, per-thread, scheduled time.
    const clockid_t clock = clockid_t((~unsigned(thread)) << 3) | 6;
    timespec t{};
    if(clock_gettime(clock, &t) != 0)
        return 0;
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The CPU seconds of the main thread and of every other thread so far.
struct ThreadTimes
{
    double main = 0;
    double others = 0;

    static ThreadTimes now()
    {
        ThreadTimes times;
        const pid_t self = gettid();
        times.main = threadSeconds(self);
        DIR* const tasks = opendir("/proc/self/task");
        if(!tasks)
            return times;
        while(const dirent* entry = readdir(tasks))
        {
            const pid_t thread = pid_t(std::atoi(entry->d_name));
            if(thread > 0 && thread != self)
                times.others += threadSeconds(thread);
        }
        closedir(tasks);
        return times;
    }
};

void BM_game_frame_llvmpipe(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    RealWindow window;
    if(!window.open(width, height))
    {
        state.SkipWithError("no display for a GL window");
        return;
    }
    {
        bench::ClientFrameScene scene(false, state.range(3) ? bench::crowd : bench::match);
        addGameParts(scene, uint32_t(state.range(2)), state.range(3) ? spark_count : match_sparks);
        scene.rig.ui.windowWidth = width;
        scene.rig.ui.windowHeight = height;
        scene.rig.C.set_viewport(0, 0, float(width), float(height));
        // The first frame sizes the surfaces and the deformer's grid; a few
        // more let Mesa compile the shaders the frame needs (on the main
        // thread) before the measured ones.
        drawFrame(scene);
        displaceGrid(scene);
        for(uint32_t i = 0; i < warm_up_frames; i++)
            drawFrame(scene);
        gl().glFinish();
        const ThreadTimes before = ThreadTimes::now();
        for(auto _ : state)
        {
            drawFrame(scene);
            SDL_GL_SwapWindow(window.window);
            gl().glFinish();
        }
        const ThreadTimes after = ThreadTimes::now();
        const double frames = double(state.iterations());
        const double mainMs = (after.main - before.main) * 1000 / frames;
        const double rendererMs = (after.others - before.others) * 1000 / frames;
        state.counters["main_ms"] = mainMs;
        state.counters["renderer_ms"] = rendererMs;
        state.counters["fps_two_cores"] = 1000 / (mainMs + rendererMs / 2);
        if(const char* path = std::getenv("ORVANE_BENCH_FRAME_PNG"))
        {
            drawFrame(scene);
            const std::string name = std::string(path) + "-" + std::to_string(width) + "x" + std::to_string(height) +
                                     "-" + std::to_string(state.range(2)) + (state.range(3) ? "-crowd" : "") + ".png";
            savePicture(name.c_str(), width, height);
        }
        scene.rig.ui.releaseGraphics();
    }
}

} // namespace

BENCHMARK(BM_game_frame)->Unit(benchmark::kMillisecond);
// Width, height, deformer effects, crowd (1) or match (0): a match's normal
// view at the two window sizes, then with effects running, then the crowd.
BENCHMARK(BM_game_frame_llvmpipe)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(40)
    ->ArgNames({"width", "height", "effects", "crowd"})
    ->Args({1024, 768, 0, 0})
    ->Args({1600, 1200, 0, 0})
    ->Args({1024, 768, deformer_effects, 0})
    ->Args({1600, 1200, deformer_effects, 0})
    ->Args({1024, 768, 0, 1})
    ->Args({1600, 1200, 0, 1});
