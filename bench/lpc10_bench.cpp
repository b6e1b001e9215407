// The LPC-10 codec over 60 s of speech (the test fixtures' sentences,
// repeated): encoding and decoding at variable rate, reported per frame of
// 180 samples (22.5 ms). Real time needs less than 22.5 ms a frame; the
// targets are 0.2 ms to encode and 0.1 ms to decode.
#include "lpc10/lpc10.h"
#include "tests/lpc10/lpc10_test_support.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace lpc10_test;

const samples& minute_of_speech()
{
    // Built once per process: the two fixtures are joined and repeated until there are at least 60
    // * 8000 samples, then cut to exactly 480000. If the fixtures are empty, the loop never runs
    // and the result stays empty, which both benchmarks check for.
    static const samples speech = [] {
        const samples sentences = concatenate({load_fixture("low_voice"), load_fixture("high_voice")});
        samples out;
        while(!sentences.empty() && out.size() < 60 * 8000)
            out.insert(out.end(), sentences.begin(), sentences.end());
        out.resize(sentences.empty() ? 0 : 60 * 8000);
        return out;
    }();
    return speech;
}

const std::vector<frame_bytes>& minute_coded()
{
    // Encoded once and shared by every decode run, so no encoding time falls inside the decode
    // timing.
    static const std::vector<frame_bytes> frames = encode_all(minute_of_speech());
    return frames;
}

void per_frame(benchmark::State& state, size_t frames)
{
    // The frame count divided by the run time gives frames per second, and kInvert turns that into
    // seconds per frame. realtime_x is seconds of audio per second of work: 480000 / 180 = 2666
    // frames, 2666 * 0.0225 = 59.985 s.
    state.counters["frame"] = benchmark::Counter(double(frames), benchmark::Counter::kIsIterationInvariantRate |
                                                                     benchmark::Counter::kInvert);
    state.counters["realtime_x"] =
        benchmark::Counter(double(frames) * 0.0225, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Lpc10EncodeMinute(benchmark::State& state)
{
    const samples& speech = minute_of_speech();
    if(speech.empty())
    {
        state.SkipWithError("speech fixtures missing");
        return;
    }
    for(auto _ : state)
    {
        // A new encoder for each iteration keeps the codec's state from carrying over between
        // runs.
        encoder_ptr encoder = new_encoder();
        unsigned char out[orvane::lpc10_max_frame_bytes];
        // Only whole frames are encoded; 480000 - 2666 * 180 = 120 trailing samples are left out.
        for(size_t at = 0; at + frame_length <= speech.size(); at += frame_length)
            benchmark::DoNotOptimize(orvane::vbr_lpc10_encode(&speech[at], out, encoder.get()));
    }
    per_frame(state, speech.size() / frame_length);
}
BENCHMARK(BM_Lpc10EncodeMinute)->Unit(benchmark::kMillisecond);

void BM_Lpc10DecodeMinute(benchmark::State& state)
{
    const std::vector<frame_bytes>& frames = minute_coded();
    if(frames.empty())
    {
        state.SkipWithError("speech fixtures missing");
        return;
    }
    for(auto _ : state)
    {
        // A new decoder for each iteration, for the same reason as the encoder.
        decoder_ptr decoder = new_decoder();
        short out[frame_length];
        unsigned consumed;
        for(const frame_bytes& frame : frames)
            benchmark::DoNotOptimize(
                orvane::vbr_lpc10_decode(frame.data(), int(frame.size()), out, decoder.get(), &consumed));
    }
    per_frame(state, frames.size());
}
BENCHMARK(BM_Lpc10DecodeMinute)->Unit(benchmark::kMillisecond);

} // namespace
