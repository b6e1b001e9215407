// The six images of the game, drawn pixel by pixel and saved with
// SDL2_image. Every side is a power of two and every image true colour
// (8-bit RGB or RGBA), since the game binds them as 2-D textures and
// repeats some of them.
//   circuitboard.jpg  256 x 256 RGB   wall tops; tiles every 256 pixels
//   goalzone.png       64 x 64 RGBA   glowing band of goal zones (and the
//                                     speed zone's arrow); diagonal stripes
//                                     that tile in both directions
//   spaceAnomaly*.png 256 x 256 RGBA  four nebulae that fade out before the
//                                     square's edge
#include "tools/artgen/art_images.h"

#include "tools/artgen/art_math.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace artgen
{

namespace
{
struct Rgba
{
    double r, g, b, a; // 0..1
};

uint8_t toByte(double value)
{
    const double clamped = value < 0 ? 0 : value > 1 ? 1 : value;
    return uint8_t(std::lround(clamped * 255));
}

// An SDL surface of size x size pixels, each from paint(x, y); RGBA32 keeps
// alpha, RGB24 drops it.
template<typename Paint>
SDL_Surface* paintSurface(int size, bool alpha, Paint paint)
{
    const Uint32 format = alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size, size, alpha ? 32 : 24, format);
    if(!surface)
        return nullptr;
    const int bytesPerPixel = alpha ? 4 : 3;
    for(int y = 0; y < size; y++)
    {
        uint8_t* row = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch;
        for(int x = 0; x < size; x++)
        {
            const Rgba colour = paint(x, y);
            uint8_t* pixel = row + x * bytesPerPixel;
            pixel[0] = toByte(colour.r);
            pixel[1] = toByte(colour.g);
            pixel[2] = toByte(colour.b);
            if(alpha)
                pixel[3] = toByte(colour.a);
        }
    }
    return surface;
}

bool save(SDL_Surface* surface, const std::string& path, bool jpeg)
{
    if(!surface)
    {
        fprintf(stderr, "artgen: no surface for %s: %s\n", path.c_str(), SDL_GetError());
        return false;
    }
    const int result = jpeg ? IMG_SaveJPG(surface, path.c_str(), 90) : IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    if(result != 0)
        fprintf(stderr, "artgen: cannot write %s: %s\n", path.c_str(), IMG_GetError());
    return result == 0;
}

// ---- Circuit board: copper traces on a green board, on a lattice of 32
// pixels; each lattice point joins its right and lower neighbours at
// random, and carries a pad where a trace ends or turns. ----

constexpr int boardSize = 256;
constexpr int boardCell = 32;
constexpr int boardCells = boardSize / boardCell;
constexpr uint32_t boardSeed = 0x0c1c0b0du;

bool traceRight(int cx, int cy)
{
    return latticeNoise((cx + boardCells) % boardCells, (cy + boardCells) % boardCells, boardSeed) < 0.55;
}

bool traceDown(int cx, int cy)
{
    return latticeNoise((cx + boardCells) % boardCells, (cy + boardCells) % boardCells, boardSeed + 1) < 0.45;
}

// The distance in pixels from (x, y) to the nearest trace or pad, and
// whether the nearest thing is a pad.
double copperDistance(int x, int y, bool& pad)
{
    const int cx = (x + boardCell / 2) / boardCell, cy = (y + boardCell / 2) / boardCell;
    const double dx = x - cx * boardCell, dy = y - cy * boardCell; // from the nearest lattice point
    double best = 1e9;
    if(traceRight(cx, cy) && dx >= 0)
        best = std::fabs(dy);
    if(traceRight(cx - 1, cy) && dx <= 0)
        best = std::fmin(best, std::fabs(dy));
    if(traceDown(cx, cy) && dy >= 0)
        best = std::fmin(best, std::fabs(dx));
    if(traceDown(cx, cy - 1) && dy <= 0)
        best = std::fmin(best, std::fabs(dx));
    const int joins = traceRight(cx, cy) + traceRight(cx - 1, cy) + traceDown(cx, cy) + traceDown(cx, cy - 1);
    const double padDistance = std::sqrt(dx * dx + dy * dy) - 3.5;
    pad = joins == 1 && padDistance < best;
    return pad ? padDistance : best;
}

Rgba circuitPixel(int x, int y)
{
    const double grain = valueNoise(x / 8.0, y / 8.0, boardSize / 8, boardSeed + 2);
    const Rgba board{0.04 + 0.03 * grain, 0.20 + 0.08 * grain, 0.10 + 0.04 * grain, 1};
    bool pad = false;
    const double distance = copperDistance(x, y, pad);
    const double copper = distance <= 1 ? 1 : distance < 2 ? 2 - distance : 0;
    const Rgba metal = pad ? Rgba{0.85, 0.80, 0.55, 1} : Rgba{0.75, 0.60, 0.25, 1};
    return Rgba{board.r + (metal.r - board.r) * copper, board.g + (metal.g - board.g) * copper,
                board.b + (metal.b - board.b) * copper, 1};
}

// ---- Goal zone: stripes running diagonally, bright in their middle. ----

Rgba goalZonePixel(int x, int y)
{
    const int period = 32;
    const double phase = double((x + y) % period) / period; // 0..1 across a stripe
    const double light = 1 - std::fabs(2 * phase - 1);      // 0 at the edges, 1 in the middle
    const double level = 0.3 + 0.7 * light;
    return Rgba{level, level, level, 0.25 + 0.75 * light};
}

// ---- Nebulae: layered value noise in two colours, faded out toward a
// circle inside the square. ----

struct Nebula
{
    uint32_t seed;
    Rgba inner; // colour of the dense parts
    Rgba outer; // colour of the thin parts
};

const Nebula nebulae[] = {
    {0x4e0b01u, {1.00, 0.55, 0.85, 1}, {0.35, 0.20, 0.80, 1}},
    {0x4e0b02u, {0.55, 0.95, 1.00, 1}, {0.10, 0.30, 0.70, 1}},
    {0x4e0b03u, {1.00, 0.85, 0.45, 1}, {0.80, 0.25, 0.15, 1}},
    {0x4e0b04u, {0.70, 1.00, 0.60, 1}, {0.10, 0.45, 0.40, 1}},
};
constexpr int nebulaSize = 256;

double layeredNoise(double x, double y, uint32_t seed)
{
    double sum = 0, weight = 0.5, scale = 1.0 / 64;
    for(int octave = 0; octave < 5; octave++)
    {
        sum += weight * valueNoise(x * scale, y * scale, 1 << 20, seed + octave);
        weight *= 0.5;
        scale *= 2;
    }
    return sum / 0.96875; // the weights' total: 0..1
}

Rgba nebulaPixel(const Nebula& nebula, int x, int y)
{
    const double half = nebulaSize / 2.0;
    const double dx = (x + 0.5 - half) / half, dy = (y + 0.5 - half) / half;
    const double radius = std::sqrt(dx * dx + dy * dy);
    const double fade = radius >= 0.95 ? 0 : 1 - radius / 0.95;
    const double density = layeredNoise(x, y, nebula.seed);
    const double glow = runtimeExp(-4 * radius * radius);
    const double thick = std::fmin(1, density * density * 2.2 + glow * 0.6);
    const Rgba& a = nebula.outer;
    const Rgba& b = nebula.inner;
    return Rgba{a.r + (b.r - a.r) * thick, a.g + (b.g - a.g) * thick, a.b + (b.b - a.b) * thick,
                std::fmin(1, fade * 1.4) * thick};
}
} // namespace

bool writeImages(const std::string& folder)
{
    bool written = save(paintSurface(boardSize, false, circuitPixel), folder + "/circuitboard.jpg", true);
    written = save(paintSurface(64, true, goalZonePixel), folder + "/goalzone.png", false) && written;
    const char* const anomalyNames[] = {"spaceAnomaly1.png", "spaceAnomaly.png", "spaceAnomaly2.png",
                                        "spaceAnomaly4.png"};
    for(int i = 0; i < 4; i++)
    {
        const Nebula& nebula = nebulae[i];
        SDL_Surface* surface = paintSurface(nebulaSize, true, [&](int x, int y) { return nebulaPixel(nebula, x, y); });
        written = save(surface, folder + "/" + anomalyNames[i], false) && written;
    }
    return written;
}

} // namespace artgen
