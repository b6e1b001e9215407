/*
 * Checks a bit-packed call journal end to end. The app_journal subclass adds two entry points
 * after the ten platform ones and logs each handler call as text, so a recording and its playback
 * can be compared as lists of strings. A recording starts with a 32-bit little-endian count of its
 * bits. Each entry follows as a begin token, a 4-bit method number, the packed arguments and an
 * end token, with named blocks from journaled_value or marker_block nested inside. The damage
 * tests corrupt known bit positions of a fixed 524-bit recording and expect playback to stop with
 * a named check and a bit position.
 */
#include "vantel/vantel_journal.h"

#include "core/base_type_io.h"
#include "tests/support/format.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

using namespace orvane;

namespace
{
using test_support::format;

// Stands in for the application's journal: overrides the ten platform entry
// points, adds its two own (10 and 11) and notes every call it receives.
class app_journal : public vantel_journal
{
public:
    // The platform entry points already hold numbers 0 to 9, so these two calls give idle 10 and
    // startup 11 in this order. Swapping them would swap the 4-bit method numbers stored in a
    // recording, and the fixed byte image below would no longer replay.
    app_journal()
    {
        register_callable(&app_journal::idle);
        register_callable(&app_journal::startup);
    }

    void windowResized(int width, int height) override { note("windowResized %d %d", width, height); }
    void mouseDragged(int x, int y, float dx, float dy) override
    {
        // %.9g prints nine significant digits, enough to show any float exactly, so 1e-7f appears
        // as 1.00000001e-07 and a replayed float differing in one bit would not compare equal.
        note("mouseDragged %d %d %.9g %.9g", x, y, dx, dy);
    }
    void mouseMoved(int x, int y, float dx, float dy) override
    {
        note("mouseMoved %d %d %.9g %.9g", x, y, dx, dy);
    }
    void key(unsigned int code, bool down, unsigned int modifiers) override
    {
        // The bool passes through the variadic call as an int, so it prints as 1 or 0.
        note("key %u %d %u", code, down, modifiers);
    }
    void mouseButton(int button, bool down, int x, int y) override
    {
        note("mouseButton %d %d %d %d", button, down, x, y);
    }
    void gamepad_added(unsigned int id, string name, string mapping, unsigned int l0, unsigned int l1,
                       unsigned int l2, unsigned int l3) override
    {
        note("gamepad_added %u %s %s %u %u %u %u", id, name.c_str(), mapping.c_str(), l0, l1, l2, l3);
    }
    void gamepad_removed(unsigned int id) override { note("gamepad_removed %u", id); }
    void gamepad_buttondown(unsigned int id, unsigned int button) override
    {
        note("gamepad_buttondown %u %u", id, button);
    }
    void gamepad_buttonup(unsigned int id, unsigned int button) override
    {
        note("gamepad_buttonup %u %u", id, button);
    }
    void gamepad_axis(unsigned int id, unsigned int axis, float value) override
    {
        note("gamepad_axis %u %u %.9g", id, axis, value);
    }

    void idle(unsigned int milliseconds)
    {
        note("idle %u", milliseconds);
        // on_idle lets a test run block code while the idle entry point is executing, which is the
        // only place these tests open blocks.
        if(on_idle)
            on_idle();
    }
    void startup(array<string> arguments)
    {
        std::string line = "startup";
        // Each argument adds a space and its text, so an empty string leaves a trailing space, as
        // in "startup -dedicated ".
        for(uint32_t i = 0; i < arguments.size(); i++)
            line += std::string(" ") + arguments[i].c_str();
        calls.push_back(line);
    }

    template <class... V> void note(const char* pattern, V... values)
    {
        calls.push_back(format(pattern, values...));
    }

    // Holds one line per handler invocation in call order, the same way when recording and when
    // replaying.
    std::vector<std::string> calls;
    std::function<void()> on_idle;
};

// A block owner as the clock and the sockets are written: the recorded value
// in playback inside an entry point, otherwise the live one, recorded when
// recording inside an entry point.
uint32_t journaled_value(const char* block_name, uint32_t live)
{
    // In playback the value comes from the file and the live argument is ignored, which is how the
    // replay test sees 0xDEADBEEF although it passes 1.
    if(journal* const player = journal_in_entrypoint(journal_mode_playback))
    {
        // false opens the block for reading; the token lives until the return, so the payload is
        // read between the block's opening and its destruction.
        journal_token block(player, block_name, false);
        uint32_t recorded = 0;
        read(player->get_read_stream(), recorded);
        return recorded;
    }
    if(journal* const recorder = journal_in_entrypoint(journal_mode_record))
    {
        // true opens the block for writing; the token is destroyed at the end of this if, after
        // the payload is written, and the live value is returned in both recording and live runs.
        journal_token block(recorder, block_name, true);
        write(recorder->get_write_stream(), live);
    }
    return live;
}

void marker_block(const char* block_name)
{
    journal* const the_journal = journal::get_current();
    // Guards against no current journal, a call outside an entry point and a journal that is off;
    // only then is a payload-free block opened and closed within the same statement.
    if(the_journal && the_journal->is_in_entrypoint() && the_journal->get_current_mode() != journal_mode_off)
        journal_token block(the_journal, block_name, the_journal->get_current_mode() == journal_mode_record);
}

std::vector<uint8_t> read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes up to end of stream; a missing file gives an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

uint32_t header_of(const std::vector<uint8_t>& bytes)
{
    // Little-endian; the last byte is widened to uint32_t before the shift by 24, so a value above
    // 127 does not shift into the sign bit of an int. Example: bytes 76, 0, 0, 0 give 76.
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24;
}

// Overwrites width bits at bit position of a file image, in the file's bit order.
void put_bits(std::vector<uint8_t>& bytes, uint32_t position, uint32_t value, uint32_t width)
{
    // Bits go least significant first: bit p lives in byte p/8 at bit p%8. So put_bits(b, 0, 76,
    // 32) writes the bytes 76, 0, 0, 0, and put_bits(b, 48, 12, 4) sets only the low half of byte
    // 6.
    for(uint32_t i = 0; i < width; i++, position++)
    {
        const uint8_t mask = uint8_t(1u << (position % 8));
        bytes[position / 8] = (value >> i & 1) ? bytes[position / 8] | mask : bytes[position / 8] & ~mask;
    }
}

journal_playback_state replay_all(journal& j)
{
    journal_playback_state state = j.process_next_entry();
    // The guard caps the replay at 1001 entries, so a playback that keeps reporting running fails
    // the test instead of hanging it.
    for(int guard = 0; state == journal_playback_running && guard < 1000; guard++)
        state = j.process_next_entry();
    return state;
}

// 32 is the longest name a block may have; the damage cases put 33 and 63 into its 6-bit length
// field.
const char* const long_block_name = "abcdefghijklmnopqrstuvwxyz012345"; // 32 characters

class VantelJournal : public testing::Test
{
protected:
    void SetUp() override
    {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        // The test name and the process id keep concurrent runs from sharing a file; unlinking
        // first removes a leftover from an earlier run.
        path = testing::TempDir() + "vantel_journal_" + info->name() + "_" + std::to_string(getpid()) + ".bin";
        unlink(path.c_str());
    }
    void TearDown() override { unlink(path.c_str()); }

    // The idle tick of the short recording below: a payload-free "q_init"
    // block, then a block with the longest name carrying a 32-bit value.
    static void short_recording_idle()
    {
        marker_block("q_init");
        journaled_value(long_block_name, 0xDEADBEEF);
    }

    // startup with no arguments, then idle(10) with the two blocks above.
    void record_short_recording()
    {
        app_journal recorder;
        // Blocks reach the recorder through journal::get_current, so it must be current on this
        // thread before on_idle runs.
        recorder.set_current_on_thread();
        recorder.on_idle = short_recording_idle;
        ASSERT_TRUE(recorder.start_record(path.c_str()));
        recorder.call(&app_journal::startup, array<string>());
        // These two calls record the 524 bits that short_recording_bytes holds. As the exact-bytes
        // test shows, the last 4 bits reach the file only after recorder goes out of scope.
        recorder.call(&app_journal::idle, 10u);
    }

    std::string path;
};

// The exact bytes of the short recording: header 524; startup (method 11,
// empty array) 44 bits; idle (method 10, 10 ms) 68 bits; "q_init" 70 bits;
// the 32-character block with its 32-bit payload 310 bits; the last 4 bits
// zero-padded.
const std::vector<uint8_t> short_recording_bytes = {
    0x0C, 0x02, 0x00, 0x00, 0x34, 0x12, 0x0B, 0x80, 0x67, 0x45, 0x23, 0xA1, 0x0A, 0x00,
    0x00, 0x00, 0x78, 0x56, 0x7F, 0x46, 0xDC, 0x57, 0x9A, 0x5B, 0x1A, 0xDD, 0xFD, 0x1F,
    0x18, 0x26, 0x36, 0x46, 0x56, 0x66, 0x76, 0x86, 0x96, 0xA6, 0xB6, 0xC6, 0xD6, 0xE6,
    0xF6, 0x06, 0x17, 0x27, 0x37, 0x47, 0x57, 0x67, 0x77, 0x87, 0x97, 0xA7, 0x07, 0x13,
    0x23, 0x33, 0x43, 0x53, 0xF3, 0xEE, 0xDB, 0xEA, 0x7D, 0x0F,
};

TEST_F(VantelJournal, EntryPointsAreNumberedInRegistrationOrder)
{
    // Numbers are looked up by method hash. buttonup is 7 and buttondown 8 although app_journal
    // overrides them in the other order, so the order of the overrides does not decide the
    // numbering.
    app_journal j;
    const std::vector<std::pair<uint32_t, uint32_t>> numbers = {
        {hash_method(&vantel_journal::windowResized), 0},
        {hash_method(&vantel_journal::mouseDragged), 1},
        {hash_method(&vantel_journal::mouseMoved), 2},
        {hash_method(&vantel_journal::key), 3},
        {hash_method(&vantel_journal::mouseButton), 4},
        {hash_method(&vantel_journal::gamepad_added), 5},
        {hash_method(&vantel_journal::gamepad_removed), 6},
        {hash_method(&vantel_journal::gamepad_buttonup), 7},
        {hash_method(&vantel_journal::gamepad_buttondown), 8},
        {hash_method(&vantel_journal::gamepad_axis), 9},
        {hash_method(&app_journal::idle), 10},
        {hash_method(&app_journal::startup), 11},
    };
    for(const auto& [hash, number] : numbers)
    {
        const callable_record* record = j.find_callable(hash);
        ASSERT_NE(record, nullptr) << number;
        EXPECT_EQ(record->index, number);
    }
}

TEST_F(VantelJournal, ShortRecordingHasExactBytes)
{
    {
        app_journal recorder;
        recorder.set_current_on_thread();
        recorder.on_idle = short_recording_idle;
        ASSERT_TRUE(recorder.start_record(path.c_str()));
        recorder.call(&app_journal::startup, array<string>());
        // The first flush: header 76, five whole bytes, 4 bits still pending.
        const std::vector<uint8_t> first(short_recording_bytes.begin(), short_recording_bytes.begin() + 9);
        // The flushed bytes equal the first nine bytes of the final image except the header. The
        // header already counts 76 bits, including the 4 bits not yet written.
        std::vector<uint8_t> expected_first = first;
        put_bits(expected_first, 0, 76, 32);
        EXPECT_EQ(read_file(path), expected_first);
        recorder.call(&app_journal::idle, 10u);
    }
    // Leaving the scope destroyed recorder. By now the whole 66-byte image is on disk: 524 bits
    // plus 4 zero pad bits.
    EXPECT_EQ(read_file(path), short_recording_bytes);
}

TEST_F(VantelJournal, ShortRecordingReplaysCallsAndBlockValues)
{
    write_file(path, short_recording_bytes);
    app_journal player;
    player.set_current_on_thread();
    std::vector<uint32_t> values;
    player.on_idle = [&] {
        marker_block("q_init");
        values.push_back(journaled_value(long_block_name, 1)); // the live value differs
    };
    ASSERT_TRUE(player.start_playback(path.c_str()));
    EXPECT_EQ(replay_all(player), journal_playback_finished) << player.get_failed_check();
    EXPECT_EQ(player.calls, (std::vector<std::string>{"startup", "idle 10"}));
    // One value arrives, the recorded one. For playback to reach it, marker_block's q_init block
    // must first pass its name check.
    EXPECT_EQ(values, std::vector<uint32_t>{0xDEADBEEF});
}

// Every entry point with sample arguments, the bits its arguments take, and
// the call the handler sees.
struct entry_case
{
    std::function<void(app_journal&)> call;
    // Counts only the packed arguments; the test adds 16 + 4 + 16 for the two tokens and the
    // method number.
    uint32_t argument_bits;
    const char* seen;
};

const std::vector<entry_case>& entry_cases()
{
    // Sizes follow the types: 32 bits per int, unsigned or float, 1 per bool, and a string is an
    // 8-bit length plus 8 bits per character. So key takes 32 + 1 + 32 = 65 bits. gamepad_added
    // takes two lengths (16), the 10 characters of "pad one" and "map" (80) and five unsigned
    // values (160).
    static const std::vector<entry_case> cases = {
        {[](app_journal& j) { j.call(&vantel_journal::windowResized, 1280, -720); }, 64, "windowResized 1280 -720"},
        {[](app_journal& j) { j.call(&vantel_journal::mouseDragged, 10, 20, 0.5f, -1.25f); }, 128,
         "mouseDragged 10 20 0.5 -1.25"},
        {[](app_journal& j) { j.call(&vantel_journal::mouseMoved, -3, 4, 1e-7f, 3.0f); }, 128,
         "mouseMoved -3 4 1.00000001e-07 3"},
        {[](app_journal& j) { j.call(&vantel_journal::key, 0x40000050u, true, 0x3u); }, 65, "key 1073741904 1 3"},
        {[](app_journal& j) { j.call(&vantel_journal::mouseButton, 3, false, 7, 8); }, 97, "mouseButton 3 0 7 8"},
        {[](app_journal& j) {
             j.call(&vantel_journal::gamepad_added, 7u, string("pad one"), string("map"), 1u, 2u, 3u, 4u);
         },
         16 + 8 * 10 + 160, "gamepad_added 7 pad one map 1 2 3 4"},
        {[](app_journal& j) { j.call(&vantel_journal::gamepad_removed, 7u); }, 32, "gamepad_removed 7"},
        {[](app_journal& j) { j.call(&vantel_journal::gamepad_buttonup, 7u, 11u); }, 64, "gamepad_buttonup 7 11"},
        {[](app_journal& j) { j.call(&vantel_journal::gamepad_buttondown, 7u, 12u); }, 64,
         "gamepad_buttondown 7 12"},
        {[](app_journal& j) { j.call(&vantel_journal::gamepad_axis, 7u, 2u, -32768.0f / 32768.0f); }, 96,
         "gamepad_axis 7 2 -1"},
        {[](app_journal& j) { j.call(&app_journal::idle, 16u); }, 32, "idle 16"},
        {[](app_journal& j) {
             // An array costs an 8-bit count before its strings, so this one is 8 + (8 + 80) + 8
             // bits; the empty second string still takes its length byte.
             array<string> arguments;
             arguments.push_back(string("-dedicated"));
             arguments.push_back(string(""));
             j.call(&app_journal::startup, arguments);
         },
         8 + 8 + 80 + 8, "startup -dedicated "},
    };
    return cases;
}

TEST_F(VantelJournal, EveryEntryPointRecordsItsArgumentBitsAndReplaysTheSameCall)
{
    std::vector<std::string> seen_live;
    {
        app_journal recorder;
        ASSERT_TRUE(recorder.start_record(path.c_str()));
        uint32_t bits = 32;
        for(const entry_case& c : entry_cases())
        {
            c.call(recorder);
            // Example: after windowResized the header must read 32 + 16 + 4 + 64 + 16 = 132, which
            // shows the file's header is updated as soon as each call returns.
            bits += 16 + 4 + c.argument_bits + 16;
            EXPECT_EQ(header_of(read_file(path)), bits) << c.seen;
            seen_live.push_back(c.seen);
        }
        EXPECT_EQ(recorder.calls, seen_live);
    }
    app_journal player;
    // The player is not made current on the thread; nothing recorded here opens a block.
    ASSERT_TRUE(player.start_playback(path.c_str()));
    EXPECT_EQ(replay_all(player), journal_playback_finished) << player.get_failed_check();
    EXPECT_EQ(player.calls, seen_live);
}

TEST_F(VantelJournal, LiveCallsAreDroppedDuringPlayback)
{
    record_short_recording();
    app_journal player;
    player.set_current_on_thread();
    player.on_idle = [&] {
        short_recording_idle();
        player.call(&vantel_journal::key, 1u, true, 0u); // from inside a replayed entry
    };
    ASSERT_TRUE(player.start_playback(path.c_str()));
    const auto live_input = [&] {
        for(const entry_case& c : entry_cases())
            c.call(player);
    };
    // Before the first process_next_entry, calls from outside the replay reach no handler.
    live_input();
    EXPECT_TRUE(player.calls.empty());
    // Each process_next_entry replays one recorded entry: startup first, then idle 10. The third
    // call finds no more and reports finished.
    EXPECT_EQ(player.process_next_entry(), journal_playback_running);
    live_input();
    EXPECT_EQ(player.process_next_entry(), journal_playback_running);
    EXPECT_EQ(player.process_next_entry(), journal_playback_finished);
    live_input();
    // Neither the live input between steps and after the end, nor the key call made inside the
    // replayed idle, reached a handler.
    EXPECT_EQ(player.calls, (std::vector<std::string>{"startup", "idle 10"}));
}

TEST_F(VantelJournal, PlainVantelJournalAcceptsEveryEntryPoint)
{
    vantel_journal plain;
    plain.call(&vantel_journal::windowResized, 1, 2);
    plain.call(&vantel_journal::mouseDragged, 1, 2, 0.5f, 0.5f);
    plain.call(&vantel_journal::mouseMoved, 1, 2, 0.5f, 0.5f);
    plain.call(&vantel_journal::key, 1u, true, 0u);
    plain.call(&vantel_journal::mouseButton, 1, true, 2, 3);
    plain.call(&vantel_journal::gamepad_added, 1u, string("a"), string("b"), 0u, 1u, 2u, 3u);
    plain.call(&vantel_journal::gamepad_removed, 1u);
    plain.call(&vantel_journal::gamepad_buttonup, 1u, 2u);
    plain.call(&vantel_journal::gamepad_buttondown, 1u, 2u);
    plain.call(&vantel_journal::gamepad_axis, 1u, 2u, 0.25f);
    // A plain vantel_journal with no file accepts every platform entry point and is outside any
    // entry point afterwards.
    EXPECT_FALSE(plain.is_in_entrypoint());
}

// Bit positions in the short recording.
constexpr uint32_t startup_at = 32, idle_at = 76, q_init_at = 144, long_block_at = 214, recording_end = 524;

// Each case names the damage, the check playback must report, the bit position it must report and
// the handler calls made before the stop. The positions add up from the recorded sizes: 32 + 44 =
// 76, 76 + 68 = 144, 144 + 70 = 214, 214 + 310 = 524.
struct damage_case
{
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* failed_check;
    // The position where the failing read began; a bad name character is still reported at the
    // name's length field, q_init_at + 8.
    uint32_t failed_at;
    std::vector<std::string> replayed;
};

TEST_F(VantelJournal, DamagedJournalStopsPlaybackWithTheFailedCheck)
{
    const std::vector<std::string> none, startup_only = {"startup"}, both = {"startup", "idle 10"};
    const char* const past_end = "read within the recorded length";
    // In an entry, the method number sits 16 bits in, the arguments 20 in, and startup's end token
    // 28 in, after its 8-bit empty array. A block has an 8-bit start marker, a 6-bit name length,
    // the characters and an 8-bit end marker, so long_block_at - 8 is q_init's end marker. idle_at
    // + 30 = 106 lies inside idle's argument (96 to 127), which fails at 96. A header of 100000
    // makes the third begin token at 524 run off the file's 528 bits.
    const std::vector<damage_case> cases = {
        {"begin token", [](auto& b) { put_bits(b, startup_at, 0x1235, 16); }, "token == journal_entry_begin_token",
         startup_at, none},
        {"second begin token", [](auto& b) { put_bits(b, idle_at, 0x0000, 16); },
         "token == journal_entry_begin_token", idle_at, startup_only},
        {"method 12", [](auto& b) { put_bits(b, startup_at + 16, 12, 4); }, "method < method_count",
         startup_at + 16, none},
        {"method 15", [](auto& b) { put_bits(b, idle_at + 16, 15, 4); }, "method < method_count", idle_at + 16,
         startup_only},
        {"argument refused", [](auto& b) { put_bits(b, startup_at + 20, 200, 8); }, "arguments read whole",
         startup_at + 20, none},
        {"end token", [](auto& b) { put_bits(b, startup_at + 28, 0x5679, 16); }, "token == journal_entry_end_token",
         startup_at + 28, none},
        {"block start marker", [](auto& b) { put_bits(b, q_init_at, 0x7E, 8); },
         "block_tok == journal_entry_block_start_token", q_init_at, both},
        {"name length 33", [](auto& b) { put_bits(b, q_init_at + 8, 33, 6); }, "name_length <= block_name_max_len",
         q_init_at + 8, both},
        {"name length 63", [](auto& b) { put_bits(b, long_block_at + 8, 63, 6); },
         "name_length <= block_name_max_len", long_block_at + 8, both},
        {"name shorter", [](auto& b) { put_bits(b, q_init_at + 8, 5, 6); }, "strcmp(block_name, buffer) == 0",
         q_init_at + 8, both},
        {"name character", [](auto& b) { put_bits(b, q_init_at + 14, 'Q', 8); }, "strcmp(block_name, buffer) == 0",
         q_init_at + 8, both},
        {"block end marker", [](auto& b) { put_bits(b, long_block_at - 8, 0xF6, 8); },
         "block_tok == journal_entry_block_end_token", long_block_at - 8, both},
        {"header beyond the file", [](auto& b) { put_bits(b, 0, 100000, 32); }, past_end, recording_end, both},
        {"header inside an argument", [](auto& b) { put_bits(b, 0, idle_at + 30, 32); }, past_end, idle_at + 20,
         startup_only},
        {"header below its own size", [](auto& b) { put_bits(b, 0, 31, 32); }, "header >= 32", 0, none},
        {"file of 3 bytes", [](auto& b) { b.resize(3); }, "file holds its 32-bit header", 0, none},
        {"file of 0 bytes", [](auto& b) { b.clear(); }, "file holds its 32-bit header", 0, none},
        {"final block cut short", [](auto& b) { b.resize(40); }, past_end, long_block_at + 8, both},
        {"final payload cut short", [](auto& b) { b.resize(63); }, past_end, 504, both},
    };
    for(const damage_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case damages a fresh copy. 40 bytes keep 320 bits, ending inside the long block's
        // name (228 to 483). 63 bytes keep 504 bits, ending inside its payload (484 to 515), and
        // that case expects the failure at 504.
        std::vector<uint8_t> bytes = short_recording_bytes;
        c.damage(bytes);
        write_file(path, bytes);

        app_journal player;
        player.set_current_on_thread();
        std::vector<uint32_t> values;
        player.on_idle = [&] {
            marker_block("q_init");
            // The live value is 1, so any block that fell back to the live value would show up in
            // values.
            values.push_back(journaled_value(long_block_name, 1));
        };
        ASSERT_TRUE(player.start_playback(path.c_str()));
        EXPECT_EQ(replay_all(player), journal_playback_failed);
        ASSERT_NE(player.get_failed_check(), nullptr);
        EXPECT_STREQ(player.get_failed_check(), c.failed_check);
        EXPECT_EQ(player.get_failed_bit_position(), c.failed_at);
        EXPECT_EQ(player.calls, c.replayed);
        for(uint32_t value : values)
            EXPECT_NE(value, 1u) << "a failed block never falls back to the live value";
        EXPECT_EQ(player.process_next_entry(), journal_playback_failed) << "nothing is replayed after a failure";
        EXPECT_EQ(player.calls, c.replayed);
    }
}

} // namespace
