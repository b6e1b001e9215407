/*
 * Tests the journal, which records each call of a registered entry point as a bit-packed entry in
 * a file and later replays the file, calling the same methods with the same arguments. Inside an
 * entry, code opens named blocks through journal_token; it writes values into them while recording
 * and reads them back during playback, so a replay sees the same outside inputs. test_journal
 * registers four methods and keeps what each receives. The helpers compute the expected bit counts
 * of entries and blocks and read the file header, and replay_all steps process_next_entry until
 * the playback stops. Tests cover file layout, round trips, failures, logging, file permissions,
 * mode changes and assertions.
 */
#include "core/journal.h"

#include "core/base_type_io.h"
#include "core/log.h"
#include "core/string.h"
#include "core/time.h"
#include "tests/support/log_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace orvane;

namespace
{
// Four entry points, so the method number takes 2 bits.
class test_journal : public journal
{
public:
    // Every method passed to call must be registered here first; unregistered is left out so that
    // the death test can call it.
    test_journal()
    {
        register_callable(&test_journal::tick);
        register_callable(&test_journal::lines);
        register_callable(&test_journal::team);
        register_callable(&test_journal::nested);
    }

    void tick(unsigned int value)
    {
        ticks.push_back(value);
        // Records whether the journal reports being inside an entry while the method runs, in
        // every mode, off included.
        inside_seen.push_back(is_in_entrypoint());
        // on_tick lets each test add blocks from inside the entry.
        if(on_tick)
            on_tick(value);
    }
    void lines(array<string> texts)
    {
        for(uint32_t i = 0; i < texts.size(); i++)
            received_lines.push_back(texts[i].c_str());
    }
    void team(int_ranged<-1, 15> number) { teams.push_back(number); }
    // Calls an entry point from inside another one, which the death test expects to trip the
    // nested-entry assertion.
    void nested() { call(&test_journal::tick, 1u); }
    void unregistered(unsigned int) {}

    std::vector<unsigned int> ticks;
    std::vector<bool> inside_seen;
    std::vector<std::string> received_lines;
    std::vector<int> teams;
    std::function<void(unsigned int)> on_tick;
};

// Bits of a whole entry with a 32-bit argument: tokens, method number, value.
constexpr uint32_t tick_bits = 16 + 2 + 32 + 16;

// The bits one block adds: 8 + 6 + 8 per name character + payload + 8. For "q_post" with 8 payload
// bits that is 8 + 6 + 48 + 8 + 8 = 78.
uint32_t block_bits(const std::string& name, uint32_t payload_bits)
{
    return 8 + 6 + 8 * uint32_t(name.size()) + payload_bits + 8;
}

std::vector<uint8_t> read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The little-endian 32-bit header at the start of the file. The tests compare it with the count of
// bits written, including the header's own 32.
uint32_t header_of(const std::vector<uint8_t>& bytes)
{
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24;
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// One block as its owner writes it: payload_bits bits of value (wider
// payloads repeat the 32-bit value).
void write_block(journal& j, const char* name, uint32_t payload_bits, uint32_t value)
{
    journal_token token(&j, name, true);
    // Writes in chunks of at most 32 bits: 45 bits go as 32 and then 13, and 0 bits write nothing,
    // which leaves an empty block.
    for(uint32_t left = payload_bits; left; left -= left < 32 ? left : 32)
        j.get_write_stream().write_integer(value, left < 32 ? left : 32);
}

uint32_t read_block(journal& j, const char* name, uint32_t payload_bits)
{
    journal_token token(&j, name, false);
    uint32_t value = 0;
    // Reads in the same chunks as write_block and returns only the last chunk's value, so a 17-bit
    // payload gives value & 0x1FFFF.
    for(uint32_t left = payload_bits; left; left -= left < 32 ? left : 32)
        value = j.get_read_stream().read_integer(left < 32 ? left : 32);
    return value;
}

// Replays until the playback stops; returns the final state.
journal_playback_state replay_all(journal& j)
{
    journal_playback_state state = j.process_next_entry();
    // The guard caps the loop at 100000 more steps, so a playback that never stops fails the test
    // instead of hanging.
    for(int guard = 0; state == journal_playback_running && guard < 100000; guard++)
        state = j.process_next_entry();
    return state;
}

class Journal : public testing::Test
{
protected:
    void SetUp() override
    {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        // The file name carries the test name and the process id so that runs do not share a file;
        // unlink removes any file an earlier run left.
        path = testing::TempDir() + "journal_" + info->name() + "_" + std::to_string(getpid()) + ".bin";
        unlink(path.c_str());
    }
    void TearDown() override { unlink(path.c_str()); }

    std::string path;
};

TEST_F(Journal, FileHoldsHeaderAndWholeBytesAfterEveryItem)
{
    struct step
    {
        const char* block_name; // null: no block in this tick
        uint32_t payload_bits;
    };
    const std::string long_name(block_name_max_len, 'n');
    // The steps cover a tick with no block, an empty payload, an empty name, a name of the largest
    // allowed length with a payload over 32 bits, and a full 32-bit payload.
    const step steps[] = {{nullptr, 0}, {"q_init", 0}, {"", 3}, {long_name.c_str(), 45}, {"q_post", 32}};

    test_journal j;
    ASSERT_TRUE(j.start_record(path.c_str()));
    // total counts the bits written, starting with the 32-bit header.
    uint64_t total = 32;
    for(const step& s : steps)
    {
        j.on_tick = [&](unsigned int) {
            if(s.block_name)
                write_block(j, s.block_name, s.payload_bits, 0x5A5A5A5A);
        };
        j.call(&test_journal::tick, 7u);
        // A tick adds tick_bits = 16 + 2 + 32 + 16 = 66. "q_init" with no payload adds 8 + 6 + 48
        // + 0 + 8 = 70.
        total += tick_bits + (s.block_name ? block_bits(s.block_name, s.payload_bits) : 0);
        const std::vector<uint8_t> bytes = read_file(path);
        // After the first step total is 32 + 66 = 98 bits, so 12 bytes are on disk and 2 bits wait
        // in the buffer.
        ASSERT_EQ(bytes.size(), total / 8) << "only whole bytes reach the file";
        EXPECT_EQ(header_of(bytes), total) << "the header counts the pending bits too";
    }
    j.end_record();
    const std::vector<uint8_t> bytes = read_file(path);
    ASSERT_EQ(bytes.size(), (total + 7) / 8) << "the last partial byte is written at the end";
    EXPECT_EQ(header_of(bytes), total);
    // Shifting the last byte right by total % 8 drops the used low bits and leaves only the
    // padding.
    EXPECT_EQ(bytes.back() >> (total % 8), 0) << "padding bits are zero";
    EXPECT_EQ(j.get_current_mode(), journal_mode_off);
}

TEST_F(Journal, PlaybackReplaysEntriesAndBlocksUpToTheLastItem)
{
    // name, payload width, value; the recording ends with a block, then
    // with an entry, so both kinds of final item must replay.
    struct block_case
    {
        const char* name;
        uint32_t payload_bits;
        uint32_t value;
    };
    const std::string long_name(block_name_max_len, 'z');
    // The cases cover a 32-bit value, a 1-bit payload under an empty name, an empty payload, and a
    // 17-bit payload under the longest name.
    const std::vector<block_case> cases = {
        {"time_get_current", 32, 0xCAFEF00D}, {"", 1, 1}, {"unbind", 0, 0}, {long_name.c_str(), 17, 0x1ABCD}};

    for(bool end_with_entry : {false, true})
    {
        SCOPED_TRACE(end_with_entry ? "ends with an entry" : "ends with a block");
        {
            test_journal recorder;
            ASSERT_TRUE(recorder.start_record(path.c_str()));
            // Tick i writes case i's block. Tick 1000 writes none, so the recording can end on an
            // entry that has no block.
            recorder.on_tick = [&](unsigned int index) {
                if(index < cases.size())
                    write_block(recorder, cases[index].name, cases[index].payload_bits, cases[index].value);
            };
            for(unsigned int i = 0; i < cases.size(); i++)
                recorder.call(&test_journal::tick, i);
            if(end_with_entry)
                recorder.call(&test_journal::tick, 1000u);
        } // the destructor finishes the file

        test_journal player;
        std::vector<uint32_t> values;
        player.on_tick = [&](unsigned int index) {
            if(index < cases.size())
                values.push_back(read_block(player, cases[index].name, cases[index].payload_bits));
        };
        ASSERT_TRUE(player.start_playback(path.c_str()));
        EXPECT_EQ(player.get_current_mode(), journal_mode_playback);
        // get_failed_check names the check that failed, so a failing run shows why.
        EXPECT_EQ(replay_all(player), journal_playback_finished) << player.get_failed_check();

        std::vector<unsigned int> expected_ticks = {0, 1, 2, 3};
        if(end_with_entry)
            expected_ticks.push_back(1000);
        EXPECT_EQ(player.ticks, expected_ticks);
        ASSERT_EQ(values.size(), cases.size());
        for(size_t i = 0; i < cases.size(); i++)
        {
            // Only the low payload_bits of each value come back, so the expected value is masked:
            // 0x1ABCD in 17 bits stays 0x1ABCD, and 1 in 1 bit stays 1.
            const uint32_t mask = cases[i].payload_bits >= 32 ? ~0u : (1u << cases[i].payload_bits) - 1;
            EXPECT_EQ(values[i], cases[i].value & mask) << cases[i].name;
        }
        // Every replayed tick ran inside an entry, as it did while recording.
        EXPECT_EQ(player.inside_seen, std::vector<bool>(expected_ticks.size(), true));
        EXPECT_EQ(player.process_next_entry(), journal_playback_finished) << "nothing after the end";
        EXPECT_EQ(player.ticks.size(), expected_ticks.size());
    }
}

TEST_F(Journal, BlockPayloadRefusedByItsCodecFailsThePlayback)
{
    {
        test_journal recorder;
        ASSERT_TRUE(recorder.start_record(path.c_str()));
        // An array count of 200: more than an array may carry.
        recorder.on_tick = [&](unsigned int) { write_block(recorder, "q_next", 8 + 64, 200); };
        recorder.call(&test_journal::tick, 1u);
        recorder.call(&test_journal::tick, 2u);
    }
    test_journal player;
    player.on_tick = [&](unsigned int) {
        // The array read is refused, which leaves the block partly unread, and the journal then
        // fails the playback with the check named below.
        journal_token token(&player, "q_next", false);
        array<unsigned int> values;
        EXPECT_FALSE(read(player.get_read_stream(), values));
    };
    ASSERT_TRUE(player.start_playback(path.c_str()));
    EXPECT_EQ(replay_all(player), journal_playback_failed);
    EXPECT_STREQ(player.get_failed_check(), "block payload read whole");
    // Tick 2 was recorded but is never replayed.
    EXPECT_EQ(player.ticks, std::vector<unsigned int>{1}) << "nothing is replayed after the failure";
}

TEST_F(Journal, ItemsLargerThanTheWriteBufferRoundTrip)
{
    array<string> texts;
    std::vector<std::string> expected;
    for(int i = 0; i < 128; i++)
    {
        // 128 texts of 255 characters make the arguments of one lines entry large; together with
        // the 16000-byte block, the file ends up more than twice journal_write_buffer_size.
        expected.emplace_back(255, char('a' + i % 26));
        texts.push_back(string(expected.back().c_str()));
    }
    constexpr uint32_t big_block_words = 4000; // 16000 bytes in one block
    {
        test_journal recorder;
        ASSERT_TRUE(recorder.start_record(path.c_str()));
        recorder.call(&test_journal::lines, texts);
        // on_tick is set after the lines call, so only the tick entry writes the block.
        recorder.on_tick = [&](unsigned int) { write_block(recorder, "big", 32 * big_block_words, 0x01020304); };
        recorder.call(&test_journal::tick, 5u);
    }
    EXPECT_GT(read_file(path).size(), 2 * journal_write_buffer_size);

    test_journal player;
    uint32_t last_word = 0;
    player.on_tick = [&](unsigned int) { last_word = read_block(player, "big", 32 * big_block_words); };
    ASSERT_TRUE(player.start_playback(path.c_str()));
    EXPECT_EQ(replay_all(player), journal_playback_finished) << player.get_failed_check();
    EXPECT_EQ(player.received_lines, expected);
    EXPECT_EQ(player.ticks, std::vector<unsigned int>{5});
    EXPECT_EQ(last_word, 0x01020304u);
}

TEST_F(Journal, AnItemEndingJustPastAFullWriteBufferIsCommitted)
{
    // The tick entry leaves 2 bits in the buffer; its block then fills the
    // buffer and ends `past` bits beyond it, at each bit offset around the
    // boundary. The header must count the block as soon as it ends (a run
    // killed then keeps it), and the playback must replay it.
    const uint32_t buffer_bits = journal_write_buffer_size * 8;
    for(uint32_t past = 0; past <= 8; past++)
    {
        SCOPED_TRACE(testing::Message() << past << " bits past the full buffer");
        // The header and the entry take 32 + 66 = 98 bits, which leaves 98 % 8 = 2 bits in the
        // buffer. The whole block then takes buffer_bits + past - 2 bits and ends past bits beyond
        // the full buffer.
        const uint32_t payload_bits = buffer_bits + past - 2 - block_bits("big", 0);
        const uint64_t total = 32 + tick_bits + block_bits("big", payload_bits);
        {
            test_journal recorder;
            ASSERT_TRUE(recorder.start_record(path.c_str()));
            recorder.on_tick = [&](unsigned int) { write_block(recorder, "big", payload_bits, 0x0BADCAFE); };
            recorder.call(&test_journal::tick, 9u);
            EXPECT_EQ(header_of(read_file(path)), total) << "committed when the item ended";
        }
        const std::vector<uint8_t> bytes = read_file(path);
        EXPECT_EQ(header_of(bytes), total);
        EXPECT_EQ(bytes.size(), (total + 7) / 8);

        test_journal player;
        uint32_t last_word = 0;
        player.on_tick = [&](unsigned int) { last_word = read_block(player, "big", payload_bits); };
        ASSERT_TRUE(player.start_playback(path.c_str()));
        EXPECT_EQ(replay_all(player), journal_playback_finished) << player.get_failed_check();
        EXPECT_EQ(player.ticks, std::vector<unsigned int>{9});
        // read_block returns only the last chunk, which is payload_bits % 32 wide unless that is
        // 0; the expected value keeps that many low bits of 0x0BADCAFE.
        const uint32_t last_width = payload_bits % 32 ? payload_bits % 32 : 32;
        EXPECT_EQ(last_word, last_width == 32 ? 0x0BADCAFEu : 0x0BADCAFEu & ((1u << last_width) - 1));
    }
}

TEST_F(Journal, FailuresAndWarningsReachTheChannelTheApplicationKeepsOn)
{
    // The application switches "vantel" on and leaves "journal", the
    // per-block trace, off.
    ORVANE_LOG_ENABLE("vantel");
    test_support::log_lines log;
    test_journal j;
    EXPECT_FALSE(j.start_record("/nonexistent-folder/x.journal"));
    EXPECT_FALSE(j.start_playback("/nonexistent-folder/x.journal"));
    ASSERT_TRUE(j.start_record(path.c_str()));
    j.on_tick = [&](unsigned int) { write_block(j, "q_post", 8, 1); };
    j.call(&test_journal::tick, 1u);
    j.end_record();
    std::vector<uint8_t> bytes = read_file(path);
    // Byte 5 lies past the 4-byte header, in the first entry, so the failure logged below is at
    // bit 32 with no entry replayed.
    bytes[5] ^= 0xFF; // inside the entry's begin token
    write_file(path, bytes);
    ASSERT_TRUE(j.start_playback(path.c_str()));
    EXPECT_EQ(replay_all(j), journal_playback_failed);

    // The third message is the warning logged when a recording starts.
    for(const char* text : {"cannot open journal file for recording", "cannot open journal file for playback",
                            "recording journal; the file holds the command line, passwords included",
                            "journal playback failed at bit 32 after 0 entries"})
        EXPECT_TRUE(log.contains(std::string("LOG:vantel ") + text)) << text;
    EXPECT_FALSE(log.contains("write block")) << "the trace stays on its own channel";
}

TEST_F(Journal, EntryWhoseArgumentsCannotBeWrittenEndsTheRecordingCleanly)
{
    int_ranged<-1, 15> bad_team;
    // 40 lies outside -1..15, so the argument cannot be written. The recording stops, but the call
    // still runs and the file keeps tick 3.
    bad_team = 40; // the one unchecked assignment
    {
        test_journal recorder;
        ASSERT_TRUE(recorder.start_record(path.c_str()));
        recorder.call(&test_journal::tick, 3u);
        recorder.call(&test_journal::team, bad_team);
        EXPECT_EQ(recorder.teams, std::vector<int>{40}) << "the method still runs";
        EXPECT_EQ(recorder.get_current_mode(), journal_mode_off);
        // With the recording off, tick 4 runs directly and never reaches the file.
        recorder.call(&test_journal::tick, 4u);
        EXPECT_EQ(recorder.ticks, (std::vector<unsigned int>{3, 4}));
    }
    test_journal player;
    ASSERT_TRUE(player.start_playback(path.c_str()));
    EXPECT_EQ(replay_all(player), journal_playback_finished) << player.get_failed_check();
    EXPECT_EQ(player.ticks, std::vector<unsigned int>{3});
    EXPECT_TRUE(player.teams.empty());
}

// A program that exits from inside an entry point (Xlib does when the
// display goes away) runs its destructors while the entry still runs: the
// journal's owner leaves the entry first, so that teardown, here a clock
// reading, neither adds a block to the recording nor reads one in playback.
TEST_F(Journal, TheTeardownOfAnExitInsideAnEntryIsNotJournaled)
{
    ORVANE_LOG_ENABLE("vantel");
    test_support::log_lines log;
    // Tick n makes one block; tick 2 then ends the process as exit() would.
    const auto tick_body = [](test_journal& j, bool exits) {
        return [&j, exits](unsigned int n) {
            if(j.get_current_mode() == journal_mode_record)
                write_block(j, "q_post", 8, n);
            else
                EXPECT_EQ(read_block(j, "q_post", 8), n);
            if(!exits || n != 2)
                return;
            j.leave_entrypoint_at_exit();
            EXPECT_FALSE(j.is_in_entrypoint());
            EXPECT_GT(orvane::time::get_current().get_milliseconds(), 0) << "the live clock";
        };
    };
    {
        test_journal recorder;
        recorder.set_current_on_thread();
        ASSERT_TRUE(recorder.start_record(path.c_str()));
        // Called outside any entry, leave_entrypoint_at_exit changes nothing, and the recording
        // stays on.
        recorder.leave_entrypoint_at_exit();
        EXPECT_EQ(recorder.get_current_mode(), journal_mode_record) << "outside an entry: nothing to leave";
        recorder.on_tick = tick_body(recorder, true);
        recorder.call(&test_journal::tick, 1u);
        recorder.call(&test_journal::tick, 2u);
        EXPECT_EQ(recorder.get_current_mode(), journal_mode_off) << "the recording ended inside tick 2";
    }
    // The file holds both ticks and their blocks: 32 + 2 × (66 + 78) = 320 bits. The clock read
    // made after leaving tick 2 therefore added no block.
    EXPECT_EQ(header_of(read_file(path)), 32 + 2 * (tick_bits + block_bits("q_post", 8)));

    for(bool exits : {true, false})
    {
        SCOPED_TRACE(exits ? "the replay exits inside tick 2" : "the whole replay");
        test_journal player;
        player.set_current_on_thread();
        player.on_tick = tick_body(player, exits);
        ASSERT_TRUE(player.start_playback(path.c_str()));
        EXPECT_EQ(player.process_next_entry(), journal_playback_running);
        // process_next_entry reports running for tick 2 even when the playback ends inside it.
        EXPECT_EQ(player.process_next_entry(), journal_playback_running) << player.get_failed_check();
        if(!exits)
            EXPECT_EQ(player.process_next_entry(), journal_playback_finished);
        EXPECT_EQ(player.ticks, (std::vector<unsigned int>{1, 2}));
    }
    EXPECT_TRUE(log.contains("LOG:vantel the program is exiting inside an entry: the recording ends there"));
    EXPECT_TRUE(log.contains("LOG:vantel the program is exiting inside entry 2: the playback ends there"));
    EXPECT_FALSE(log.contains("journal playback failed"));
}

TEST_F(Journal, ModeOffRunsEntryPointsDirectlyInsideTheEntryFlag)
{
    test_journal j;
    EXPECT_EQ(j.get_current_mode(), journal_mode_off);
    // With no playback started, process_next_entry reports idle.
    EXPECT_EQ(j.process_next_entry(), journal_playback_idle);
    j.call(&test_journal::tick, 9u);
    EXPECT_EQ(j.ticks, std::vector<unsigned int>{9});
    EXPECT_EQ(j.inside_seen, std::vector<bool>{true});
    EXPECT_FALSE(j.is_in_entrypoint());
    EXPECT_EQ(j.get_write_stream().get_bit_position(), 0u) << "nothing is written";
}

TEST_F(Journal, RecordingFileIsOwnerOnly)
{
    write_file(path, {1, 2, 3});
    // The old file can be read by others and is not empty, so start_record must both narrow its
    // mode and truncate it.
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    test_journal j;
    ASSERT_TRUE(j.start_record(path.c_str()));
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 0) << "an existing file is truncated";
}

TEST_F(Journal, FilesThatCannotBeUsedChangeNothing)
{
    const std::string missing_dir = testing::TempDir() + "no_such_dir_for_journal/j.bin";
    test_journal j;
    EXPECT_FALSE(j.start_record(missing_dir.c_str()));
    EXPECT_FALSE(j.start_playback(missing_dir.c_str()));
    EXPECT_FALSE(j.start_playback(testing::TempDir().c_str())) << "a directory";
    EXPECT_EQ(j.get_current_mode(), journal_mode_off);

    // One byte past what a 32-bit header can count: refused before anything
    // is loaded (the file is sparse, so it costs no disk).
    write_file(path, {});
    // 536870913 bytes is 2^32 / 8 + 1, one byte past the bit count a 32-bit header can hold.
    ASSERT_EQ(truncate(path.c_str(), 536870913), 0);
    EXPECT_FALSE(j.start_playback(path.c_str()));
    EXPECT_EQ(j.get_current_mode(), journal_mode_off);

    const std::string recording = path + ".rec";
    ASSERT_TRUE(j.start_record(recording.c_str()));
    // A failed start_record leaves the recording that is already open in place.
    EXPECT_FALSE(j.start_record(missing_dir.c_str()));
    EXPECT_EQ(j.get_current_mode(), journal_mode_record) << "the open recording goes on";
    j.end_record();
    unlink(recording.c_str());
}

TEST_F(Journal, TheLaterStartDecidesTheMode)
{
    {
        test_journal recorder;
        ASSERT_TRUE(recorder.start_record(path.c_str()));
        recorder.call(&test_journal::tick, 1u);
    }
    const std::string other = path + ".other";
    {
        test_journal j;
        ASSERT_TRUE(j.start_playback(path.c_str()));
        // Starting a recording after a playback switches the mode to record, and nothing is left
        // to replay.
        ASSERT_TRUE(j.start_record(other.c_str()));
        EXPECT_EQ(j.get_current_mode(), journal_mode_record);
        EXPECT_EQ(j.process_next_entry(), journal_playback_idle);
    }
    {
        test_journal j;
        ASSERT_TRUE(j.start_record(other.c_str()));
        ASSERT_TRUE(j.start_playback(path.c_str()));
        EXPECT_EQ(j.get_current_mode(), journal_mode_playback);
        // During playback a live call is dropped, so only the recorded tick 1 runs.
        j.call(&test_journal::tick, 2u); // live: dropped
        EXPECT_EQ(replay_all(j), journal_playback_finished);
        EXPECT_EQ(j.ticks, std::vector<unsigned int>{1});
    }
    // A header of 32 counts only itself, so the abandoned recording holds no entry.
    EXPECT_EQ(header_of(read_file(other)), 32u) << "the abandoned recording is closed empty";
    unlink(other.c_str());
}

TEST_F(Journal, CurrentJournalIsPerThreadAndClearedWithTheJournal)
{
    EXPECT_EQ(journal::get_current(), nullptr);
    {
        test_journal j;
        j.set_current_on_thread();
        EXPECT_EQ(journal::get_current(), &j);
        journal* seen_elsewhere = &j;
        // A new thread sees no current journal, so the setting is per thread.
        std::thread([&] { seen_elsewhere = journal::get_current(); }).join();
        EXPECT_EQ(seen_elsewhere, nullptr);
    }
    // Destroying j cleared the current journal on this thread.
    EXPECT_EQ(journal::get_current(), nullptr);
}

using JournalDeathTest = Journal;

TEST_F(JournalDeathTest, ProgrammerErrorsAreAssertions)
{
    // Each death forks from this process, so the journal file the last one
    // records into is this test's own and goes with its tear-down (a child
    // started afresh would record into a file of its own and die with it
    // on the disk).
    GTEST_FLAG_SET(death_test_style, "fast");
    // The deaths are a call made inside an entry, a call of a method never registered, and a
    // 33-character block name, which is longer than block_name_max_len.
    test_journal j;
    EXPECT_DEATH(j.call(&test_journal::nested), "_inside_entrypoint == false");
    EXPECT_DEATH(j.call(&test_journal::unregistered, 1u), "method != 0");
    ASSERT_TRUE(j.start_record(path.c_str()));
    EXPECT_DEATH(journal_token(&j, "abcdefghijklmnopqrstuvwxyz0123456", true),
                 "strlen\\(block_name\\) <= block_name_max_len");
}

} // namespace
