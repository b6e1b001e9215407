/*
 * Records a run's entry-point calls and outside-world results into one bit-stream file and replays
 * them later. Recording: _call writes each entry before dispatching it, end_block adds each block,
 * and after every complete item flush_write_stream appends whole bytes and rewrites the 32-bit
 * header with the committed length, so a file cut short still holds every item before its header
 * count. Playback: start_playback loads the whole file and clamps its read limit to the header and
 * the file size. Each process_next_entry then reads and checks one entry and dispatches it, and
 * the blocks it opens read from the same stream. Every failed check goes through expect and
 * fail_playback, which keep the first failure and flag the stream so later reads return zeros.
 */
#include "core/journal.h"

#include "core/core_assert.h"
#include "core/log.h"
#include "core/memory_functions.h"
#include "core/ranged_values.h"
#include "core/thread_storage.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Failures, the recording warning and the end of a playback must reach the
// operator, so they go to a channel the application keeps on. The per-block
// trace stays on "journal", which is off unless asked for.
#define JOURNAL_STATUS_CHANNEL "vantel"

namespace orvane
{

namespace
{
// The header is the first 32 bits of the file, so the file's first entry starts at byte 4.
constexpr uint32_t header_bits = 32;
// The longest file whose length in bits a 32-bit header can still count
// (its last byte partly used).
constexpr uint64_t max_journal_bytes = (journal_max_bits + 7) / 8;
} // namespace

// _read_stream starts with no buffer and _write_stream over the empty write buffer, so both are
// usable only after start_playback or start_record.
journal::journal()
    : _file(nullptr), _read_stream(nullptr, 0),
      _write_stream(*this, _write_buffer, journal_write_buffer_size), _file_position(0),
      _read_limit(0), _read_buffer(nullptr), _committed_bits(0), _mode(journal_mode_off),
      _inside_entrypoint(false), _playback_state(journal_playback_idle), _failed_check(nullptr),
      _failed_bit_position(0), _entries_replayed(0), _write_buffer{}
{
}

journal::~journal()
{
    // Finishing the recording first writes the last header before the object's buffers go away.
    end_record();
    free_read_buffer();
    // Another journal set on this thread stays current.
    if(get_current() == this)
        thread_storage_ptr<journal>::set(nullptr);
}

journal* journal::get_current()
{
    return thread_storage_ptr<journal>::get();
}

journal* journal_in_entrypoint(journal_mode mode)
{
    journal* const the_journal = journal::get_current();
    // All three must hold: a journal on this thread, one dispatching an entry, and the mode asked
    // for.
    if(the_journal && the_journal->is_in_entrypoint() && the_journal->get_current_mode() == mode)
        return the_journal;
    return nullptr;
}

void journal::set_current_on_thread()
{
    thread_storage_ptr<journal>::set(this);
}

// ---------------------------------------------------------------- recording

bool journal::start_record(const char* path)
{
    // Owner-only from the first byte; an existing file keeps its inode, so
    // its permissions are tightened too.
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if(fd < 0)
    {
        ORVANE_LOG(JOURNAL_STATUS_CHANNEL, "cannot open journal file for recording: %s", strerror(errno));
        return false;
    }
    // fchmod tightens a file that already existed, which open's mode leaves alone; on any failure
    // the descriptor is closed and no stream owns it.
    FILE* file = fchmod(fd, 0600) == 0 ? fdopen(fd, "wb") : nullptr;
    if(!file)
    {
        ORVANE_LOG(JOURNAL_STATUS_CHANNEL, "cannot prepare journal file for recording: %s", strerror(errno));
        close(fd);
        return false;
    }
    // The older recording is finished only after the new file opened, so a failed open leaves it
    // running.
    end_record();
    ORVANE_LOG(JOURNAL_STATUS_CHANNEL, "recording journal; the file holds the command line, passwords "
                                       "included, and key seeds");
    _file = file;
    // Bytes 0 to 3 are left for the header, which is written only at the first flush or at close.
    _file_position = header_bits / 8;
    _committed_bits = header_bits;
    // Bit position 0 with the full buffer size in bits discards anything an earlier recording left
    // in the stream.
    _write_stream.set_buffer(_write_buffer, 0, journal_write_buffer_size * 8);
    _mode = journal_mode_record;
    _playback_state = journal_playback_idle;
    return true;
}

void journal::end_record()
{
    if(_file)
        close_file();
}

bool journal::write_at(uint64_t offset, const void* bytes, size_t count)
{
    if(!_file)
        return false;
    // Writes go to absolute offsets, so the header at offset 0 can be rewritten between appends.
    return fseeko(_file, off_t(offset), SEEK_SET) == 0 &&
           fwrite(bytes, 1, count, _file) == count;
}

bool journal::write_header(uint32_t bit_count)
{
    // Least significant byte first: 0x00012345 gives the bytes 45 23 01 00.
    const uint8_t header[4] = {uint8_t(bit_count), uint8_t(bit_count >> 8),
                               uint8_t(bit_count >> 16), uint8_t(bit_count >> 24)};
    return write_at(0, header, sizeof header);
}

bool journal::append_whole_bytes()
{
    const uint32_t bit_position = _write_stream.get_bit_position();
    // For example, bit position 21 gives 2 whole bytes; byte 2 keeps the 5 pending bits.
    const uint32_t whole_bytes = bit_position / 8;
    if(whole_bytes == 0)
        return true;
    // The file's limit is checked before writing, so it never grows past what the header can
    // count.
    if(uint64_t(_file_position) + whole_bytes > max_journal_bytes)
    {
        abandon_record("the journal reached the longest length its header can count");
        return false;
    }
    if(!write_at(_file_position, _write_buffer, whole_bytes))
    {
        abandon_record("writing the journal file failed");
        return false;
    }
    // The partial byte moves to the front, where the next item continues it.
    _write_buffer[0] = _write_buffer[whole_bytes % journal_write_buffer_size];
    // The stream carries on after the moved bits, overwriting the rest of the buffer.
    _write_stream.set_bit_position(bit_position % 8);
    _file_position += whole_bytes;
    return true;
}

void journal::flush_write_stream()
{
    // Every complete item is committed, even one that leaves fewer than 8
    // bits in the buffer (an item that filled the buffer on its way).
    if(!_file)
        return;
    // This is the exact length once the current item is complete, header included.
    const uint64_t total_bits = uint64_t(_file_position) * 8 + _write_stream.get_bit_position();
    if(total_bits > journal_max_bits)
    {
        abandon_record("the journal reached the longest length its header can count");
        return;
    }
    if(!append_whole_bytes())
        return;
    // Only now is the item counted; bytes appended by more() during the item stay uncounted until
    // here.
    _committed_bits = total_bits;
    if(!write_header(uint32_t(total_bits)) || fflush(_file) != 0)
        abandon_record("writing the journal file failed");
}

bool journal::write_stream::more(uint32_t)
{
    // Once the file is closed, more() refuses, so the item's writes overflow and the stream flags
    // an error.
    return _owner._file && _owner.append_whole_bytes();
}

void journal::abandon_record(const char* reason)
{
    if(!_file)
        return;
    // The logged bit is the last committed length, which is what the file keeps.
    ORVANE_LOG(JOURNAL_STATUS_CHANNEL, "recording stopped at bit %llu: %s",
               (unsigned long long)_committed_bits, reason);
    close_file();
}

void journal::close_file()
{
    // The byte holding the end of the last complete item goes out with the
    // bits after that end zeroed, unless it already reached the file.
    bool written = true;
    // After a flush this covers 1 to 7 pending bits; after an abandon the file may already hold
    // bytes past the commit, and then nothing is added.
    if(uint64_t(_file_position) * 8 < _committed_bits)
    {
        // For example, _committed_bits 45 with _file_position 5 keeps the low 5 bits (mask 0x1F)
        // of byte 5.
        _write_buffer[0] &= uint8_t((1u << (_committed_bits % 8)) - 1);
        written = write_at(_file_position, _write_buffer, 1);
    }
    // The header is written even when the byte write failed, and the failure is reported only once
    // both were tried.
    written = write_header(uint32_t(_committed_bits)) && written;
    if(fclose(_file) != 0 || !written)
        ORVANE_LOG(JOURNAL_STATUS_CHANNEL, "finishing the journal file failed: %s", strerror(errno));
    // From here begin_block, end_block and _call still write to the stream, but more() refuses and
    // no flush touches a file.
    _file = nullptr;
    _mode = journal_mode_off;
    // Whatever the stream still holds belongs to no file.
    _write_stream.set_buffer(_write_buffer, 0, journal_write_buffer_size * 8);
}

// ------------------------------------------------------------------ blocks

void journal::begin_block(const char* block_name, bool writing)
{
    if(writing)
    {
        ORVANE_LOG("journal", "write block %s", block_name);
        // The length field is 6 bits wide, so up to 63 would fit, but readers accept at most
        // block_name_max_len.
        core_assert(strlen(block_name) <= block_name_max_len);
        const uint32_t length = uint32_t(strlen(block_name));
        _write_stream.write_integer(journal_entry_block_start_token, 8);
        _write_stream.write_integer(length, 6);
        _write_stream.write_bytes(block_name, length);
        return;
    }
    ORVANE_LOG("journal", "read block %s", block_name);
    if(_playback_state != journal_playback_running)
    {
        // Nothing more is read after a failure: the owner's reads see zeros.
        _read_stream.raise_error();
        return;
    }
    const uint32_t start = _read_stream.get_bit_position();
    const uint32_t block_tok = _read_stream.read_integer(8);
    // The name is read only when the token matched; a failed expect has already ended the
    // playback.
    if(expect(block_tok == journal_entry_block_start_token,
              "block_tok == journal_entry_block_start_token", start))
        read_block_name(block_name);
}

bool journal::read_block_name(const char* block_name)
{
    const uint32_t start = _read_stream.get_bit_position();
    const uint32_t name_length = _read_stream.read_integer(6);
    // Checked before reading, so the name never overflows buffer below.
    if(!expect(name_length <= block_name_max_len, "name_length <= block_name_max_len", start))
        return false;
    // Zero-filled: a short read leaves zeros, not leftover stack bytes.
    char buffer[block_name_max_len + 1] = {};
    _read_stream.read_bytes(buffer, name_length);
    // Byte for byte, length included: a stored name with a zero byte inside
    // must not pass as its prefix.
    const bool same = name_length == strlen(block_name) && memcmp(block_name, buffer, name_length) == 0;
    return expect(same, "strcmp(block_name, buffer) == 0", start);
}

void journal::end_block(const char* block_name, bool writing)
{
    if(writing)
    {
        _write_stream.write_integer(journal_entry_block_end_token, 8);
        // A payload the stream could not hold ends the recording instead of committing a damaged
        // block.
        if(_write_stream.was_error_detected())
            abandon_record("a block could not be recorded whole");
        else
            flush_write_stream();
        return;
    }
    if(_playback_state != journal_playback_running)
    {
        _read_stream.raise_error();
        return;
    }
    const uint32_t start = _read_stream.get_bit_position();
    // With condition true, this fails only when the owner's payload reads flagged the stream,
    // checked before the end token is read.
    if(!expect(true, "block payload read whole", start))
        return;
    const uint32_t block_tok = _read_stream.read_integer(8);
    if(expect(block_tok == journal_entry_block_end_token,
              "block_tok == journal_entry_block_end_token", start))
        check_read_position();
}

journal_token::journal_token(journal* the_journal, const char* block_name, bool writing)
    : _writing(writing), _block_name(block_name), _journal(the_journal)
{
    // Name and direction are kept so that the destructor closes the same block.
    _journal->begin_block(_block_name, _writing);
}

journal_token::~journal_token()
{
    _journal->end_block(_block_name, _writing);
}

// ------------------------------------------------------------ entry points

uint32_t journal::method_number_bits() const
{
    const uint32_t count = _methods.size();
    // No registered methods gives 0 bits, and read_entry then reads method 0 and fails the check
    // against a size of 0.
    return count ? get_next_binary_log(count) : 0;
}

void journal::dispatch_entry(functor& the_functor)
{
    // If the method calls exit(), the flag stays true, and leave_entrypoint_at_exit uses that to
    // see the teardown came from inside an entry.
    _inside_entrypoint = true;
    the_functor.dispatch(this);
    _inside_entrypoint = false;
}

void journal::_call(ref_ptr<functor>& the_functor)
{
    // In playback only process_next_entry dispatches entries; live calls are dropped and their
    // methods never run.
    if(_mode == journal_mode_playback)
        return;
    core_assert(_inside_entrypoint == false);
    const callable_record* method = find_callable(the_functor->_functor_hash);
    core_assert(method != 0);
    if(_mode == journal_mode_record)
    {
        _write_stream.write_integer(journal_entry_begin_token, 16);
        // The method index, not its hash, is what the file stores, so playback needs the same
        // methods registered in the same order.
        _write_stream.write_integer(method->index, method_number_bits());
        const bool arguments_written = the_functor->_write(_write_stream);
        _write_stream.write_integer(journal_entry_end_token, 16);
        // Even a failed argument write still dispatches the entry below, so the run goes on
        // unrecorded.
        if(arguments_written)
            flush_write_stream();
        else
            abandon_record("an entry's arguments could not be recorded as they are");
    }
    dispatch_entry(*the_functor);
}

void journal::leave_entrypoint_at_exit()
{
    if(!_inside_entrypoint)
        return;
    _inside_entrypoint = false;
    if(_mode == journal_mode_playback)
        ORVANE_LOG(JOURNAL_STATUS_CHANNEL, "the program is exiting inside entry %u: the playback ends there",
                   _entries_replayed);
    else if(_mode == journal_mode_record)
        ORVANE_LOG(JOURNAL_STATUS_CHANNEL, "the program is exiting inside an entry: the recording ends there");
    // end_record commits nothing more; the pending entry's items stay beyond the header count.
    end_record();
}

// ---------------------------------------------------------------- playback

void journal::free_read_buffer()
{
    mem_free_r(_read_buffer);
    _read_buffer = nullptr;
    _read_stream.set_buffer(nullptr, 0, 0);
}

bool journal::start_playback(const char* path)
{
    FILE* file = fopen(path, "rb");
    if(!file)
    {
        ORVANE_LOG(JOURNAL_STATUS_CHANNEL, "cannot open journal file for playback: %s", strerror(errno));
        return false;
    }
    struct stat info;
    if(fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode) ||
       uint64_t(info.st_size) > max_journal_bytes)
    {
        ORVANE_LOG(JOURNAL_STATUS_CHANNEL, "refusing journal file: not a regular file of at most %llu bytes",
                   (unsigned long long)max_journal_bytes);
        fclose(file);
        return false;
    }
    const uint64_t length = uint64_t(info.st_size);
    // At least one byte is requested, so an empty file still gets a buffer to point the stream at.
    uint8_t* buffer = static_cast<uint8_t*>(mem_alloc_r(length ? length : 1, __FILE__, __LINE__));
    const bool read_whole = fread(buffer, 1, length, file) == length;
    fclose(file);
    if(!read_whole)
    {
        ORVANE_LOG(JOURNAL_STATUS_CHANNEL, "reading the journal file failed");
        mem_free_r(buffer);
        return false;
    }
    // Only after the file was read whole is an open recording or an earlier playback given up,
    // keeping a failed start from changing anything.
    end_record();
    free_read_buffer();
    _read_buffer = buffer;
    // max_journal_bytes times 8 would be 2^32, one bit more than a uint32_t holds, hence the
    // clamp.
    const uint64_t file_bits = length * 8 < journal_max_bits ? length * 8 : journal_max_bits;
    _read_stream.set_buffer(_read_buffer, 0, uint32_t(file_bits));
    const uint32_t header = _read_stream.read_integer(header_bits);
    // The limit is the smaller of header and file: a 10-byte file whose header says 100 stops at
    // bit 80, and one whose header says 45 stops at bit 45.
    _read_limit = header < file_bits ? header : uint32_t(file_bits);
    // Shrinking the stream to the limit makes any read past it flag an error.
    _read_stream.set_stream_bit_size(_read_limit);
    _mode = journal_mode_playback;
    _playback_state = journal_playback_running;
    _failed_check = nullptr;
    _failed_bit_position = 0;
    _entries_replayed = 0;
    // A file shorter than its header, or a header that does not even count
    // itself, holds no journal.
    if(_read_stream.was_error_detected())
        fail_playback("file holds its 32-bit header", 0);
    else if(header < header_bits)
        fail_playback("header >= 32", 0);
    // True even when the header check failed: playback has begun, already in the failed state.
    return true;
}

journal_playback_state journal::process_next_entry()
{
    if(_mode != journal_mode_playback)
        return journal_playback_idle;
    if(_playback_state != journal_playback_running)
        return _playback_state;
    // The end counts only when the previous entry stopped exactly on the limit; anything after it
    // must parse as a full entry.
    if(_read_stream.get_bit_position() == _read_limit)
    {
        ORVANE_LOG(JOURNAL_STATUS_CHANNEL, "end of journal at bit %u after %u entries", _read_limit,
                   _entries_replayed);
        _playback_state = journal_playback_finished;
        return _playback_state;
    }
    ref_ptr<functor> the_functor = read_entry();
    // A null entry means fail_playback has already moved the state to failed.
    if(!the_functor)
        return _playback_state;
    _entries_replayed++;
    dispatch_entry(*the_functor);
    return _playback_state;
}

ref_ptr<functor> journal::read_entry()
{
    const uint32_t start = _read_stream.get_bit_position();
    uint32_t token = _read_stream.read_integer(16);
    if(!expect(token == journal_entry_begin_token, "token == journal_entry_begin_token", start))
        return nullptr;
    const uint32_t method_start = _read_stream.get_bit_position();
    const uint32_t method = _read_stream.read_integer(method_number_bits());
    if(!expect(method < _methods.size(), "method < method_count", method_start))
        return nullptr;
    // A fresh functor of the recorded method receives the arguments; nothing runs until all checks
    // below pass.
    ref_ptr<functor> the_functor = _methods[method].creator->create();
    const uint32_t arguments_start = _read_stream.get_bit_position();
    // The start of the arguments is reported, not where reading stopped.
    if(!expect(the_functor->_read(_read_stream), "arguments read whole", arguments_start))
        return nullptr;
    const uint32_t end_start = _read_stream.get_bit_position();
    token = _read_stream.read_integer(16);
    if(!expect(token == journal_entry_end_token, "token == journal_entry_end_token", end_start) ||
       !check_read_position())
        return nullptr;
    return the_functor;
}

bool journal::check_read_position()
{
    // The stream's size is the limit, so a read can never pass it unnoticed:
    // an item that ends exactly at the limit is complete.
    return expect(true, "read within the recorded length", _read_stream.get_bit_position());
}

bool journal::expect(bool condition, const char* check_text, uint32_t bit_position)
{
    // A read that ran short leaves the position at the limit; a codec that
    // refused a value raises the same flag short of it.
    const bool flagged = _read_stream.was_error_detected();
    // A flag with the position at or past the limit means the data ran out, which takes precedence
    // over the item's own check.
    if(flagged && _read_stream.get_bit_position() >= _read_limit)
    {
        fail_playback("read within the recorded length", bit_position);
        return false;
    }
    if(flagged || !condition)
    {
        fail_playback(check_text, bit_position);
        return false;
    }
    return true;
}

void journal::fail_playback(const char* check_text, uint32_t bit_position)
{
    // Only the first failure is kept; later checks in the same entry do not overwrite its text or
    // position.
    if(_playback_state == journal_playback_failed)
        return;
    ORVANE_LOG(JOURNAL_STATUS_CHANNEL, "journal playback failed at bit %u after %u entries: %s", bit_position,
               _entries_replayed, check_text);
    _playback_state = journal_playback_failed;
    _failed_check = check_text;
    _failed_bit_position = bit_position;
    // Block owners still reading in the entry that failed get zeros.
    _read_stream.raise_error();
}

} // namespace orvane
