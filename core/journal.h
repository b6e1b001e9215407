#pragma once
// The journal makes a run repeatable. Every call into the program from outside
// (input events, main-loop ticks, the start-up) is an entry point registered
// on the journal and called through it. While recording, each call is written
// to the journal file before it runs, and every result that the running entry
// point obtains from the outside world (clock, sockets, worker threads) is
// appended as a named block. During playback live entry-point calls are
// dropped; the main loop replays one recorded entry per frame and the code
// that would ask the outside world reads the recorded block instead.
//
// File layout: one bit stream (bit n is bit n mod 8 of byte n div 8, fields
// least significant bit first, no alignment anywhere):
//
//   header  total length in bits, header included          32 bits, byte 0
//   entry   0x1234                                          16
//           method number, 0 .. N-1 (N entry points)        get_next_binary_log(N)
//           the arguments, as the functor writes them       varies
//           0x5678                                          16
//   block   0x7F                                            8
//           name length, 0 .. 32                            6
//           name characters, no terminator                  8 each
//           payload, as the block's owner wrote it          varies
//           0xF7                                            8
//
// Entries follow in call order, each followed by the blocks its method made.
//
// How a block owner uses the journal (see journal_token):
//   - current journal in playback and inside an entry point: open a reading
//     token, read the recorded values from get_read_stream(), skip the live
//     operation;
//   - otherwise do the live operation; then, in record mode inside an entry
//     point, open a writing token and write the values to get_write_stream();
//   - a block must read back exactly the bits it wrote.
//
// A damaged, truncated or foreign journal never stops the program by an
// assertion: the failed check is logged with its bit position, the playback
// moves to journal_playback_failed and replays nothing more; the application
// reads the state and ends with a non-zero status.
//
// Log channels: failures, the warning that a recording holds passwords and
// the end of a playback go to "vantel", which the application keeps on; the
// per-block trace goes to "journal", which is off unless asked for.
//
// Lifetime: one journal per process, owned by the application object. Used on
// the main thread only; other threads never see a current journal.

#include "core/bit_stream.h"
#include "core/functor_callable.h"
#include "core/ref_object.h"

#include <cstdint>
#include <cstdio>

namespace orvane
{

enum journal_mode : uint32_t
{
    journal_mode_off = 0,      // entry points run directly; nothing is written or read
    journal_mode_record = 1,   // entries and blocks go to the journal file
    journal_mode_playback = 2, // live entry-point calls are dropped; entries come from the file
};

// Where a playback stands; journal_playback_idle outside playback.
enum journal_playback_state : uint32_t
{
    journal_playback_idle = 0,
    journal_playback_running = 1,  // entries remain to be replayed
    journal_playback_finished = 2, // every recorded entry and block was replayed whole
    journal_playback_failed = 3,   // a check failed; nothing more is replayed
};

constexpr uint16_t journal_entry_begin_token = 0x1234;
constexpr uint16_t journal_entry_end_token = 0x5678;
constexpr uint8_t journal_entry_block_start_token = 0x7F;
constexpr uint8_t journal_entry_block_end_token = 0xF7;
constexpr uint32_t block_name_max_len = 32;
constexpr uint32_t journal_write_buffer_size = 10000;
// The 32-bit header counts bits, so a journal holds at most 2^32 − 1 bits.
constexpr uint64_t journal_max_bits = 0xFFFFFFFFull;

// Entry points run with the journal object itself as their target, so a
// derived journal derives from journal alone (single inheritance), keeping the
// journal at the start of the object.
class journal : public ref_object, public functor_callable
{
public:
    // Mode off, no file, nothing loaded, outside any entry point.
    journal();
    // Finishes a recording still open (end_record) and frees the loaded file;
    // stops being the calling thread's current journal if it was.
    ~journal() override;
    journal(const journal&) = delete;
    journal& operator=(const journal&) = delete;

    // The calling thread's current journal, or null.
    static journal* get_current();
    // Makes this journal the calling thread's current journal (the main
    // thread's, at start-up).
    void set_current_on_thread();

    journal_mode get_current_mode() const { return _mode; }
    // True while an entry point is being dispatched.
    bool is_in_entrypoint() const { return _inside_entrypoint; }
    // The streams for block owners' payloads; valid only between a token's
    // construction and destruction.
    bit_stream& get_read_stream() { return _read_stream; }
    bit_stream& get_write_stream() { return _write_stream; }

    // Creates or truncates the file at path, readable and writable by the
    // owner only (it holds command-line passwords and key seeds), and moves
    // to record mode. Returns false, logs, and changes nothing when the file
    // cannot be opened. A recording already open is finished first.
    bool start_record(const char* path);
    // Writes the pending bits of the last item zero-padded to a whole byte,
    // rewrites the header with the exact bit count and closes the file; the
    // journal moves to mode off. Does nothing when no recording is open.
    void end_record();

    // Loads the whole file at path and moves to playback. Returns false, logs,
    // and changes nothing when the file cannot be opened, cannot be read whole
    // or is longer than a 32-bit header can describe. A file too short for its
    // header, or whose header counts fewer than its own 32 bits, starts a
    // playback that has already failed. An open recording is finished first.
    bool start_playback(const char* path);
    // Replays one entry: reads it whole, checks it, then dispatches it (its
    // blocks are read while it runs). Returns running after an entry was
    // replayed; finished, replaying nothing, once the previous items ended
    // exactly at the recorded length; failed when a check failed in this call
    // or before. Returns journal_playback_idle and does nothing outside
    // playback.
    journal_playback_state process_next_entry();
    journal_playback_state get_playback_state() const { return _playback_state; }
    // After a failure: the check that failed (a fixed text) and the bit of the
    // file where the failing item or field started. Null and 0 otherwise.
    const char* get_failed_check() const { return _failed_check; }
    uint32_t get_failed_bit_position() const { return _failed_bit_position; }

    // Open and close a named block in the direction given; they do not look at
    // the mode. Used through journal_token. Writing a name longer than
    // block_name_max_len is a programmer error. A reading check that fails
    // ends the playback (see above) and leaves the read stream flagged, so
    // the owner's reads see zeros.
    void begin_block(const char* block_name, bool writing);
    void end_block(const char* block_name, bool writing);

    // The process is ending while an entry point still runs: something
    // called exit() from inside it (Xlib does when the display goes away) and
    // the static destructors are tearing the program down. That teardown
    // belongs to no entry, so the entry is left: block owners use live
    // values from here on and neither record nor read a block, and a
    // recording is finished with the items made until then (it replays up to
    // that point). Logged; nothing happens outside an entry point. The owner
    // of the journal calls it first thing in its destructor.
    void leave_entrypoint_at_exit();

    // Every entry-point call arrives here. Playback: dropped. Otherwise the
    // entry is written first when recording, then the method runs on this
    // journal with is_in_entrypoint() true. Calling an entry point from inside
    // one, or a method never registered here, is a programmer error. An entry
    // whose arguments cannot be written as they are ends the recording (the
    // file keeps every complete item before it); the method still runs.
    void _call(ref_ptr<functor>& the_functor) override;

private:
    // The write stream: when an item outgrows the buffer it hands its whole
    // bytes to the file and carries on from the start of the buffer.
    class write_stream : public bit_stream
    {
    public:
        write_stream(journal& owner, uint8_t* bytes, uint32_t byte_size)
            : bit_stream(bytes, byte_size), _owner(owner)
        {
        }
        bool more(uint32_t bits_needed) override;

    private:
        journal& _owner;
    };

    // After each entry and each block's end marker: appends the whole bytes
    // of the buffer to the file, keeps the partial byte at the buffer's start
    // and rewrites the header as the exact length so far.
    void flush_write_stream();
    // Appends the buffer's whole bytes without touching the header (the
    // header keeps counting only complete items). False when the file write
    // fails; recording has then stopped.
    bool append_whole_bytes();
    bool write_at(uint64_t offset, const void* bytes, size_t count);
    bool write_header(uint32_t bit_count);
    // Ends a recording that can no longer be written, keeping the items that
    // were complete at the last header.
    void abandon_record(const char* reason);
    // Completes the file up to the last complete item and closes it; the
    // journal moves to mode off.
    void close_file();

    // False, and the playback failed, when a read ran past the recorded length.
    bool check_read_position();
    // Fails the playback with check_text unless condition holds; a read that
    // ran past the recorded length is reported as such instead.
    bool expect(bool condition, const char* check_text, uint32_t bit_position);
    void fail_playback(const char* check_text, uint32_t bit_position);
    bool read_block_name(const char* block_name);
    // Reads one entry whole and checks it; null, and the playback failed,
    // when it does not pass.
    ref_ptr<functor> read_entry();
    void dispatch_entry(functor& the_functor);
    uint32_t method_number_bits() const;
    void free_read_buffer();

    FILE* _file;
    bit_stream _read_stream;
    write_stream _write_stream;
    uint32_t _file_position;   // bytes of the file written, header included
    uint32_t _read_limit;      // playback length, in bits from the file's start
    uint8_t* _read_buffer;     // the whole loaded file (guarded heap); owned
    uint64_t _committed_bits;  // length when the last item ended (the header)
    journal_mode _mode;
    bool _inside_entrypoint;
    journal_playback_state _playback_state;
    const char* _failed_check;
    uint32_t _failed_bit_position;
    uint32_t _entries_replayed;
    uint8_t _write_buffer[journal_write_buffer_size];
};

// The calling thread's current journal while it dispatches an entry point in
// mode; null otherwise (no journal on this thread, another mode, or no entry
// point running), and then a block owner uses the live value and records
// nothing.
journal* journal_in_entrypoint(journal_mode mode);

// A named block, open for the token's lifetime: the constructor calls
// begin_block and the destructor end_block with the same name and direction.
// The name must outlive the token (owners pass string literals).
class journal_token
{
public:
    journal_token(journal* the_journal, const char* block_name, bool writing);
    ~journal_token();
    journal_token(const journal_token&) = delete;
    journal_token& operator=(const journal_token&) = delete;

private:
    bool _writing;
    const char* _block_name;
    journal* _journal;
};

} // namespace orvane
