// The push-to-talk recorder on a scripted capture source, without a server:
// its steps and their timing, the gain control, the frame accounting, what
// start and stop keep and drop, R and the left shoulder, and the level
// meter as drawn; with a connection that keeps its calls, the calls it sends
// after a late step.

#include "core/bit_stream.h"
#include "game/voice_relay_budget.h"
#include "tests/lumarc/gl_recorder.h"
#include "tests/ui/client_game_fixture.h"
#include "tests/ui/screens_fixture.h"
#include "tests/vantel/fake_capture.h"
#include "ui/voice_recorder.h"
#include "vantel/gamepad.h"
#include "vantel/ui_globals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace orvane;
using namespace ui_test;
using orvane::test::gl_recorder;

namespace
{

// Each test gets a recorder fed by a scripted capture source, with no server connected.
class VoiceRecording : public ScreensTest
{
protected:
    // The scripted source is installed as the capture device before any test calls start.
    VoiceRecording() { sound.set_capture(microphone); }

    static std::vector<int16_t> constant(size_t count, int16_t value) { return std::vector<int16_t>(count, value); }

    // Feeds samples and runs the step that takes them.
    void step(const std::vector<int16_t>& samples, unsigned ms = VoiceRecorder::step_ms)
    {
        microphone.feed(samples);
        recorder.idle(ms);
    }

    // echo is declared before recorder, so it is already initialised when the recorder is built
    // with it.
    test_sfx::scripted_capture microphone;
    bool echo = false;
    VoiceRecorder recorder{echo};
};

TEST_F(VoiceRecording, TheFirstStepComesAfter250MsThenEvery100)
{
    // These 400 samples are fed before start and must not reach the recorder.
    microphone.feed(constant(400, 1000));
    recorder.start();
    ASSERT_TRUE(recorder.isRecording());
    EXPECT_EQ(recorder.getPendingSamples(), 0u) << "what was captured before the key went down is dropped";

    microphone.feed(constant(100, 1000));
    // 249 ms is one short of the first step, so the envelope is still 0.
    recorder.idle(249);
    EXPECT_EQ(recorder.getEnvelope(), 0u) << "no step yet";
    recorder.idle(1);
    // The first step's peak is 1000, so the envelope is 1000 + 2048.
    EXPECT_EQ(recorder.getEnvelope(), 1000u + 2048);
    microphone.feed(constant(10, 3000));
    recorder.idle(99);
    // The 100 samples are fewer than a 180-sample frame, so they stay pending; the next step comes
    // only after 100 ms more.
    EXPECT_EQ(recorder.getPendingSamples(), 100u);
    recorder.idle(1);
    // The 10 new samples join the 100 already pending, giving 110.
    EXPECT_EQ(recorder.getPendingSamples(), 110u);
}

TEST_F(VoiceRecording, GainControlHoldsSpeechNearFullScaleAndLeavesSilence)
{
    recorder.start();
    std::vector<int16_t> loud = constant(100, 0);
    // A single full-scale sample sets the step's peak.
    loud[40] = 32767;
    step(loud, VoiceRecorder::first_step_ms);
    // 32767 + 2048 = 34815.
    EXPECT_EQ(recorder.getEnvelope(), 34815u);
    EXPECT_EQ(recorder.getPeak(), 30839u) << "32767 × 32767 / 34815, truncated";

    // Silence: the envelope decays by 5% a step, truncated, and nothing is
    // amplified.
    const uint32_t decayed[] = {33074, 31420, 29849};
    for(uint32_t expected : decayed)
    {
        step(constant(100, 0));
        EXPECT_EQ(recorder.getEnvelope(), expected);
        EXPECT_EQ(recorder.getPeak(), 0u);
    }
    // It never falls below the peak + 2048.
    step(constant(100, 30000));
    // 30000 + 2048 = 32048 is above 29849 × 0.95 ≈ 28356, so the floor wins.
    EXPECT_EQ(recorder.getEnvelope(), 32048u);
}

TEST_F(VoiceRecording, GainIsTruncatedTowardZeroAndHeldWithin32767)
{
    struct Case
    {
        float gain;
        int16_t sample;
        int16_t expected;
    };
    // 20000 × 2 is held to 32767, -32768 × ~16 is held to -32767 not -32768, and ±4.5 is cut
    // toward zero to ±4.
    const Case cases[] = {
        {32767.0f / 34815.0f, 32767, 30839},
        {32767.0f / 34815.0f, -32767, -30839},
        {2.0f, 20000, 32767},
        {2.0f, -20000, -32767},
        {32767.0f / 2049.0f, -32768, -32767},
        {1.5f, -3, -4},
        {1.5f, 3, 4},
        {16.0f, 0, 0},
    };
    for(const Case& c : cases)
        EXPECT_EQ(VoiceRecorder::applyGain(c.gain, c.sample), c.expected) << c.gain << " × " << c.sample;
}

TEST_F(VoiceRecording, OneFrameIsCodedOnlyOnce180SamplesAreThere)
{
    recorder.start();
    // 179 samples are one short of a frame, so nothing is coded.
    step(constant(179, 500), VoiceRecorder::first_step_ms);
    EXPECT_EQ(recorder.getFramesCoded(), 0u);
    EXPECT_EQ(recorder.getPendingSamples(), 179u) << "kept for the next step";
    // The one new sample completes 180, so one frame is coded.
    step(constant(1, 500));
    EXPECT_EQ(recorder.getFramesCoded(), 1u);
    EXPECT_EQ(recorder.getPendingSamples(), 0u);
    // Without a connection the samples are consumed and nothing is sent.
    step(constant(800, 500));
    EXPECT_EQ(recorder.getFramesCoded(), 5u);
    EXPECT_EQ(recorder.getPendingSamples(), 80u);
    EXPECT_EQ(recorder.getCallsSent(), 0u);
    // A step without new samples does nothing.
    step({});
    EXPECT_EQ(recorder.getFramesCoded(), 5u);
}

TEST_F(VoiceRecording, StopTakesALastStepAndDropsTheRemainder)
{
    recorder.start();
    // After this step 100 samples are pending.
    step(constant(100, 500), VoiceRecorder::first_step_ms);
    microphone.feed(constant(300, 500));
    recorder.stop();
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_FALSE(microphone.capturing);
    // Stop codes the 100 pending plus the 300 fed: 400 = 2 × 180 + 40.
    EXPECT_EQ(recorder.getFramesCoded(), 2u) << "400 samples: two frames, 40 dropped";
    EXPECT_EQ(recorder.getPendingSamples(), 0u);
    recorder.stop();
    EXPECT_EQ(microphone.stops, 1) << "stopping twice stops once";

    // The envelope carries over to the next recording.
    const uint32_t envelope = recorder.getEnvelope();
    recorder.start();
    step(constant(10, 0), VoiceRecorder::first_step_ms);
    EXPECT_EQ(recorder.getEnvelope(), uint32_t(float(envelope) * 0.95f));
}

TEST_F(VoiceRecording, CaptureThatCannotStartLeavesVoiceOff)
{
    // When capture cannot start, start leaves recording off.
    microphone.startable = false;
    recorder.start();
    EXPECT_FALSE(recorder.isRecording());
    microphone.feed(constant(1000, 500));
    recorder.idle(1000);
    EXPECT_EQ(recorder.getFramesCoded(), 0u);
    gl_recorder gl;
    recorder.render();
    EXPECT_TRUE(gl.calls.empty()) << "no meter";
    recorder.stop();
    // Stop without a started capture never calls the source's stop.
    EXPECT_EQ(microphone.stops, 0);
}

TEST_F(VoiceRecording, RAndTheLeftShoulderPushToTalk)
{
    GameUserInterface& game = screens.gameScreen;
    game.onKeyDown('r');
    EXPECT_TRUE(game.getVoiceRecorder().isRecording());
    game.onKeyUp('r');
    EXPECT_FALSE(game.getVoiceRecorder().isRecording());
    game.onGamepadButtonDown(GamepadButtonLeftShoulder);
    EXPECT_TRUE(game.getVoiceRecorder().isRecording());
    game.onGamepadButtonUp(GamepadButtonLeftShoulder);
    EXPECT_FALSE(game.getVoiceRecorder().isRecording());
    // Each of the two pushes starts capture once.
    EXPECT_EQ(microphone.starts, 2);
}

// The meter: two white end lines, then bar i (from 1 while i < level × 50)
// green through yellow (i < 25: i / 25, 1, 0) to red (1, 1 − (i − 25) / 25,
// 0), each from (10 + 2i, 130) to (10 + 2i, 145).
TEST_F(VoiceRecording, TheMeterDrawsItsBarsFromGreenThroughYellowToRed)
{
    struct Case
    {
        float level;
        size_t bars;
    };
    // Bars are drawn while i < level × 50: at 0.5 that is 1..24, and at 1 it is 1..49.
    for(const Case c : {Case{0, 0}, Case{0.5f, 24}, Case{1, 49}})
    {
        gl_recorder gl;
        VoiceRecorder::renderMeter(rig.C, c.level);
        const std::vector<gl_recorder::primitive> lines = gl.primitives();
        ASSERT_EQ(lines.size(), 2 + c.bars) << "level " << c.level;
        for(size_t n = 0; n < 2; n++)
        {
            // The two white end lines are at x 10 and x 110.
            const float x = n == 0 ? 10 : 110;
            EXPECT_EQ(lines[n].vertices, (std::vector<vec2>{vec2(x, 130), vec2(x, 145)}));
            EXPECT_EQ(std::vector<float>(lines[n].colour, lines[n].colour + 4), (std::vector<float>{1, 1, 1, 1}));
        }
        for(size_t i = 1; i <= c.bars; i++)
        {
            // The bars come after the two end lines, so bar i is primitive 1 + i.
            const gl_recorder::primitive& bar = lines[1 + i];
            EXPECT_EQ(bar.mode, GLenum(GL_LINES));
            const float x = 10 + 2 * float(i);
            EXPECT_EQ(bar.vertices, (std::vector<vec2>{vec2(x, 130), vec2(x, 145)})) << "bar " << i;
            const float red = i < 25 ? float(i) / 25 : 1;
            const float green = i < 25 ? 1 : 1 - float(i - 25) / 25;
            EXPECT_FLOAT_EQ(bar.colour[0], red) << "bar " << i;
            EXPECT_FLOAT_EQ(bar.colour[1], green) << "bar " << i;
            EXPECT_EQ(bar.colour[2], 0);
            EXPECT_EQ(bar.colour[3], 1);
        }
    }
}

TEST_F(VoiceRecording, TheMeterShowsOnlyWhileRecording)
{
    {
        gl_recorder gl;
        recorder.render();
        EXPECT_TRUE(gl.primitives().empty());
    }
    recorder.start();
    std::vector<int16_t> loud = constant(100, 0);
    // The level is peak / 32767 = 30839 / 32767 ≈ 0.941, so bars are drawn while i < 47.06.
    loud[0] = 32767;
    step(loud, VoiceRecorder::first_step_ms);
    gl_recorder gl;
    recorder.render();
    EXPECT_EQ(gl.primitives().size(), 2u + 47) << "level 30839 / 32767: bars 1 to 47";
}

// A step that comes two seconds late (a slow frame) holds 88 frames: more
// than one call may carry. They go out in two calls, each of which the
// server relays whole.
class VoiceCalls : public ClientGameScreensTest
{
protected:
    VoiceCalls() { sound.set_capture(microphone); }

    // The data of every voice call kept, in order.
    std::vector<ref_ptr<byte_buffer>> voiceSent() const
    {
        std::vector<ref_ptr<byte_buffer>> sent;
        for(const ref_ptr<functor>& call : server->calls)
        {
            // Calls other than the voice chat call are skipped by comparing method hashes.
            if(call->_functor_hash != hash_method(&GameConnection::rpc_c2sVoiceChat))
                continue;
            // Each call is written into one shared buffer and read straight back, so arguments are
            // read in the order written: echo first, then the data.
            static uint8_t bytes[4096];
            bit_stream written(bytes, sizeof bytes);
            call->_write(written);
            bit_stream reading(bytes, sizeof bytes);
            bool echo = false;
            ref_ptr<byte_buffer> data;
            EXPECT_TRUE(read(reading, echo) && read(reading, data) && data.is_valid());
            if(data.is_valid())
                sent.push_back(data);
        }
        return sent;
    }

    test_sfx::scripted_capture microphone;
    bool echo = false;
    VoiceRecorder recorder{echo};
};

TEST_F(VoiceCalls, ALateStepSendsItsSpeechInCallsTheServerRelaysWhole)
{
    connect();
    recorder.start();
    // 16000 samples are fed at once, so one late step has 88 full frames to code.
    std::vector<int16_t> speech(16000);
    for(size_t i = 0; i < speech.size(); i++)
        speech[i] = int16_t(8000 * std::sin(double(i) * 0.05) * std::sin(double(i) * 0.0007));
    microphone.feed(speech);
    // A single 2000 ms tick runs one step holding all 16000 samples.
    recorder.idle(2000);

    const std::vector<ref_ptr<byte_buffer>> sent = voiceSent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(recorder.getCallsSent(), 2u);
    EXPECT_EQ(recorder.getFramesCoded(), 88u) << "16000 samples: 88 frames of 180";
    // 88 × 180 = 15840, which leaves 160 samples pending.
    EXPECT_EQ(recorder.getPendingSamples(), 160u);
    VoiceRelayBudget budget;
    uint32_t frames = 0;
    for(const ref_ptr<byte_buffer>& data : sent)
    {
        // Each call must stay within the relay's frame limit per call and be admitted by the
        // budget.
        EXPECT_LE(VoiceRelayBudget::countFrames(*data), VoiceRelayBudget::max_frames_per_call);
        EXPECT_EQ(budget.admit(*data, 1000), VoiceRelayBudget::Relay);
        frames += VoiceRelayBudget::countFrames(*data);
    }
    // Together the two calls carry all 88 coded frames.
    EXPECT_EQ(frames, 88u);
}

} // namespace
