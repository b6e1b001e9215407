#pragma once
// One wanted sound: a row of the game-sound table, a voice clip, or a voice
// stream, at a world position or at the listener. Callers start, move and
// stop it; once per tick the sound manager decides whether it holds one of
// the 16 sources (SFXManager::process).
//
// Lifetime: reference-counted. While a sound is wanted the manager's playing
// list holds one reference, so a one-shot sound dropped by its caller plays
// to its end; a looping sound lives until its owner stops it. Every operation
// does nothing while no sound manager is initialized (no output device), so
// a sound made then never plays. Main thread only.

#include "core/byte_buffer.h"
#include "core/ref_object.h"
#include "core/vector_math.h"
#include "vantel/sfx/sfx_profile.h"

#include <cstdint>

namespace orvane
{

class SFXObject : public ref_object
{
public:
    // A sound of profile that plays bufferId (0 for a stream) at gain. A null
    // profile makes a sound that never plays.
    SFXObject(const SFXProfile* profile, uint32_t bufferId, float gain, vec2 position = vec2(),
              vec2 velocity = vec2());

    // Starts row profileIndex of the game-sound table (table 0) at a world
    // position. Without a loaded table the sound never plays; a row outside
    // the table never plays either, and says so in the log.
    static ref_ptr<SFXObject> play(unsigned int profileIndex, vec2 pos, vec2 vel, float gain);
    // Starts a row without a position: it plays at the listener whatever the
    // row's own relative flag, so its gain does not depend on where the
    // listener is.
    static ref_ptr<SFXObject> play(unsigned int profileIndex, float gain);
    // Starts clip voiceIndex of voice pack voicePack (0 to 4, 5 the
    // announcer) at gain, at the listener. A pack whose table was never
    // loaded, or a clip outside it, gives a sound that never plays, with a
    // log line.
    static ref_ptr<SFXObject> playVoice(unsigned int voicePack, unsigned int voiceIndex, float gain);

    // Joins the playing list unless the sound is already in it or holds a
    // source; the next SFXManager::process gives it a source.
    void play();
    // Stops its source, if any, and leaves the playing list.
    void stop();
    // True while the sound holds a source: false for a sound started in this
    // tick until the next SFXManager::process.
    bool isPlaying() const { return sourceIndex != -1; }
    // Stores position and velocity and moves the source, if any.
    void setMovementParams(vec2 pos, vec2 vel);

    // Appends one block of 16-bit signed mono samples at 8000 Hz to a voice
    // stream. An empty block is ignored. Without a source the sound waits
    // for the next tick with this block, replacing any block that arrived in
    // between; with one, the block is queued behind those still playing, or
    // dropped when all 32 stream buffers are in use.
    void queueBuffer(ref_ptr<byte_buffer> samples);

    // ---- Voice capture, through the sound manager's capture source ----

    // Starts capturing 16-bit signed mono samples at 8000 Hz. False (voice
    // chat stays off) without a sound manager or when capture cannot start.
    static bool startRecording();
    // Appends every sample captured since the last call at the end of
    // buffer, growing its size by 2 bytes a sample.
    static void captureSamples(ref_ptr<byte_buffer> buffer);
    static void stopRecording();

    // Relative to the listener: its profile says so, or it was started
    // without a position.
    bool is_relative() const { return profile->isRelative || at_listener; }

    // ---- Used by the sound manager on a sound that holds a source ----

    // Puts the source at the sound's position, or at the listener.
    void updateMovementParams();
    // Starts the sound from its beginning on the source it was given.
    void playOnSource();
    // Sets the source gain: the caller's gain × the distance factor × the
    // profile's gain scale.
    void updateGain();
    // The distance factor: 1 up to the profile's full-gain distance from the
    // listener, falling linearly to 0 at its zero-gain distance.
    float distance_gain(vec2 listenerPos) const;

    uint32_t bufferId;           // OpenAL buffer of a loaded sound; 0 for a stream
    vec2 position;               // world units
    vec2 velocity;               // stored, not given to OpenAL
    ref_ptr<byte_buffer> stream; // latest block of a stream; null for loaded sounds
    const SFXProfile* profile;   // not owned; null for a sound that never plays
    float gain;                  // the caller's gain
    int32_t sourceIndex;         // 0..15 into SFXManager::sources, -1 without a source
    float priority;              // set by each SFXManager::process
    bool at_listener;            // started without a position: played as relative
};

// The menu and input feedback sound (row 33), dropped by the caller at once.
void playBoop();

} // namespace orvane
