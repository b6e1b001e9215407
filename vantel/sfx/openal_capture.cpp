/*
 * Opens OpenAL's default capture device on start, appends the samples gathered so far to the
 * caller's buffer on read, and closes the device on stop. A non-null device marks a capture in
 * progress.
 */
#include "vantel/sfx/openal_capture.h"

#include <AL/al.h>
#include <AL/alc.h>

namespace orvane
{

bool openal_capture::start()
{
    // A second start keeps the device that is already open.
    if(device)
        return true;
    device = alcCaptureOpenDevice(nullptr, sample_rate, AL_FORMAT_MONO16, ring_samples);
    if(!device)
        return false;
    alcCaptureStart(device);
    // A device that opens but fails to start is closed again, so a failed start leaves nothing
    // open.
    if(alcGetError(device) != ALC_NO_ERROR)
    {
        alcCaptureCloseDevice(device);
        device = nullptr;
        return false;
    }
    return true;
}

void openal_capture::read(byte_buffer& buffer)
{
    if(!device)
        return;
    ALCint available = 0;
    alcGetIntegerv(device, ALC_CAPTURE_SAMPLES, 1, &available);
    if(available <= 0)
        return;
    // Example: a buffer of 300 bytes with 100 samples available grows to 500 bytes, and the
    // samples land at offset 300.
    const uint32_t start = buffer.get_buffer_size();
    buffer.resize(start + uint32_t(available) * sizeof(int16_t));
    alcCaptureSamples(device, buffer.get_buffer() + start, available);
}

void openal_capture::stop()
{
    if(!device)
        return;
    alcCaptureStop(device);
    alcCaptureCloseDevice(device);
    device = nullptr;
}

} // namespace orvane
