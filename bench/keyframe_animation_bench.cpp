// Keyframe evaluation: 10,000 setTime calls on tracks of 12 keys with mixed
// curves, for a float, a vec2 and a colour track. Frame steps move the time
// forward 16 ms at a time (the cached segment is found in a step or two);
// random times jump anywhere in the track.
#include "lumarc/keyframe_animation.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
using namespace orvane;

constexpr int evaluations = 10000;
constexpr float track_length = 1200;

template<typename T>
void fill(KeyFrameAnimation<T>& animation, T (*value)(int))
{
    for(int k = 0; k < 12; k++)
        animation.insertKey(KeyFrame<T>(value(k), k * track_length / 11, eTransitionType(k * 2 % 25)));
}

float float_value(int k) { return float(k * 7 % 5); }
vec2 vec2_value(int k) { return vec2(float(k), float(-k * 3 % 7)); }
ColorI colour_value(int k) { return ColorI(uint8_t(k * 20), uint8_t(255 - k * 20), 128, 255); }

std::vector<float> times(bool frame_steps)
{
    std::mt19937 random(10000);
    std::uniform_real_distribution<float> anywhere(-50, track_length + 50);
    std::vector<float> result;
    float t = 0;
    for(int i = 0; i < evaluations; i++)
    {
        t = frame_steps ? (t + 16 > track_length ? 0 : t + 16) : anywhere(random);
        result.push_back(t);
    }
    return result;
}

template<typename T>
void evaluate(benchmark::State& state, T (*value)(int))
{
    T field;
    KeyFrameAnimation<T> animation(&field);
    fill(animation, value);
    const std::vector<float> at = times(state.range(0) != 0);
    for(auto _ : state)
    {
        for(float t : at)
            animation.setTime(t);
        benchmark::DoNotOptimize(field);
    }
    state.SetItemsProcessed(state.iterations() * evaluations);
}

void BM_keyframes_float(benchmark::State& state) { evaluate(state, float_value); }
void BM_keyframes_vec2(benchmark::State& state) { evaluate(state, vec2_value); }
void BM_keyframes_colour(benchmark::State& state) { evaluate(state, colour_value); }
} // namespace

// Argument 1: frame steps; 0: random times.
BENCHMARK(BM_keyframes_float)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_keyframes_vec2)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_keyframes_colour)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
