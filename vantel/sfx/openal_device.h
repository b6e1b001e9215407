#pragma once
// The sound manager's calls made on OpenAL Soft's default output device. One
// per sound manager, opened at start-up and closed at shut-down; main thread
// only.

#include "vantel/sfx/sfx_device.h"

// OpenAL's own handle types, as its alc.h declares them.
typedef struct ALCdevice_struct ALCdevice;
typedef struct ALCcontext_struct ALCcontext;

namespace orvane
{

class openal_device : public sfx_device
{
public:
    openal_device() = default;
    openal_device(const openal_device&) = delete;
    openal_device& operator=(const openal_device&) = delete;

    bool open(int frequency) override;
    void close() override;
    bool had_error() override;

    void gen_buffers(uint32_t count, uint32_t* names) override;
    void delete_buffers(uint32_t count, const uint32_t* names) override;
    void buffer_data(uint32_t buffer, sample_format format, const void* data, uint32_t size,
                     uint32_t frequency) override;

    void gen_sources(uint32_t count, uint32_t* names) override;
    void delete_sources(uint32_t count, const uint32_t* names) override;

    void set_distance_model_none() override;
    void set_listener_position(float x, float y, float z) override;

    source_state get_state(uint32_t source) override;
    int get_buffers_processed(uint32_t source) override;
    uint32_t unqueue_buffer(uint32_t source) override;
    void queue_buffer(uint32_t source, uint32_t buffer) override;
    void set_buffer(uint32_t source, uint32_t buffer) override;
    void set_looping(uint32_t source, bool looping) override;
    void set_relative(uint32_t source, bool relative) override;
    void set_position(uint32_t source, float x, float y, float z) override;
    void set_gain(uint32_t source, float gain) override;
    void set_distances(uint32_t source, float reference, float rolloff, float maximum) override;
    void play(uint32_t source) override;
    void stop(uint32_t source) override;

private:
    ALCdevice* alDevice = nullptr;   // null while closed
    ALCcontext* alContext = nullptr; // current while open
};

} // namespace orvane
