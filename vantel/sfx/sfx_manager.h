#pragma once
// The sound manager: every sound of the game goes through it to OpenAL.
// Any number of sounds may be wanted at once, but only 16 sources exist:
// once per client tick process() ranks the wanted sounds (nearest first,
// sounds at the listener counting as distance 0), gives the 16 first a
// source, updates their gains, and lets the others wait (looping sounds,
// which start again from their beginning when they climb back) or go
// (one-shot sounds). Voice streams share the sources and a pool of 32
// stream buffers.
//
// One instance per program: the application object's member `sfx`, made
// with it and destroyed with it; SFXObject reaches it through get_current().
// init() at start-up, the sound tables loaded by init_game_sfx, shutdown()
// at quit. Until init succeeds, and after shutdown, every operation does
// nothing. Main thread only.
//
// Geometry: sources lie at z = 0, the listener at z = −listenerDepth / 2 =
// −250. OpenAL's own distance attenuation is off; the manager computes each
// source's gain itself (SFXObject::updateGain).

#include "core/array.h"
#include "core/ref_object.h"
#include "core/vector_math.h"
#include "vantel/sfx/openal_capture.h"
#include "vantel/sfx/openal_device.h"
#include "vantel/sfx/sfx_object.h"
#include "vantel/sfx/sfx_profile.h"

#include <cstdint>

namespace orvane
{

class SFXManager
{
public:
    static constexpr uint32_t source_count = 16;
    static constexpr uint32_t stream_buffer_count = 32;
    // The context mixes at this rate; every sound file keeps its own.
    static constexpr int mixing_frequency = 11025;
    // Voice streams: 16-bit signed mono samples at this rate.
    static constexpr uint32_t stream_frequency = 8000;

    // Becomes the current manager; there is one at a time.
    SFXManager();
    // Shuts down when still initialized, then stops being current.
    ~SFXManager();
    SFXManager(const SFXManager&) = delete;
    SFXManager& operator=(const SFXManager&) = delete;

    // Opens the default output device through OpenAL. When none opens: one
    // log line, and the manager stays uninitialized.
    void init();
    // The same on the given device, which must outlive the manager's use of
    // it (until shutdown).
    void init(sfx_device& output);

    // Appends a sound table of count new OpenAL buffers with its profiles
    // (one per clip, or one for all when singleProfile) and returns its
    // buffer names, valid until the next allocBuffers. Null when not
    // initialized.
    uint32_t* allocBuffers(unsigned int count, const SFXProfile* profile, bool singleProfile);
    // Decodes one mono 8- or 16-bit PCM WAV file into buffer at the file's
    // own rate. False, with a log line on "vantel", for a file that is
    // missing, malformed, in another sample format, not mono, or refused by
    // OpenAL; also when no manager is initialized.
    static bool loadWav(const char* path, unsigned int buffer);

    // The listener's world position and velocity (the velocity is stored
    // only).
    void setListenerParams(vec2 pos, vec2 vel);
    // The per-tick assignment of sources to the wanted sounds.
    void process();
    // Returns the stream buffers that source sourceIndex has played to the
    // pool; nothing for -1.
    void unqueueBuffers(int sourceIndex);
    // Stops and detaches every source, deletes the sources, every table's
    // buffers and the stream buffers, and closes the device; the manager is
    // then uninitialized and every sound does nothing.
    void shutdown();

    // The manager of the program, or null while none exists.
    static SFXManager* get_current();
    // The current manager while it is initialized, else null: what every
    // sound operation checks first.
    static SFXManager* get_active();

    // Fills a free stream buffer with block and queues it on source
    // sourceIndex. False, with the buffer back in the pool, when none is free
    // or OpenAL refuses the queueing.
    bool queue_stream_block(int sourceIndex, const byte_buffer& block);
    // Whether buffer belongs to a loaded sound table.
    bool is_table_buffer(uint32_t buffer) const;

    sfx_device* device = nullptr;        // the open output; null while uninitialized
    bool initialized = false;
    uint32_t sources[source_count] = {}; // OpenAL names
    vec2 listenerPos;                    // world units; (0, 0) until first set
    vec2 listenerVel;
    float listenerDepth = 500;
    array<SFXBufferArray> buffers;       // 0 game sounds, 1-5 voice packs, 6 announcer
    array<uint32_t> freeStreamBuffers;   // stream buffers queued on no source
    uint32_t stream_buffers[stream_buffer_count] = {}; // all of them, free or queued
    array<ref_ptr<SFXObject>> playingSounds; // every wanted sound, by priority after a tick
    // Voice chat's sample source: the microphone unless set_capture chose
    // another. Capture needs no output device.
    sfx_capture* capture = &microphone;

    // Captures from source from the next recording on; source must outlive
    // the manager's use of it (until it is set back or the manager goes).
    void set_capture(sfx_capture& source) { capture = &source; }

private:
    // The steps of process().
    void read_source_states(bool busy[source_count]);
    void drop_ended_and_rank(const bool busy[source_count]);
    void sort_by_priority();
    void displace_beyond_sources(bool busy[source_count]);
    void assign_sources(bool busy[source_count]);

    void release_sources();
    void delete_all_buffers();

    openal_device openal;       // what init() opens
    openal_capture microphone;  // the default capture source
};

} // namespace orvane
