#pragma once
// The OpenAL calls the sound manager makes, gathered behind one interface so
// that the manager's source assignment can run against the real library
// (openal_device) or against a stand-in that models source state in tests.
//
// Each operation is one OpenAL call with OpenAL's meaning, on the context
// that open() made current; buffers and sources are OpenAL names. Errors
// follow OpenAL's rule: a failing call changes nothing and records its error,
// which had_error() reads and clears.

#include <cstdint>

namespace orvane
{

class sfx_device
{
public:
    // AL_INITIAL, AL_PLAYING, AL_PAUSED, AL_STOPPED.
    enum class source_state
    {
        initial,
        playing,
        paused,
        stopped,
    };
    // AL_FORMAT_MONO8 (unsigned bytes) and AL_FORMAT_MONO16 (signed, native order).
    enum class sample_format
    {
        mono8,
        mono16,
    };

    virtual ~sfx_device() = default;

    // Opens the default output device, creates a context on it that mixes at
    // frequency Hz and makes that context current. False when no device
    // opens; then nothing else may be called until an open succeeds.
    virtual bool open(int frequency) = 0;
    // Makes no context current, destroys the context and closes the device.
    virtual void close() = 0;

    // alGetError: whether an error was recorded since the last call.
    virtual bool had_error() = 0;

    virtual void gen_buffers(uint32_t count, uint32_t* names) = 0;
    virtual void delete_buffers(uint32_t count, const uint32_t* names) = 0;
    // Copies size bytes of samples at frequency Hz into the buffer.
    virtual void buffer_data(uint32_t buffer, sample_format format, const void* data, uint32_t size,
                             uint32_t frequency) = 0;

    virtual void gen_sources(uint32_t count, uint32_t* names) = 0;
    virtual void delete_sources(uint32_t count, const uint32_t* names) = 0;

    // alDistanceModel(AL_NONE): OpenAL attenuates nothing by distance.
    virtual void set_distance_model_none() = 0;
    virtual void set_listener_position(float x, float y, float z) = 0;

    virtual source_state get_state(uint32_t source) = 0;
    // AL_BUFFERS_PROCESSED.
    virtual int get_buffers_processed(uint32_t source) = 0;
    // Unqueues the oldest processed buffer and returns its name (0 on error).
    virtual uint32_t unqueue_buffer(uint32_t source) = 0;
    virtual void queue_buffer(uint32_t source, uint32_t buffer) = 0;
    // AL_BUFFER: attaches one buffer (0 detaches everything attached or queued).
    virtual void set_buffer(uint32_t source, uint32_t buffer) = 0;
    virtual void set_looping(uint32_t source, bool looping) = 0;
    // AL_SOURCE_RELATIVE.
    virtual void set_relative(uint32_t source, bool relative) = 0;
    virtual void set_position(uint32_t source, float x, float y, float z) = 0;
    virtual void set_gain(uint32_t source, float gain) = 0;
    // AL_REFERENCE_DISTANCE, AL_ROLLOFF_FACTOR and AL_MAX_DISTANCE.
    virtual void set_distances(uint32_t source, float reference, float rolloff, float maximum) = 0;
    virtual void play(uint32_t source) = 0;
    virtual void stop(uint32_t source) = 0;
};

} // namespace orvane
