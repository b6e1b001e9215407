#include "vantel/sfx/sfx_manager.h"

#include "core/core_assert.h"
#include "core/log.h"

namespace orvane
{

namespace
{
SFXManager* current_manager = nullptr;

// Above this distance from the listener a positional sound ranks below
// every sound at the listener, its priority going negative.
constexpr float priority_distance = 500;
} // namespace

SFXManager::SFXManager()
{
    core_assert(!current_manager && "a second sound manager — there is one per program");
    current_manager = this;
}

SFXManager::~SFXManager()
{
    shutdown();
    current_manager = nullptr;
}

SFXManager* SFXManager::get_current()
{
    return current_manager;
}

SFXManager* SFXManager::get_active()
{
    return current_manager && current_manager->initialized ? current_manager : nullptr;
}

void SFXManager::init()
{
    init(openal);
}

void SFXManager::init(sfx_device& output)
{
    core_assert(!initialized && "init called twice — shut down first");
    if(!output.open(mixing_frequency))
    {
        ORVANE_LOG("vantel", "Failed to intitialize OpenAL.");
        return;
    }
    device = &output;
    device->had_error();

    device->gen_buffers(stream_buffer_count, stream_buffers);
    freeStreamBuffers.setSize(stream_buffer_count);
    for(uint32_t i = 0; i < stream_buffer_count; i++)
        freeStreamBuffers[i] = stream_buffers[i];
    device->set_distance_model_none();
    device->gen_sources(source_count, sources);
    device->set_listener_position(listenerPos.x, listenerPos.y, -listenerDepth / 2);
    // Errors of the set-up are read and let go, as at every other step: a
    // source or buffer that failed to come only plays nothing.
    device->had_error();
    initialized = true;
}

uint32_t* SFXManager::allocBuffers(unsigned int count, const SFXProfile* profile, bool singleProfile)
{
    if(!initialized)
        return nullptr;
    buffers.increment();
    SFXBufferArray& table = buffers.last();
    table.buffers.setSize(count);
    table.singleProfile = singleProfile;
    table.profiles = profile;
    device->gen_buffers(count, table.buffers.begin());
    return table.buffers.begin();
}

void SFXManager::setListenerParams(vec2 pos, vec2 vel)
{
    if(!initialized)
        return;
    listenerPos = pos;
    listenerVel = vel;
    device->set_listener_position(pos.x, pos.y, -listenerDepth / 2);
}

bool SFXManager::is_table_buffer(uint32_t buffer) const
{
    for(const SFXBufferArray& table : buffers)
        for(uint32_t name : table.buffers)
            if(name == buffer)
                return true;
    return false;
}

void SFXManager::unqueueBuffers(int sourceIndex)
{
    if(sourceIndex == -1)
        return;
    core_assert(sourceIndex >= 0 && uint32_t(sourceIndex) < source_count);
    const uint32_t source = sources[sourceIndex];
    device->had_error();
    const int processed = device->get_buffers_processed(source);
    for(int i = 0; i < processed; i++)
    {
        const uint32_t buffer = device->unqueue_buffer(source);
        if(device->had_error())
            return;
        if(!is_table_buffer(buffer))
            freeStreamBuffers.push_back(buffer);
    }
}

bool SFXManager::queue_stream_block(int sourceIndex, const byte_buffer& block)
{
    if(freeStreamBuffers.is_empty())
        return false;
    const uint32_t buffer = freeStreamBuffers.first();
    freeStreamBuffers.erase(0);
    device->had_error();
    // Whole 16-bit samples only.
    const uint32_t size = block.get_buffer_size() & ~1u;
    device->buffer_data(buffer, sfx_device::sample_format::mono16, block.get_buffer(), size, stream_frequency);
    if(!device->had_error())
    {
        device->queue_buffer(sources[sourceIndex], buffer);
        if(!device->had_error())
            return true;
    }
    // Not queued: the buffer would otherwise be lost to the pool for good.
    freeStreamBuffers.push_front(buffer);
    return false;
}

// ---- Per-tick assignment ----

void SFXManager::process()
{
    if(!initialized)
        return;
    bool busy[source_count];
    read_source_states(busy);
    drop_ended_and_rank(busy);
    sort_by_priority();
    displace_beyond_sources(busy);
    assign_sources(busy);
}

// Returns every source's played stream buffers, then notes which sources
// are still sounding.
void SFXManager::read_source_states(bool busy[source_count])
{
    for(uint32_t i = 0; i < source_count; i++)
    {
        unqueueBuffers(int(i));
        const sfx_device::source_state state = device->get_state(sources[i]);
        busy[i] = state != sfx_device::source_state::stopped && state != sfx_device::source_state::initial;
    }
}

// A sound whose source fell silent has ended and leaves the list (the last
// sound moves into its place and is looked at next); every other sound gets
// its priority: 1 at the listener, falling by 1 every 500 units of distance.
void SFXManager::drop_ended_and_rank(const bool busy[source_count])
{
    for(uint32_t i = 0; i < playingSounds.size();)
    {
        SFXObject& sound = *playingSounds[i];
        if(sound.sourceIndex != -1 && !busy[sound.sourceIndex])
        {
            sound.sourceIndex = -1;
            playingSounds.erase_fast(i);
            continue;
        }
        if(sound.is_relative())
            sound.priority = 1.0f;
        else
            sound.priority = (priority_distance - (sound.position - listenerPos).len()) / priority_distance;
        i++;
    }
}

// Highest priority first. Stable: a sound passes only sounds of strictly
// lower priority, so equal sounds keep the order of the last tick.
void SFXManager::sort_by_priority()
{
    for(uint32_t i = 1; i < playingSounds.size(); i++)
    {
        const ref_ptr<SFXObject> moving = playingSounds[i];
        uint32_t place = i;
        while(place > 0 && playingSounds[place - 1]->priority < moving->priority)
        {
            playingSounds[place] = playingSounds[place - 1];
            place--;
        }
        playingSounds[place] = moving;
    }
}

// Sounds past the 16th place lose their source; looping ones keep their
// place to climb back later, one-shot ones leave the list.
void SFXManager::displace_beyond_sources(bool busy[source_count])
{
    for(uint32_t i = source_count; i < playingSounds.size();)
    {
        SFXObject& sound = *playingSounds[i];
        if(sound.sourceIndex != -1)
        {
            device->stop(sources[sound.sourceIndex]);
            busy[sound.sourceIndex] = false;
            sound.sourceIndex = -1;
        }
        if(sound.profile->isLooping)
            i++;
        else
            playingSounds.erase_fast(i);
    }
}

// The first 16 sounds: a sound without a source takes the lowest free one
// and starts from its beginning; a sound with one has its gain brought up to
// date. Should no source be free, the sound waits for the next tick.
void SFXManager::assign_sources(bool busy[source_count])
{
    const uint32_t count = playingSounds.size() < source_count ? playingSounds.size() : source_count;
    for(uint32_t i = 0; i < count; i++)
    {
        SFXObject& sound = *playingSounds[i];
        if(sound.sourceIndex != -1)
        {
            sound.updateGain();
            continue;
        }
        uint32_t free = 0;
        while(free < source_count && busy[free])
            free++;
        if(free == source_count)
            continue;
        busy[free] = true;
        sound.sourceIndex = int32_t(free);
        sound.playOnSource();
    }
}

// ---- Shut-down ----

void SFXManager::shutdown()
{
    if(!initialized)
        return;
    release_sources();
    delete_all_buffers();
    initialized = false;
    device->close();
    device = nullptr;
}

// Stops every source, takes its stream buffers back and detaches what it
// still holds, so that no buffer is in use when the buffers are deleted;
// then the sources go, and every sound is left without one.
void SFXManager::release_sources()
{
    for(uint32_t i = 0; i < source_count; i++)
    {
        device->stop(sources[i]);
        unqueueBuffers(int(i));
        device->set_buffer(sources[i], 0);
    }
    device->delete_sources(source_count, sources);
    for(const ref_ptr<SFXObject>& sound : playingSounds)
        sound->sourceIndex = -1;
    playingSounds.clear();
}

void SFXManager::delete_all_buffers()
{
    for(SFXBufferArray& table : buffers)
        device->delete_buffers(table.buffers.size(), table.buffers.begin());
    buffers.clear();
    device->delete_buffers(stream_buffer_count, stream_buffers);
    freeStreamBuffers.clear();
    device->had_error();
}

} // namespace orvane
