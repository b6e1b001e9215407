#include "vantel/sfx/sfx_object.h"

#include "core/core_assert.h"
#include "core/log.h"
#include "vantel/sfx/sfx_manager.h"

namespace orvane
{

namespace
{
// The game-sound table's row of the menu sound.
constexpr unsigned int boop_row = 33;

// OpenAL's distance settings on every source. With the distance model off
// they change nothing audible; the manager computes the distance gain.
constexpr float reference_distance = 9000;
constexpr float rolloff_factor = 1;
constexpr float max_distance = 10000;

ref_ptr<SFXObject> silent()
{
    return new SFXObject(nullptr, 0, 0);
}

// The sound of a game-sound row, not started yet; one that never plays for
// a row the loaded table does not have.
ref_ptr<SFXObject> game_sound(unsigned int row, vec2 pos, vec2 vel, float gain)
{
    const SFXManager* manager = SFXManager::get_active();
    if(!manager || manager->buffers.is_empty())
        return silent();
    const SFXBufferArray& table = manager->buffers[0];
    core_assert(!table.singleProfile && "table 0 must be the game-sound table, one profile per row");
    if(row >= table.buffers.size())
    {
        ORVANE_LOG("vantel", "Sound row %u is outside the game-sound table of %u rows: nothing plays", row,
                   table.buffers.size());
        return silent();
    }
    return new SFXObject(table.get_profile(row), table.buffers[row], gain, pos, vel);
}
} // namespace

SFXObject::SFXObject(const SFXProfile* profile, uint32_t bufferId, float gain, vec2 position, vec2 velocity)
    : bufferId(bufferId), position(position), velocity(velocity), profile(profile), gain(gain), sourceIndex(-1),
      priority(0), at_listener(false)
{
}

// ---- Starting sounds by number ----

ref_ptr<SFXObject> SFXObject::play(unsigned int profileIndex, vec2 pos, vec2 vel, float gain)
{
    const ref_ptr<SFXObject> sound = game_sound(profileIndex, pos, vel, gain);
    sound->play();
    return sound;
}

ref_ptr<SFXObject> SFXObject::play(unsigned int profileIndex, float gain)
{
    const ref_ptr<SFXObject> sound = game_sound(profileIndex, vec2(), vec2(), gain);
    sound->at_listener = true;
    sound->play();
    return sound;
}

ref_ptr<SFXObject> SFXObject::playVoice(unsigned int voicePack, unsigned int voiceIndex, float gain)
{
    const SFXManager* manager = SFXManager::get_active();
    if(!manager)
        return silent();
    const uint64_t tableIndex = uint64_t(voicePack) + 1;
    if(tableIndex >= manager->buffers.size())
    {
        ORVANE_LOG("vantel", "Voice pack %u is not loaded: clip %u plays nothing", voicePack, voiceIndex);
        return silent();
    }
    const SFXBufferArray& table = manager->buffers[uint32_t(tableIndex)];
    if(voiceIndex >= table.buffers.size())
    {
        ORVANE_LOG("vantel", "Voice clip %u is outside pack %u of %u clips: nothing plays", voiceIndex, voicePack,
                   table.buffers.size());
        return silent();
    }
    const ref_ptr<SFXObject> sound = new SFXObject(table.get_profile(voiceIndex), table.buffers[voiceIndex], gain);
    sound->at_listener = true;
    sound->play();
    return sound;
}

void playBoop()
{
    SFXObject::play(boop_row, 1);
}

// ---- What callers do with a sound ----

void SFXObject::play()
{
    SFXManager* manager = SFXManager::get_active();
    if(!manager || !profile || sourceIndex != -1)
        return;
    for(const ref_ptr<SFXObject>& sound : manager->playingSounds)
        if(sound.get_pointer() == this)
            return;
    manager->playingSounds.push_back(this);
}

void SFXObject::stop()
{
    SFXManager* manager = SFXManager::get_active();
    if(!manager)
        return;
    // Leaving the list may drop the last other reference.
    const ref_ptr<SFXObject> keep(this);
    if(sourceIndex != -1)
    {
        manager->device->stop(manager->sources[sourceIndex]);
        sourceIndex = -1;
    }
    for(uint32_t i = 0; i < manager->playingSounds.size(); i++)
    {
        if(manager->playingSounds[i].get_pointer() == this)
        {
            manager->playingSounds.erase(i);
            return;
        }
    }
}

void SFXObject::setMovementParams(vec2 pos, vec2 vel)
{
    if(!SFXManager::get_active())
        return;
    position = pos;
    velocity = vel;
    if(sourceIndex != -1)
        updateMovementParams();
}

void SFXObject::queueBuffer(ref_ptr<byte_buffer> samples)
{
    SFXManager* manager = SFXManager::get_active();
    if(!manager || !profile || samples.is_null() || samples->get_buffer_size() == 0)
        return;
    stream = samples;
    if(sourceIndex == -1)
    {
        play();
        return;
    }
    sfx_device& device = *manager->device;
    const uint32_t source = manager->sources[sourceIndex];
    const bool ranDry = device.get_state(source) == sfx_device::source_state::stopped;
    // A source that ran dry still lists the blocks it played, and starting it
    // again would play them once more: take them back first.
    if(ranDry)
        manager->unqueueBuffers(sourceIndex);
    if(!manager->queue_stream_block(sourceIndex, *samples))
        return;
    if(ranDry)
        device.play(source);
}

// ---- On the source the manager gave ----

void SFXObject::updateMovementParams()
{
    SFXManager* manager = SFXManager::get_active();
    if(!manager || sourceIndex == -1)
        return;
    sfx_device& device = *manager->device;
    const uint32_t source = manager->sources[sourceIndex];
    device.set_relative(source, is_relative());
    if(is_relative())
        device.set_position(source, 0, 0, 0);
    else
        device.set_position(source, position.x, position.y, 0);
}

void SFXObject::playOnSource()
{
    SFXManager* manager = SFXManager::get_active();
    core_assert(manager && sourceIndex != -1 && "playOnSource needs a source given by SFXManager::process");
    sfx_device& device = *manager->device;
    const uint32_t source = manager->sources[sourceIndex];
    device.stop(source);
    manager->unqueueBuffers(sourceIndex);
    if(stream.is_valid())
    {
        // OpenAL queues nothing on a source that still has a loaded sound's
        // buffer attached; detach it first.
        device.set_buffer(source, 0);
        // Without a queued block the source stays stopped, and the sound
        // ends at the next tick.
        if(!manager->queue_stream_block(sourceIndex, *stream))
            return;
    }
    else
    {
        device.set_buffer(source, bufferId);
    }
    device.set_looping(source, profile->isLooping);
    device.set_distances(source, reference_distance, rolloff_factor, max_distance);
    updateMovementParams();
    updateGain();
    device.play(source);
}

float SFXObject::distance_gain(vec2 listenerPos) const
{
    if(is_relative())
        return 1;
    const float distance = (listenerPos - position).len();
    const float full = profile->fullGainDistance;
    const float zero = profile->zeroGainDistance;
    if(distance <= full)
        return 1;
    if(distance >= zero)
        return 0;
    return 1 - (distance - full) / (zero - full);
}

void SFXObject::updateGain()
{
    SFXManager* manager = SFXManager::get_active();
    if(!manager || sourceIndex == -1)
        return;
    const float sourceGain = gain * distance_gain(manager->listenerPos) * profile->gainScale;
    manager->device->set_gain(manager->sources[sourceIndex], sourceGain);
}

// ---- Voice capture ----

bool SFXObject::startRecording()
{
    SFXManager* const manager = SFXManager::get_current();
    return manager && manager->capture->start();
}

void SFXObject::captureSamples(ref_ptr<byte_buffer> buffer)
{
    SFXManager* const manager = SFXManager::get_current();
    if(manager && buffer.is_valid())
        manager->capture->read(*buffer);
}

void SFXObject::stopRecording()
{
    if(SFXManager* const manager = SFXManager::get_current())
        manager->capture->stop();
}

} // namespace orvane

