#pragma once
// A cursor that reads and writes values of any bit width over a byte buffer,
// packed without gaps. Every datagram and every journal record passes through
// one.
//
// Bit order: stream bit i is bit (i mod 8) of byte (i div 8), bit 0 being the
// least significant bit of a byte. An n-bit value written at position p puts
// its bit k at stream bit p + k, so multi-byte values come out little-endian.
// A write changes only the bits it covers; the other bits of a partly written
// byte keep their values.
//
// Running out of room: a read or write of b bits with r < b bits left moves
// the r bits that fit, then asks more() for room; when none is added it sets
// the sticky error flag and returns the count moved so far. An overflowing
// write leaves the bits that fitted in the buffer; an overflowing read leaves
// the missing bits of an integer at 0 and the missing bytes of a byte read
// unchanged. The flag is cleared only by pointing the stream at a buffer again
// or by restoring a checkpoint taken before the failure.
//
// A stream is used by one thread at a time. It never owns its buffer.

#include <cstdint>

namespace orvane
{

class codec_connection;

class bit_stream
{
public:
    // Everything a writer needs to take back a record that did not fit: the
    // position and the error flag as they were before the record started.
    struct checkpoint
    {
        uint32_t bit_position;
        bool error;
    };

    // Position 0, size 8 × byte_size bits, no error, no connection.
    bit_stream(uint8_t* bytes, uint32_t byte_size);
    virtual ~bit_stream() = default;

    bit_stream(const bit_stream&) = delete;
    bit_stream& operator=(const bit_stream&) = delete;

    // True when the position has reached (or been set past) the stream size.
    virtual bool is_full() const;
    // The position in whole bytes, rounded up.
    virtual uint32_t get_next_byte_position() const;
    // The position in whole bytes, rounded down.
    virtual uint32_t get_byte_position() const;
    virtual void set_byte_position(uint32_t byte_position);
    // The stream size in whole bytes, rounded up.
    virtual uint32_t get_stream_byte_size() const;
    // Asked when a read or write needs more room than is left; returns whether
    // room was added. A plain stream adds none.
    virtual bool more(uint32_t bits_needed);

    // Points the stream at other bytes and clears the error flag.
    void set_buffer(uint8_t* bytes, uint32_t bit_position, uint32_t bit_size);
    uint8_t* get_buffer() const { return _buffer; }

    uint32_t get_bit_position() const { return _bit_position; }
    // Kept as 32 bits. Moving the position does not touch the error flag: to
    // take back a record, restore a checkpoint instead.
    void set_bit_position(uint64_t bit_position) { _bit_position = uint32_t(bit_position); }
    uint32_t get_stream_bit_size() const { return _bit_size; }
    void set_stream_bit_size(uint32_t bit_size) { _bit_size = bit_size; }
    void set_stream_byte_size(uint32_t byte_size);
    // Bits between the position and the stream size; 0 when past the size.
    uint32_t get_bit_space_available() const;

    // Rounds the position up to a multiple of 8 without writing.
    void advance_to_next_byte();
    // Writes zero bits up to the next multiple of 8; nothing when already there.
    void zero_to_byte_boundary();

    checkpoint save_checkpoint() const { return {_bit_position, _error}; }
    // Puts back the position and the error flag together.
    void restore_checkpoint(const checkpoint& saved);

    // Not owned; set by the connection layer while it reads or writes a
    // packet. The value codecs reach the connection's string table, point
    // compression and replicated objects through it.
    void set_connection(codec_connection* connection) { _connection = connection; }
    codec_connection* get_connection() const { return _connection; }

    void raise_error() { _error = true; }
    bool was_error_detected() const { return _error; }

    // The low bit_count bits of value, bit 0 first; bit_count is 0..32.
    // Returns the bits written.
    uint32_t write_integer(uint32_t value, uint32_t bit_count);
    // bit_count bits (0..32) into a value whose other bits, and any bits the
    // stream did not have, are 0.
    uint32_t read_integer(uint32_t bit_count);

    // One bit, 1 for true. Returns the value written.
    bool write_bool(bool value);
    // False when no bit was left.
    bool read_bool();

    // Whole bytes at the current bit position, each laid down from its bit 0.
    // Both return the whole bytes moved, fewer than count when room ran out.
    uint32_t write_bytes(const void* data, uint32_t count);
    uint32_t read_bytes(void* data, uint32_t count);

    // value − range_start in get_next_binary_log(range_end − range_start + 1)
    // bits: none when the range holds one value. The caller guarantees
    // range_start <= value <= range_end. Returns the bits written.
    uint32_t write_ranged_uint32(uint32_t value, uint32_t range_start, uint32_t range_end);
    // range_start plus the bits read, WITHOUT checking the upper bound: when
    // the range's count is not a power of two the bits can carry values above
    // range_end, so a caller that indexes with the result checks it first.
    uint32_t read_ranged_uint32(uint32_t range_start, uint32_t range_end);

    // The text's length (characters before the first NUL, cut at max_length)
    // as a ranged value 0..max_length, then that many bytes, no terminator. A
    // null text is written as the empty text. Returns the text bytes written.
    uint32_t write_c_str(const char* text, uint32_t max_length);
    // Reads a text written as above into buffer, which holds max_length + 1
    // bytes, and terminates it after the bytes read. A length above max_length
    // raises the error flag, reads no text and stores the empty text. Returns
    // the text bytes read.
    uint32_t read_c_str(char* buffer, uint32_t max_length);

    // value × (2^bit_count − 1) in single precision, truncated toward zero, in
    // bit_count bits (1..32). Values below 0 write 0 and values above 1 write
    // the largest field value, so an out-of-range value never wraps.
    uint32_t write_unit_float(float value, uint32_t bit_count);
    // v ÷ (2^bit_count − 1) in single precision: 0..1.
    float read_unit_float(uint32_t bit_count);
    // (value + 1) × 0.5 × (2^bit_count − 1), the sum in single and the rest in
    // double precision, truncated toward zero; values outside −1..1 are held
    // at the nearest end.
    uint32_t write_signed_unit_float(float value, uint32_t bit_count);
    // v ÷ (2^bit_count − 1) × 2 − 1: −1..1.
    float read_signed_unit_float(uint32_t bit_count);

private:
    // Move bit_count bits between the stream and the bits of an outside
    // buffer starting at its bit 0, following the overflow rule above. Both
    // return the bits moved.
    uint32_t write_bits(const uint8_t* source, uint32_t bit_count);
    uint32_t read_bits(uint8_t* destination, uint32_t bit_count);
    // Makes room for a transfer that still needs bits_needed; false (and the
    // error flag) when the stream is out of room and more() adds none.
    bool find_room(uint32_t bits_needed);

    uint8_t* _buffer;
    uint32_t _bit_position;
    uint32_t _bit_size;
    bool _error;
    codec_connection* _connection;
};

// Copies bit_count bits from source at bit source_bit to destination at bit
// destination_bit, in the stream's bit order. Destination bits before the
// first and after the last copied bit keep their values. The ranges must not
// overlap.
void copy_bits(uint8_t* destination, uint32_t destination_bit, const uint8_t* source,
               uint32_t source_bit, uint32_t bit_count);

} // namespace orvane
