/*
 * Implements sfx_device by passing each call straight to OpenAL. open opens the default output
 * device and makes current a context that mixes at the requested frequency. Every other call acts
 * on that current context, so open must succeed before any of them. Buffer and source names travel
 * as uint32_t and are converted to OpenAL's integer types at each call. Failures are not reported
 * by the calls themselves; callers learn of them through had_error.
 */
#include "vantel/sfx/openal_device.h"

#include <AL/al.h>
#include <AL/alc.h>

namespace orvane
{

bool openal_device::open(int frequency)
{
    alDevice = alcOpenDevice(nullptr);
    if(!alDevice)
        return false;
    // A zero-terminated attribute list that requests only the mixing frequency.
    const ALCint contextData[] = {ALC_FREQUENCY, frequency, 0};
    alContext = alcCreateContext(alDevice, contextData);
    // If the context cannot be made or made current, close releases whatever was opened, so a
    // failed open leaves nothing behind.
    if(!alContext || !alcMakeContextCurrent(alContext))
    {
        close();
        return false;
    }
    return true;
}

void openal_device::close()
{
    // The context is made non-current before it is destroyed. Because each handle is checked,
    // close also undoes a partial open.
    alcMakeContextCurrent(nullptr);
    if(alContext)
        alcDestroyContext(alContext);
    if(alDevice)
        alcCloseDevice(alDevice);
    // Null handles mark the device as closed for the next open.
    alContext = nullptr;
    alDevice = nullptr;
}

bool openal_device::had_error()
{
    // Reading also clears the flag, so loadWav calls this once beforehand to throw away older
    // errors.
    return alGetError() != AL_NO_ERROR;
}

void openal_device::gen_buffers(uint32_t count, uint32_t* names)
{
    // count is narrowed to ALsizei.
    alGenBuffers(ALsizei(count), names);
}

void openal_device::delete_buffers(uint32_t count, const uint32_t* names)
{
    alDeleteBuffers(ALsizei(count), names);
}

void openal_device::buffer_data(uint32_t buffer, sample_format format, const void* data, uint32_t size,
                                uint32_t frequency)
{
    // Any format other than mono8 is sent as 16-bit mono.
    const ALenum al_format = format == sample_format::mono8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    alBufferData(buffer, al_format, data, ALsizei(size), ALsizei(frequency));
}

void openal_device::gen_sources(uint32_t count, uint32_t* names)
{
    alGenSources(ALsizei(count), names);
}

void openal_device::delete_sources(uint32_t count, const uint32_t* names)
{
    alDeleteSources(ALsizei(count), names);
}

void openal_device::set_distance_model_none()
{
    alDistanceModel(AL_NONE);
}

void openal_device::set_listener_position(float x, float y, float z)
{
    alListener3f(AL_POSITION, x, y, z);
}

sfx_device::source_state openal_device::get_state(uint32_t source)
{
    // If the query fails, state stays AL_INITIAL and maps to initial.
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    switch(state)
    {
    case AL_PLAYING:
        return source_state::playing;
    case AL_PAUSED:
        return source_state::paused;
    case AL_STOPPED:
        return source_state::stopped;
    default:
        // Any state value not listed above is also reported as initial.
        return source_state::initial;
    }
}

int openal_device::get_buffers_processed(uint32_t source)
{
    // Stays 0 if the query fails.
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    return processed;
}

uint32_t openal_device::unqueue_buffer(uint32_t source)
{
    // Stays 0 when nothing could be unqueued.
    ALuint buffer = 0;
    alSourceUnqueueBuffers(source, 1, &buffer);
    return buffer;
}

void openal_device::queue_buffer(uint32_t source, uint32_t buffer)
{
    alSourceQueueBuffers(source, 1, &buffer);
}

void openal_device::set_buffer(uint32_t source, uint32_t buffer)
{
    // A buffer of 0 detaches every buffer attached to or queued on the source.
    alSourcei(source, AL_BUFFER, ALint(buffer));
}

void openal_device::set_looping(uint32_t source, bool looping)
{
    alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
}

void openal_device::set_relative(uint32_t source, bool relative)
{
    alSourcei(source, AL_SOURCE_RELATIVE, relative ? AL_TRUE : AL_FALSE);
}

void openal_device::set_position(uint32_t source, float x, float y, float z)
{
    alSource3f(source, AL_POSITION, x, y, z);
}

void openal_device::set_gain(uint32_t source, float gain)
{
    alSourcef(source, AL_GAIN, gain);
}

void openal_device::set_distances(uint32_t source, float reference, float rolloff, float maximum)
{
    // All three are per-source values; they have no effect while the distance model is AL_NONE.
    alSourcef(source, AL_REFERENCE_DISTANCE, reference);
    alSourcef(source, AL_ROLLOFF_FACTOR, rolloff);
    alSourcef(source, AL_MAX_DISTANCE, maximum);
}

void openal_device::play(uint32_t source)
{
    alSourcePlay(source);
}

void openal_device::stop(uint32_t source)
{
    alSourceStop(source);
}

} // namespace orvane
