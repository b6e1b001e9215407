#pragma once
// Where voice chat's samples come from: the microphone, through OpenAL's
// capture device (openal_capture), or in tests a stand-in that plays samples
// of a file. The sound manager holds the one in use; the capture hooks of
// SFXObject (startRecording, captureSamples, stopRecording) reach it.
//
// Samples are 16-bit signed mono at 8000 Hz in native byte order. Main
// thread only.

#include "core/byte_buffer.h"

#include <cstdint>

namespace orvane
{

class sfx_capture
{
public:
    static constexpr uint32_t sample_rate = 8000;

    virtual ~sfx_capture() = default;

    // Opens the capture device and starts capturing. False, with nothing
    // open, when no capture device opens or starts.
    virtual bool start() = 0;
    // Appends every sample captured since start or the last call at the end
    // of buffer, growing its size by 2 bytes a sample. Nothing while not
    // capturing.
    virtual void read(byte_buffer& buffer) = 0;
    // Stops capturing and closes the device; samples not read are lost.
    // Nothing while not capturing.
    virtual void stop() = 0;
};

} // namespace orvane
