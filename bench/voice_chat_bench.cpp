// Voice chat's per-step costs over the speech fixtures: the recorder's
// 100-ms step (capture, gain control and coding of 800 samples, unsent
// without a connection), the server's relay check of one call, and a
// client's decoding and queueing of one call on its voice sound (the sound
// manager on the stand-in device). A recorder takes ten steps a second, so
// a step must stay far under 100 ms.
#include "client/client_voice_playback.h"
#include "core/context.h"
#include "game/voice_relay_budget.h"
#include "tests/lpc10/lpc10_test_support.h"
#include "tests/vantel/fake_capture.h"
#include "tests/vantel/fake_sfx_device.h"
#include "ui/voice_recorder.h"
#include "vantel/sfx/sfx_manager.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace orvane;

constexpr size_t step_samples = 800;

const lpc10_test::samples& speech()
{
    static const lpc10_test::samples sentences =
        lpc10_test::concatenate({lpc10_test::load_fixture("low_voice"), lpc10_test::load_fixture("high_voice")});
    return sentences;
}

// The next step's samples of the speech, round and round.
std::vector<int16_t> next_step(size_t& at)
{
    std::vector<int16_t> out(step_samples);
    for(int16_t& sample : out)
    {
        sample = speech()[at];
        at = (at + 1) % speech().size();
    }
    return out;
}

void recorder_step(benchmark::State& state)
{
    context engine;
    engine.set_current_on_thread();
    SFXManager sound;
    test_sfx::scripted_capture microphone;
    sound.set_capture(microphone);
    bool echo = false;
    VoiceRecorder recorder(echo);
    recorder.start();
    size_t at = 0;
    for(auto _ : state)
    {
        state.PauseTiming();
        microphone.feed(next_step(at));
        state.ResumeTiming();
        recorder.process();
    }
    state.counters["frames_per_step"] =
        benchmark::Counter(double(recorder.getFramesCoded()) / double(state.iterations()));
}
BENCHMARK(recorder_step)->Unit(benchmark::kMicrosecond);

// One step's coded voice, about five frames.
ref_ptr<byte_buffer> coded_step()
{
    LPC10VoiceEncoder encoder;
    size_t at = 16000;
    const std::vector<int16_t> samples = next_step(at);
    ref_ptr<byte_buffer> buffer = new byte_buffer(reinterpret_cast<const uint8_t*>(samples.data()),
                                                  uint32_t(samples.size() * 2));
    return encoder.compressBuffer(buffer);
}

void relay_check(benchmark::State& state)
{
    context engine;
    engine.set_current_on_thread();
    const ref_ptr<byte_buffer> call = coded_step();
    VoiceRelayBudget budget;
    uint32_t now = 0;
    for(auto _ : state)
    {
        now += 100;
        benchmark::DoNotOptimize(budget.admit(*call, now));
    }
}
BENCHMARK(relay_check);

void playback_of_a_call(benchmark::State& state)
{
    context engine;
    engine.set_current_on_thread();
    test_sfx::fake_sfx_device device;
    SFXManager sound;
    sound.init(device);
    const ref_ptr<byte_buffer> call = coded_step();
    ClientVoicePlayback voice;
    for(auto _ : state)
    {
        voice.play(*call);
        state.PauseTiming();
        // The block plays out, and the source is free for the next one.
        if(voice.sound().sourceIndex != -1)
            device.finish(sound.sources[voice.sound().sourceIndex]);
        sound.process();
        state.ResumeTiming();
    }
    sound.shutdown();
}
BENCHMARK(playback_of_a_call)->Unit(benchmark::kMicrosecond);

} // namespace
