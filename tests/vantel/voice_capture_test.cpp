// Voice capture through SFXObject's hooks: they reach the sound manager's
// capture source, which a test can swap; with no capture device (OpenAL
// Soft's wave driver captures nothing) or no sound manager, recording does
// not start.
#include "tests/vantel/fake_capture.h"
#include "tests/vantel/wave_output.h"
#include "vantel/sfx/openal_capture.h"
#include "vantel/sfx/sfx_manager.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace orvane;

namespace
{

// Reads the buffer as 16-bit samples and drops an odd trailing byte.
std::vector<int16_t> contents(const byte_buffer& buffer)
{
    std::vector<int16_t> out(buffer.get_buffer_size() / 2);
    memcpy(out.data(), buffer.get_buffer(), out.size() * 2);
    return out;
}

TEST(VoiceCapture, TheHooksReachTheManagersSourceAndOnlyAppend)
{
    SFXManager manager;
    test_sfx::scripted_capture source;
    manager.set_capture(source);
    EXPECT_TRUE(SFXObject::startRecording()) << "capture needs no output device";
    EXPECT_TRUE(source.capturing);

    // The buffer starts with two samples that must survive: captureSamples appends after them,
    // growing the 4 bytes to 10.
    ref_ptr<byte_buffer> buffer = new byte_buffer(4);
    const int16_t kept[2] = {7, -7};
    memcpy(buffer->get_buffer(), kept, 4);
    source.feed({1, 2, 3});
    SFXObject::captureSamples(buffer);
    EXPECT_EQ(contents(*buffer), (std::vector<int16_t>{7, -7, 1, 2, 3}));
    SFXObject::captureSamples(buffer);
    EXPECT_EQ(buffer->get_buffer_size(), 10u) << "nothing new, nothing added";
    // A null buffer is passed as well; the test needs only that the call returns.
    SFXObject::captureSamples(ref_ptr<byte_buffer>());

    SFXObject::stopRecording();
    EXPECT_FALSE(source.capturing);
    // With startable false the scripted source refuses to start, and startRecording reports that.
    source.startable = false;
    EXPECT_FALSE(SFXObject::startRecording());
}

TEST(VoiceCapture, WithoutACaptureDeviceOrASoundManagerRecordingDoesNotStart)
{
    test_sfx::wave_driver::without_file();
    EXPECT_FALSE(SFXObject::startRecording()) << "no sound manager";
    SFXObject::stopRecording();

    SFXManager manager;
    // With a manager but no capture device, starting fails and a later captureSamples leaves an
    // empty buffer empty.
    EXPECT_FALSE(SFXObject::startRecording()) << "the wave driver has no capture";
    ref_ptr<byte_buffer> buffer = new byte_buffer(uint32_t(0));
    SFXObject::captureSamples(buffer);
    EXPECT_EQ(buffer->get_buffer_size(), 0u);
    SFXObject::stopRecording();

    // openal_capture used directly also fails to start, and its read adds nothing.
    openal_capture microphone;
    EXPECT_FALSE(microphone.start());
    microphone.read(*buffer);
    microphone.stop();
    EXPECT_EQ(buffer->get_buffer_size(), 0u);
}

} // namespace
