#pragma once
// The microphone through OpenAL Soft's default capture device, opened at
// 8000 Hz, 16-bit mono, for the length of one recording. OpenAL keeps up to
// ring_samples (one second) that were captured but not read yet; a reader
// that falls further behind loses the oldest.

#include "vantel/sfx/sfx_capture.h"

typedef struct ALCdevice_struct ALCdevice;

namespace orvane
{

class openal_capture : public sfx_capture
{
public:
    static constexpr uint32_t ring_samples = sample_rate;

    openal_capture() = default;
    ~openal_capture() override { stop(); }
    openal_capture(const openal_capture&) = delete;
    openal_capture& operator=(const openal_capture&) = delete;

    bool start() override;
    void read(byte_buffer& buffer) override;
    void stop() override;

private:
    ALCdevice* device = nullptr; // open while capturing
};

} // namespace orvane
