// The sound manager's source assignment, gains, streams and shut-down,
// against a stand-in that keeps OpenAL's source state.
#include "tests/vantel/fake_sfx_device.h"
#include "tests/vantel/sfx_test_support.h"
#include "vantel/sfx/sfx_manager.h"

#include <gtest/gtest.h>

#include <set>

using namespace orvane;
using test_sfx::fake_sfx_device;

namespace
{

// Table 0 of these tests.
enum row : unsigned int
{
    at_listener,         // one-shot, relative
    shot,                // positional one-shot, full gain to 100, none from 400
    hum,                 // positional loop, same distances
    at_listener_loop,    // looping, relative
    // row_count sizes test_rows and, passed as a row, is the first index outside the table: 4.
    row_count,
};

// Fields, as the row comments and the gain tests read them: file, relative to the listener, gain
// scale, looping, the distance up to which gain is full and the distance from which it is zero.
const SFXProfile test_rows[row_count] = {
    {"at_listener.wav", true, 1.0f, false, 0, 0},
    {"shot.wav", false, 0.5f, false, 100, 400},
    {"hum.wav", false, 0.5f, true, 100, 400},
    {"at_listener_loop.wav", true, 1.0f, true, 0, 0},
};

ref_ptr<byte_buffer> block(uint32_t samples)
{
    // Two bytes per sample, so block(300) holds 600 bytes, the size the stream tests check on the
    // device; each byte is its own index cut to 8 bits.
    ref_ptr<byte_buffer> buffer = new byte_buffer(samples * 2);
    for(uint32_t i = 0; i < samples * 2; i++)
        buffer->get_buffer()[i] = uint8_t(i);
    return buffer;
}

class SoundManager : public testing::Test
{
protected:
    void SetUp() override
    {
        // Opens the fake device through the manager; the ASSERT ends SetUp early when opening
        // fails, and gtest then skips the test body.
        manager.init(device);
        ASSERT_TRUE(manager.initialized);
        // Registers test_rows as table 0, whose buffer names buffer_of reads and the tests compare
        // with what a source has queued.
        manager.allocBuffers(row_count, test_rows, false);
    }

    // One tick, then what must hold after every tick: at most 16 sounds hold
    // sources, all within the first 16 of the list, no source twice.
    void tick()
    {
        // process() ranks the list and hands out sources; the checks below run after each call, so
        // every test that ticks also proves these rules.
        manager.process();
        std::set<int32_t> held;
        for(uint32_t i = 0; i < manager.playingSounds.size(); i++)
        {
            const int32_t index = manager.playingSounds[i]->sourceIndex;
            // A sound still waiting for a source, or never given one, is exempt from both checks.
            if(index == -1)
                continue;
            EXPECT_LT(i, SFXManager::source_count) << "a source held beyond the 16th place";
            // insert reports false when the index is already in the set, that is, when two listed
            // sounds claim one source.
            EXPECT_TRUE(held.insert(index).second) << "source " << index << " held twice";
        }
    }

    // sourceIndex is a slot in manager.sources, and the slot holds the device's source name; these
    // helpers are only meaningful while the sound holds a source.
    uint32_t source_of(const SFXObject& sound) const { return manager.sources[sound.sourceIndex]; }
    // at() throws for a name the fake does not know, failing the test instead of reading a missing
    // record.
    fake_sfx_device::source_record& record_of(const SFXObject& sound) { return device.sources.at(source_of(sound)); }
    // The device buffer that table 0 keeps for a row, as compared with a source's queue front.
    uint32_t buffer_of(unsigned int table_row) const { return manager.buffers[0].buffers[table_row]; }

    ref_ptr<SFXObject> play_at(unsigned int table_row, float x, float y = 0)
    {
        // Zero velocity and gain 1, so the gains checked later come from distance and the row's
        // gain scale alone.
        return SFXObject::play(table_row, vec2(x, y), vec2(), 1);
    }

    uint32_t list_place(const SFXObject& sound) const
    {
        // Compares pointers because the list holds ref_ptrs; UINT32_MAX stands for not listed.
        for(uint32_t i = 0; i < manager.playingSounds.size(); i++)
            if(manager.playingSounds[i].get_pointer() == &sound)
                return i;
        return UINT32_MAX;
    }

    // Declared first, so it is built before the manager starts and destroyed after it, catching
    // lines from init and from shut-down alike.
    test_sfx::log_capture log;
    fake_sfx_device device; // outlives the manager, which closes it
    SFXManager manager;
};

// ---- Start-up ----

TEST_F(SoundManager, InitPreparesSixteenSourcesAndThirtyTwoStreamBuffersWithoutDistanceModel)
{
    EXPECT_TRUE(device.is_open);
    // With OpenAL's distance model off the device attenuates nothing; the gains checked further
    // down are the manager's own.
    EXPECT_TRUE(device.distance_model_none);
    EXPECT_EQ(device.sources.size(), 16u);
    // The stream tests count down from this pool: one buffer per block queued on a source.
    EXPECT_EQ(manager.freeStreamBuffers.size(), 32u);
    // The listener stands 250 units in front of the plane of sounds.
    EXPECT_FLOAT_EQ(device.listener[2], -250);
    EXPECT_EQ(device.errors, 0u);
}

TEST_F(SoundManager, ListenerParamsMoveTheOpenALListenerAtDepth)
{
    // The 2D position goes to x and y; z stays at -250 whatever the position, and the velocity is
    // kept on the manager.
    manager.setListenerParams(vec2(30, -40), vec2(1, 2));
    EXPECT_EQ(manager.listenerPos, vec2(30, -40));
    EXPECT_EQ(manager.listenerVel, vec2(1, 2));
    EXPECT_FLOAT_EQ(device.listener[0], 30);
    EXPECT_FLOAT_EQ(device.listener[1], -40);
    EXPECT_FLOAT_EQ(device.listener[2], -250);
}

// ---- Ranking ----

TEST_F(SoundManager, SeventeenEqualOneShotsPlayTheFirstSixteenAndDropTheLast)
{
    std::vector<ref_ptr<SFXObject>> sounds;
    for(int i = 0; i < 17; i++)
        sounds.push_back(SFXObject::play(at_listener, 1));
    for(const ref_ptr<SFXObject>& sound : sounds)
        EXPECT_FALSE(sound->isPlaying()) << "a sound plays only from the next tick";

    tick();
    for(int i = 0; i < 16; i++)
    {
        // All 17 tie at priority 1, so the first 16 in list order win and take sources 0 to 15 in
        // that same order.
        EXPECT_EQ(sounds[i]->sourceIndex, i) << "lowest free sources, in list order";
        EXPECT_EQ(list_place(*sounds[i]), uint32_t(i));
    }
    EXPECT_FALSE(sounds[16]->isPlaying());
    // Only one-shots are dropped this way; a displaced loop stays listed, as a later test shows.
    EXPECT_EQ(list_place(*sounds[16]), UINT32_MAX) << "a displaced one-shot leaves the list";
    EXPECT_EQ(manager.playingSounds.size(), 16u);
}

TEST_F(SoundManager, NearerSoundsRankFirstAndPastFiveHundredBelowEverySoundAtTheListener)
{
    const ref_ptr<SFXObject> far = play_at(shot, 600);
    const ref_ptr<SFXObject> middle = play_at(shot, 0, 250);
    const ref_ptr<SFXObject> relative = SFXObject::play(at_listener, 1);
    const ref_ptr<SFXObject> near = play_at(shot, -50);
    tick();

    // Priority is 1 minus distance over 500 for a positional sound and 1 for a relative one: 600
    // gives 1 - 1.2 = -0.2, 250 gives 0.5, 50 gives 0.9; the list is sorted highest first.
    EXPECT_FLOAT_EQ(far->priority, -0.2f);
    EXPECT_FLOAT_EQ(middle->priority, 0.5f);
    EXPECT_FLOAT_EQ(relative->priority, 1.0f);
    EXPECT_FLOAT_EQ(near->priority, 0.9f);
    EXPECT_EQ(list_place(*relative), 0u);
    EXPECT_EQ(list_place(*near), 1u);
    EXPECT_EQ(list_place(*middle), 2u);
    EXPECT_EQ(list_place(*far), 3u);
}

TEST_F(SoundManager, EqualPrioritiesKeepTheirListOrderFromTickToTick)
{
    // A sound at distance 0 ties with one at the listener, either way round.
    const ref_ptr<SFXObject> at_zero = play_at(shot, 0);
    const ref_ptr<SFXObject> relative = SFXObject::play(at_listener, 1);
    const ref_ptr<SFXObject> second_zero = play_at(hum, 0);
    // Three ticks, so a sort that did not keep equal items in order would have several chances to
    // swap them.
    for(int i = 0; i < 3; i++)
    {
        tick();
        EXPECT_EQ(list_place(*at_zero), 0u);
        EXPECT_EQ(list_place(*relative), 1u);
        EXPECT_EQ(list_place(*second_zero), 2u);
    }
}

TEST_F(SoundManager, ADisplacedLoopWaitsInTheListAndRestartsFromItsBeginning)
{
    // At 200 units the loop ranks at 1 - 200/500 = 0.6, below each of the 16 relative sounds at 1.
    const ref_ptr<SFXObject> loop = play_at(hum, 200);
    tick();
    ASSERT_TRUE(loop->isPlaying());
    const uint32_t first_source = source_of(*loop);

    std::vector<ref_ptr<SFXObject>> crowd;
    for(int i = 0; i < 16; i++)
        crowd.push_back(SFXObject::play(at_listener, 1));
    tick();
    EXPECT_FALSE(loop->isPlaying());
    // The loop's old source now queues the at_listener buffer, so one of the crowd took it over.
    EXPECT_EQ(device.sources.at(first_source).queue.front(), buffer_of(at_listener))
        << "its source went to a sound that ranks higher";
    EXPECT_EQ(list_place(*loop), 16u) << "a displaced loop keeps its place";

    tick();
    EXPECT_FALSE(loop->isPlaying()) << "still beyond the 16th place";

    // Finishing every second crowd sound frees eight sources; the loop, now within the first 16
    // places, takes the lowest of them.
    for(int i = 0; i < 16; i += 2)
        device.finish(source_of(*crowd[i]));
    // Counted before the tick so the check below proves a fresh play call on the source, not a
    // resumed one.
    const uint32_t plays_before = device.sources.at(manager.sources[0]).plays;
    tick();
    ASSERT_TRUE(loop->isPlaying());
    EXPECT_EQ(loop->sourceIndex, 0) << "the lowest free source";
    const fake_sfx_device::source_record& restarted = record_of(*loop);
    EXPECT_EQ(restarted.queue.front(), buffer_of(hum));
    EXPECT_TRUE(restarted.looping);
    EXPECT_EQ(restarted.plays, plays_before + 1) << "started anew on its new source";
}

TEST_F(SoundManager, SoundsWhoseSourceEndedLeaveTheListAndDie)
{
    safe_ptr<SFXObject> watch;
    {
        const ref_ptr<SFXObject> dropped = play_at(shot, 10);
        // safe_ptr does not keep the sound alive; once dropped leaves scope, only the playing list
        // holds it.
        watch = dropped.get_pointer();
    }
    tick();
    ASSERT_TRUE(watch.is_valid()) << "the playing list keeps a dropped one-shot alive";
    ASSERT_TRUE(watch->isPlaying());
    device.finish(source_of(*watch));
    tick();
    // process() removed the ended one-shot, which released the last reference and cleared the
    // safe_ptr.
    EXPECT_FALSE(watch.is_valid());
    EXPECT_TRUE(manager.playingSounds.is_empty());
}

// A source that stays busy while no sound holds it: the 16th sound finds no
// free source, waits without a source, and takes one once it frees up.
TEST_F(SoundManager, ASoundWithNoFreeSourceWaitsForTheNextTick)
{
    // With source 0 kept busy, 15 sources are free for the 16 loops, so the last in list order
    // gets none.
    device.stuck.push_back(manager.sources[0]);
    std::vector<ref_ptr<SFXObject>> sounds;
    for(int i = 0; i < 16; i++)
        sounds.push_back(SFXObject::play(at_listener_loop, 1));
    tick();
    EXPECT_FALSE(sounds[15]->isPlaying());
    // Place 15 is still within the first 16, so the loop keeps its place without a source.
    EXPECT_EQ(list_place(*sounds[15]), 15u);

    device.stuck.clear();
    // Clearing the stuck list and ending the source frees slot 0, which the waiting loop takes on
    // the next tick.
    device.finish(manager.sources[0]);
    tick();
    EXPECT_EQ(sounds[15]->sourceIndex, 0);
}

// ---- Gains and positions ----

struct gain_case
{
    const char* what;
    // Distance from the listener along y, in units.
    float distance;
    float expected_gain; // caller's 0.8 × distance factor × gain scale 0.5
};

TEST_F(SoundManager, GainFallsLinearlyBetweenTheProfileDistances)
{
    // Between 100 and 400 the factor is (400 - d) / 300: at 200 it is 2/3, giving 0.8 × 2/3 × 0.5
    // ≈ 0.267; at and past 400 it is 0.
    const gain_case cases[] = {
        {"at the full-gain distance", 100, 0.4f},
        {"a third of the way down", 200, 0.4f * 2 / 3},
        {"at the zero-gain distance", 400, 0},
        {"beyond it", 450, 0},
    };
    // Moving the listener away from the origin checks that distance is measured from it, not from
    // (0, 0).
    manager.setListenerParams(vec2(1000, 1000), vec2());
    for(const gain_case& c : cases)
    {
        const ref_ptr<SFXObject> sound = SFXObject::play(shot, vec2(1000, 1000 + c.distance), vec2(), 0.8f);
        tick();
        ASSERT_TRUE(sound->isPlaying()) << c.what;
        EXPECT_NEAR(record_of(*sound).gain, c.expected_gain, 1e-6) << c.what;
        // Stopping frees the source and the list place, so each case starts alone.
        sound->stop();
    }
}

TEST_F(SoundManager, GainFollowsTheListenerEveryTick)
{
    // Gain 1 at 250 units: factor (400 - 250) / 300 = 0.5, times the row's scale 0.5, gives 0.25.
    const ref_ptr<SFXObject> loop = play_at(hum, 0, 250);
    tick();
    EXPECT_NEAR(record_of(*loop).gain, 0.25f, 1e-6);
    // Now 50 units away, inside the full-gain distance: factor 1, gain 0.5, set on the next tick
    // without replaying the sound.
    manager.setListenerParams(vec2(0, 200), vec2());
    tick();
    EXPECT_NEAR(record_of(*loop).gain, 0.5f, 1e-6);
}

TEST_F(SoundManager, PositionalSourcesSitInThePlaneAndRelativeOnesAtTheListener)
{
    const ref_ptr<SFXObject> positional = play_at(hum, 30, -40);
    const ref_ptr<SFXObject> relative = SFXObject::play(at_listener_loop, 1);
    tick();
    // Positional sources take z = 0, the plane the listener faces from -250.
    EXPECT_FALSE(record_of(*positional).relative);
    EXPECT_FLOAT_EQ(record_of(*positional).position[0], 30);
    EXPECT_FLOAT_EQ(record_of(*positional).position[1], -40);
    EXPECT_FLOAT_EQ(record_of(*positional).position[2], 0);
    EXPECT_TRUE(record_of(*relative).relative);
    // A relative source sits at the listener's own place, which OpenAL's relative coordinates
    // express as the origin.
    EXPECT_FLOAT_EQ(record_of(*relative).position[0], 0);

    // The new position reaches the device at once, before any tick.
    positional->setMovementParams(vec2(7, 8), vec2(1, 1));
    EXPECT_FLOAT_EQ(record_of(*positional).position[0], 7);
    EXPECT_FLOAT_EQ(record_of(*positional).position[1], 8);
}

// A positional row started without a position plays at the listener: a
// message sound is heard wherever the player is, not only near (0, 0).
TEST_F(SoundManager, ARowStartedWithoutAPositionPlaysAtTheListener)
{
    manager.setListenerParams(vec2(5000, 5000), vec2());
    // The gain-only overload: no position given, so the sound is treated as relative with priority
    // 1, and its gain is 0.8 × 0.5 wherever the listener is.
    const ref_ptr<SFXObject> message = SFXObject::play(shot, 0.8f);
    tick();
    ASSERT_TRUE(message->isPlaying());
    EXPECT_FLOAT_EQ(message->priority, 1.0f);
    EXPECT_TRUE(record_of(*message).relative);
    EXPECT_NEAR(record_of(*message).gain, 0.4f, 1e-6);
}

// ---- Starting, stopping, rows ----

TEST_F(SoundManager, StopWithoutASourceOnlyLeavesTheList)
{
    const ref_ptr<SFXObject> first = SFXObject::play(at_listener, 1);
    const ref_ptr<SFXObject> second = SFXObject::play(at_listener, 1);
    const ref_ptr<SFXObject> third = SFXObject::play(at_listener, 1);
    // Stopped before any tick, so it held no source; the other two close up in order.
    second->stop();
    EXPECT_EQ(manager.playingSounds.size(), 2u);
    EXPECT_EQ(list_place(*first), 0u);
    EXPECT_EQ(list_place(*third), 1u);
    for(const auto& [name, record] : device.sources)
        EXPECT_EQ(record.state, sfx_device::source_state::initial) << "no source was touched";
}

TEST_F(SoundManager, StopSilencesTheSourceAndPlayStartsTheSoundAgainNextTick)
{
    const ref_ptr<SFXObject> loop = play_at(hum, 0);
    tick();
    const uint32_t source = source_of(*loop);
    // Stopping a sound that holds a source stops that source and removes the sound from the list
    // at once.
    loop->stop();
    EXPECT_FALSE(loop->isPlaying());
    EXPECT_EQ(device.sources.at(source).state, sfx_device::source_state::stopped);
    EXPECT_TRUE(manager.playingSounds.is_empty());

    loop->play();
    // A second play on a listed sound adds no duplicate entry.
    loop->play();
    EXPECT_EQ(manager.playingSounds.size(), 1u) << "a sound joins the list once";
    tick();
    EXPECT_TRUE(loop->isPlaying());
}

TEST_F(SoundManager, ARowOutsideTheTablePlaysNothingAndSaysSo)
{
    // Row 4 is past the table; play still returns a sound, but one that never joins the list.
    const ref_ptr<SFXObject> sound = SFXObject::play(row_count, vec2(), vec2(), 1);
    ASSERT_TRUE(sound.is_valid());
    EXPECT_TRUE(manager.playingSounds.is_empty());
    EXPECT_TRUE(log.contains("Sound row 4 is outside the game-sound table of 4 rows"));
    // Every later call on the sound, streaming included, must do nothing and leave the list empty.
    sound->setMovementParams(vec2(1, 1), vec2());
    sound->queueBuffer(block(10));
    sound->play();
    tick();
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_TRUE(manager.playingSounds.is_empty());
}

// ---- Streams ----

class SoundStreams : public SoundManager
{
protected:
    // Built directly from a profile instead of through play; the tests below show it joins the
    // list when its first block is queued.
    ref_ptr<SFXObject> voice = new SFXObject(&test_rows[at_listener], 0, 1);
};

// A source keeps the buffer of the loaded sound it last played; OpenAL
// refuses to queue on it until that buffer is detached.
TEST_F(SoundStreams, AStreamStartsOnASourceThatLastPlayedALoadedSound)
{
    std::vector<ref_ptr<SFXObject>> shots;
    // Sixteen shots occupy every source; once all finish, each source has last played a loaded
    // buffer.
    for(int i = 0; i < 16; i++)
        shots.push_back(SFXObject::play(at_listener, 1));
    tick();
    for(const ref_ptr<SFXObject>& sound : shots)
        device.finish(source_of(*sound));
    tick();

    voice->queueBuffer(block(400));
    tick();
    ASSERT_TRUE(voice->isPlaying());
    // One block queued, one of the 32 buffers in use, and no OpenAL error on the reused source.
    EXPECT_EQ(record_of(*voice).type, fake_sfx_device::kind::streaming);
    EXPECT_EQ(record_of(*voice).queue.size(), 1u);
    EXPECT_EQ(manager.freeStreamBuffers.size(), 31u);
    EXPECT_EQ(device.errors, 0u);
}

TEST_F(SoundStreams, BlocksArrivingBeforeTheFirstTickAreReplacedByTheLatest)
{
    const ref_ptr<byte_buffer> early = block(100);
    const ref_ptr<byte_buffer> latest = block(300);
    voice->queueBuffer(early);
    voice->queueBuffer(latest);
    // A zero-length block replaces nothing: the 300-sample block is what plays.
    voice->queueBuffer(new byte_buffer(uint32_t(0)));
    // Three queued blocks still make one list entry.
    EXPECT_EQ(manager.playingSounds.size(), 1u);
    tick();
    const fake_sfx_device::source_record& record = record_of(*voice);
    ASSERT_EQ(record.queue.size(), 1u);
    EXPECT_EQ(device.buffers.at(record.queue.front()).bytes, 600u) << "only the latest block plays";
    // The block goes to OpenAL at the stream rate of 8000 Hz.
    EXPECT_EQ(device.buffers.at(record.queue.front()).frequency, 8000u);
}

TEST_F(SoundStreams, BlocksBeyondTheThirtyTwoBuffersAreDroppedAndThePoolComesBack)
{
    voice->queueBuffer(block(80));
    // The first block goes out with the tick; the forty after it are queued straight onto the
    // playing source.
    tick();
    for(int i = 0; i < 40; i++)
        voice->queueBuffer(block(80));
    // The first block takes one buffer and 31 of the forty take the rest; the other nine are
    // dropped with no OpenAL error.
    EXPECT_TRUE(manager.freeStreamBuffers.is_empty());
    EXPECT_EQ(record_of(*voice).queue.size(), 32u);
    EXPECT_EQ(device.errors, 0u);

    // Playing all 32 leaves the source dry; the tick then takes every buffer back and ends the
    // stream.
    device.play_blocks(source_of(*voice), 32);
    tick();
    EXPECT_FALSE(voice->isPlaying());
    EXPECT_EQ(manager.freeStreamBuffers.size(), 32u);
}

TEST_F(SoundStreams, PlayedBlocksReturnToThePoolEveryTick)
{
    voice->queueBuffer(block(80));
    tick();
    for(int i = 0; i < 5; i++)
        voice->queueBuffer(block(80));
    // Six blocks queued, four played: two buffers remain in use, so 30 are free after the tick.
    device.play_blocks(source_of(*voice), 4);
    tick();
    EXPECT_TRUE(voice->isPlaying());
    EXPECT_EQ(manager.freeStreamBuffers.size(), 30u);
}

// A source that ran dry between ticks still lists the blocks it played;
// started again as it is, it would play them a second time.
TEST_F(SoundStreams, ASourceThatRanDryRestartsWithTheNewBlockOnly)
{
    voice->queueBuffer(block(80));
    tick();
    voice->queueBuffer(block(80));
    // Both queued blocks play out, so the source stops with two processed buffers still on it.
    device.play_blocks(source_of(*voice), 2);
    ASSERT_EQ(record_of(*voice).state, sfx_device::source_state::stopped);

    // This call alone, with no tick, unqueues the two played buffers, queues the new one and
    // starts the source again: 120 samples give 240 bytes, and 31 buffers stay free.
    voice->queueBuffer(block(120));
    const fake_sfx_device::source_record& record = record_of(*voice);
    EXPECT_EQ(record.state, sfx_device::source_state::playing);
    ASSERT_EQ(record.queue.size(), 1u);
    EXPECT_EQ(device.buffers.at(record.queue.front()).bytes, 240u);
    EXPECT_EQ(manager.freeStreamBuffers.size(), 31u);
}

TEST_F(SoundStreams, ABlockOpenALRefusesGivesItsBufferBack)
{
    voice->queueBuffer(block(80));
    tick();
    // The fake rejects the next queue call once.
    device.refuse_next_queue = true;
    voice->queueBuffer(block(80));
    // Only the first block's buffer is out; the refused one came back to the pool.
    EXPECT_EQ(manager.freeStreamBuffers.size(), 31u);
    EXPECT_EQ(record_of(*voice).queue.size(), 1u);
}

TEST_F(SoundStreams, AStreamWithNoFreeBufferDoesNotStartAndEndsNextTick)
{
    const ref_ptr<SFXObject> other = new SFXObject(&test_rows[at_listener], 0, 1);
    other->queueBuffer(block(80));
    tick();
    // 1 + 31 blocks take all 32 buffers.
    for(int i = 0; i < 31; i++)
        other->queueBuffer(block(80));
    ASSERT_TRUE(manager.freeStreamBuffers.is_empty());

    voice->queueBuffer(block(80));
    tick();
    // The voice gets a source on this tick, but with no buffer nothing is queued, so the source
    // never plays.
    EXPECT_TRUE(voice->isPlaying());
    EXPECT_NE(record_of(*voice).state, sfx_device::source_state::playing);
    EXPECT_EQ(record_of(*voice).plays, 0u);
    // The next tick sees an idle source and ends the stream.
    tick();
    EXPECT_FALSE(voice->isPlaying());
    EXPECT_EQ(list_place(*voice), UINT32_MAX);
}

// ---- Shut-down ----

TEST_F(SoundStreams, ShutDownReleasesEverySourceAndBufferAndLeavesSoundsInert)
{
    const ref_ptr<SFXObject> loop = play_at(hum, 10);
    voice->queueBuffer(block(80));
    tick();
    // Queued after the tick, so this block is still on the source at shut-down.
    voice->queueBuffer(block(80));
    ASSERT_TRUE(loop->isPlaying());

    // Shut-down closes the device and deletes every source and buffer, including the ones still
    // queued on a source.
    manager.shutdown();
    EXPECT_FALSE(manager.initialized);
    EXPECT_FALSE(device.is_open);
    EXPECT_TRUE(device.sources.empty());
    EXPECT_TRUE(device.buffers.empty()) << "a buffer still attached could not be deleted";
    EXPECT_EQ(device.errors, 0u);
    EXPECT_FALSE(loop->isPlaying());
    EXPECT_FALSE(voice->isPlaying());

    // Nothing reaches the closed device any more.
    loop->play();
    loop->stop();
    voice->queueBuffer(block(80));
    loop->setMovementParams(vec2(1, 1), vec2());
    // process and setListenerParams after shut-down must leave the device alone, which the error
    // count at the end confirms.
    manager.process();
    manager.setListenerParams(vec2(1, 1), vec2());
    EXPECT_EQ(SFXObject::play(shot, 1)->isPlaying(), false);
    // allocBuffers returns nullptr once the manager is shut down, and a second shutdown adds no
    // error.
    EXPECT_EQ(manager.allocBuffers(3, test_rows, false), nullptr);
    manager.shutdown();
    EXPECT_EQ(device.errors, 0u);
}

// ---- No device ----

TEST(SoundManagerWithoutDevice, EverythingDoesNothing)
{
    test_sfx::log_capture log;
    fake_sfx_device device;
    // The fake refuses to open, so init leaves the manager uninitialized and logs the failure.
    device.refuse_open = true;
    SFXManager manager;
    manager.init(device);
    EXPECT_FALSE(manager.initialized);
    EXPECT_TRUE(log.contains("Failed to intitialize OpenAL."));
    EXPECT_EQ(manager.allocBuffers(row_count, test_rows, false), nullptr);

    // Play, voice clips, streams, movement, listener updates, process, stop and playBoop all run
    // against an uninitialized manager and leave nothing playing.
    const ref_ptr<SFXObject> sound = SFXObject::play(0, vec2(), vec2(), 1);
    const ref_ptr<SFXObject> voice = SFXObject::playVoice(0, 0, 1);
    const ref_ptr<SFXObject> stream = new SFXObject(&test_rows[at_listener], 0, 1);
    stream->queueBuffer(block(80));
    sound->setMovementParams(vec2(3, 3), vec2());
    manager.setListenerParams(vec2(3, 3), vec2());
    manager.process();
    sound->stop();
    playBoop();
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_FALSE(voice->isPlaying());
    EXPECT_FALSE(stream->isPlaying());
    EXPECT_TRUE(manager.playingSounds.is_empty());
    manager.shutdown();
}

TEST(SoundManagerWithoutDevice, SoundsMadeWithNoManagerNeverPlay)
{
    // No SFXManager is constructed in this test; every call on the sound must still be harmless,
    // and it never plays.
    const ref_ptr<SFXObject> sound = SFXObject::play(3, vec2(), vec2(), 1);
    sound->play();
    sound->queueBuffer(block(80));
    sound->stop();
    EXPECT_FALSE(sound->isPlaying());
}

} // namespace
