// Functors: argument storage, the wire form of the arguments, and the call
// through the member pointer.

#include "core/functor.h"

#include "core/array.h"
#include "core/base_type_io.h"
#include "core/byte_buffer.h"
#include "core/functor_callable.h"
#include "core/ranged_values.h"
#include "core/string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <sstream>
#include <string>

namespace
{
using namespace orvane;

// A test-only argument type whose codec counts its reads, to see which codecs
// ran. Four bits on the wire.
struct probe
{
    uint32_t value = 0;
    // Each test resets this to zero before it counts; inline static, so no separate definition is
    // needed.
    static inline int reads = 0;
};

// Puts value into four bits and always reports success, so a failure can show only on the reading
// side.
bool write(bit_stream& stream, const probe& value)
{
    stream.write_integer(value.value, 4);
    return true;
}

bool read(bit_stream& stream, probe& value)
{
    // Counted before the read, so a read that fails on a short stream still counts; the result
    // comes from the stream's error flag.
    probe::reads++;
    value.value = stream.read_integer(4);
    return !stream.was_error_detected();
}

// ---- Describing received arguments as text --------------------------------

void describe(std::ostream& out, int value) { out << value; }
// The u and f suffixes mark the type in the log, so an argument decoded as the wrong type shows up
// in the text; floats print in the stream's default form, so -8.0f appears as -8f.
void describe(std::ostream& out, unsigned value) { out << value << 'u'; }
void describe(std::ostream& out, float value) { out << value << 'f'; }
void describe(std::ostream& out, bool value) { out << (value ? "true" : "false"); }
void describe(std::ostream& out, const string& value) { out << '"' << value.c_str() << '"'; }
void describe(std::ostream& out, const probe& value) { out << "probe " << value.value; }

template <int range_min, int range_max> void describe(std::ostream& out, const int_ranged<range_min, range_max>& value)
{
    out << "r" << int(value);
}

// A null buffer prints as null; otherwise each byte prints as an unsigned decimal, so the buffer
// {0, 255, 7} gives bytes 0 255 7.
void describe(std::ostream& out, const ref_ptr<byte_buffer>& value)
{
    if(value.is_null())
    {
        out << "null";
        return;
    }
    out << "bytes";
    for(uint32_t i = 0; i < value->get_buffer_size(); i++)
        out << ' ' << unsigned(value->get_buffer()[i]);
}

// Elements are separated by single spaces and described with the overload for their own type, so
// arrays of text show quoted strings.
template <class T> void describe(std::ostream& out, const array<T>& value)
{
    out << '[';
    for(uint32_t i = 0; i < value.size(); i++)
    {
        if(i)
            out << ' ';
        describe(out, value[i]);
    }
    out << ']';
}

// A receiver with one method per signature family the program carries. Each
// method notes its name and the values it received. Like the journal, its
// _call runs the call on itself at once.
class recorder : public functor_callable
{
public:
    // Registration order sets the numbers 0 to 19 here, but the tests look numbers up by method
    // hash instead of relying on this order.
    recorder()
    {
        register_callable(&recorder::none);
        register_callable(&recorder::one_int);
        register_callable(&recorder::one_unsigned);
        register_callable(&recorder::one_bool);
        register_callable(&recorder::flag_and_text);
        register_callable(&recorder::two_unsigned);
        register_callable(&recorder::waypoint);
        register_callable(&recorder::place);
        register_callable(&recorder::voice);
        register_callable(&recorder::loadout);
        register_callable(&recorder::barriers);
        register_callable(&recorder::command_line);
        register_callable(&recorder::mouse);
        register_callable(&recorder::gamepad);
        register_callable(&recorder::query);
        register_callable(&recorder::accept);
        register_callable(&recorder::motd);
        register_callable(&recorder::by_value_text);
        register_callable(&recorder::by_value_bytes);
        register_callable(&recorder::probed);
    }

    void none() { note("none"); }
    void one_int(int a) { note("one_int", a); }
    void one_unsigned(unsigned a) { note("one_unsigned", a); }
    void one_bool(bool a) { note("one_bool", a); }
    void flag_and_text(bool a, string b) { note("flag_and_text", a, b); }
    void two_unsigned(unsigned a, unsigned b) { note("two_unsigned", a, b); }
    void waypoint(float x, float y, string text, unsigned id) { note("waypoint", x, y, text, id); }
    void place(int_ranged<1, 64> rank, bool tied) { note("place", rank, tied); }
    void voice(bool echo, ref_ptr<byte_buffer> data) { note("voice", echo, data); }
    void loadout(array<unsigned> items) { note("loadout", items); }
    void barriers(array<float> points, float width) { note("barriers", points, width); }
    void command_line(array<string> arguments) { note("command_line", arguments); }
    void mouse(int x, int y, float dx, float dy) { note("mouse", x, y, dx, dy); }
    void gamepad(unsigned id, string name, string mapping, unsigned a, unsigned b, unsigned x, unsigned y)
    {
        note("gamepad", id, name, mapping, a, b, x, y);
    }
    void query(unsigned a, unsigned b, unsigned c, unsigned d, unsigned e, unsigned f, unsigned g, string& type,
               string& mission)
    {
        note("query", a, b, c, d, e, f, g, type, mission);
    }

    // Reference parameters bind to the functor's own members, so what these
    // methods store there stays in the functor.
    void accept(unsigned id, ref_ptr<byte_buffer>& data)
    {
        note("accept", id, data);
        // Replaces the functor's stored buffer with a two letter text, which the next dispatch
        // prints as bytes 111 107 0, the two letters and a trailing zero.
        data = new(__FILE__, __LINE__) byte_buffer("ok");
    }
    void motd(string& text)
    {
        note("motd", text);
        // Writes into the functor's stored string, so a later dispatch of the same functor
        // receives changed.
        text.set("changed");
    }
    // By-value class parameters are copies: the functor keeps its own value.
    void by_value_text(string text)
    {
        note("by_value_text", text);
        // Only the local copy changes; the functor still passes welcome on the next dispatch.
        text.set("changed");
    }
    void by_value_bytes(unsigned id, ref_ptr<byte_buffer> data)
    {
        note("by_value_bytes", id, data);
        // Rebinds only the local ref_ptr; the functor's stored buffer is untouched.
        data = new(__FILE__, __LINE__) byte_buffer("ok");
    }

    void probed(unsigned a, probe b, probe c) { note("probed", a, b, c); }

    // Runs the call at once on this recorder and keeps no reference, so the functor's life ends
    // with the caller's references.
    void _call(ref_ptr<functor>& the_functor) override { the_functor->dispatch(this); }

    // Lets receive reach the creator for a method number.
    const callable_record& record(uint32_t number) const { return _methods[number]; }

    std::string log;

private:
    // Builds name(value, value) and appends it to log with no separator between calls; separator
    // is empty before the first value and a comma after, so two_unsigned(7u, 0u) comes out
    // exactly; with no values the fold expands to nothing, hence maybe_unused.
    template <class... V> void note(const char* name, const V&... values)
    {
        std::ostringstream out;
        out << name << '(';
        [[maybe_unused]] const char* separator = "";
        ((out << separator, describe(out, values), separator = ", "), ...);
        out << ')';
        log += out.str();
    }
};

// Copies the listed bytes, in order, into a new byte_buffer.
ref_ptr<byte_buffer> make_bytes(std::initializer_list<uint8_t> bytes)
{
    return new(__FILE__, __LINE__) byte_buffer(bytes.begin(), uint32_t(bytes.size()));
}

template <class T> array<T> make_array(std::initializer_list<T> values)
{
    array<T> result;
    for(const T& value : values)
        result.push_back(value);
    return result;
}

// The written bits of one functor.
struct written
{
    // The 512 bytes cap a functor at 4096 bits; they start zeroed so that two writes of the same
    // functor, compared byte for byte over the whole array, can differ only in the bits written.
    uint8_t bytes[512] = {};
    uint32_t bit_count = 0;
    bool result = false;
};

written write_out(const functor& the_functor)
{
    written out;
    bit_stream stream(out.bytes, sizeof(out.bytes));
    out.result = the_functor._write(stream);
    // The stream started at bit 0, so its position is the number of bits written.
    out.bit_count = stream.get_bit_position();
    return out;
}

// What a receiving connection or a journal playback does: make the empty
// functor for a method number, read its arguments, and run it only when the
// read succeeded.
bool receive(recorder& target, uint32_t number, uint8_t* bytes, uint32_t bit_count)
{
    // The byte count rounds up, 35 bits giving 5 bytes; set_stream_bit_size then limits reading to
    // the exact bit count, so the leftover bits of the last byte cannot satisfy a read.
    bit_stream stream(bytes, (bit_count + 7) / 8);
    stream.set_stream_bit_size(bit_count);
    // The creator of that record builds a functor for the method with its arguments not yet read.
    ref_ptr<functor> received = target.record(number).creator->create();
    // A failed read returns before dispatch, so partly read arguments never reach the target;
    // received is released on return either way.
    if(!received->_read(stream))
        return false;
    EXPECT_EQ(stream.get_bit_position(), bit_count) << "the reader takes exactly the bits the writer wrote";
    received->dispatch(&target);
    return true;
}

TEST(Functor, ArgumentsSurviveWriteCreateReadDispatch)
{
    const string text("hello world");
    const struct
    {
        ref_ptr<functor> call;
        const char* expected;
    } cases[] = {
        {functor_callable::call_prepare(&recorder::none), "none()"},
        {functor_callable::call_prepare(&recorder::one_int, -123456), "one_int(-123456)"},
        {functor_callable::call_prepare(&recorder::one_unsigned, 0xFFFFFFFFu), "one_unsigned(4294967295u)"},
        {functor_callable::call_prepare(&recorder::one_bool, true), "one_bool(true)"},
        {functor_callable::call_prepare(&recorder::flag_and_text, false, string("")), "flag_and_text(false, \"\")"},
        {functor_callable::call_prepare(&recorder::two_unsigned, 7u, 0u), "two_unsigned(7u, 0u)"},
        {functor_callable::call_prepare(&recorder::waypoint, 1.5f, -2.25f, text, 9u),
         "waypoint(1.5f, -2.25f, \"hello world\", 9u)"},
        {functor_callable::call_prepare(&recorder::place, int_ranged<1, 64>(64), true), "place(r64, true)"},
        {functor_callable::call_prepare(&recorder::voice, true, make_bytes({0, 255, 7})),
         "voice(true, bytes 0 255 7)"},
        {functor_callable::call_prepare(&recorder::loadout, make_array<unsigned>({3, 1, 4})),
         "loadout([3u 1u 4u])"},
        {functor_callable::call_prepare(&recorder::barriers, make_array<float>({0.5f, -8.0f}), 12.0f),
         "barriers([0.5f -8f], 12f)"},
        {functor_callable::call_prepare(&recorder::command_line, make_array<string>({"orvane", "-jsave", "a b"})),
         "command_line([\"orvane\" \"-jsave\" \"a b\"])"},
        {functor_callable::call_prepare(&recorder::mouse, -5, 800, 0.25f, -1.0f), "mouse(-5, 800, 0.25f, -1f)"},
        {functor_callable::call_prepare(&recorder::gamepad, 2u, string("pad"), string("a:b0"), 1u, 2u, 3u, 4u),
         "gamepad(2u, \"pad\", \"a:b0\", 1u, 2u, 3u, 4u)"},
        {functor_callable::call_prepare(&recorder::query, 1u, 2u, 3u, 4u, 5u, 6u, 7u, string("ctf"), string("")),
         "query(1u, 2u, 3u, 4u, 5u, 6u, 7u, \"ctf\", \"\")"},
        {functor_callable::call_prepare(&recorder::accept, 77u, make_bytes({9})), "accept(77u, bytes 9)"},
    };

    // A fresh recorder per case keeps log to the one call under test; the first write's bits are
    // the ones received.
    for(const auto& row : cases)
    {
        SCOPED_TRACE(row.expected);
        recorder target;
        const written first = write_out(*row.call);
        const written second = write_out(*row.call);
        EXPECT_TRUE(first.result);
        ASSERT_EQ(first.bit_count, second.bit_count) << "writing leaves the functor unchanged";
        EXPECT_EQ(0, std::memcmp(first.bytes, second.bytes, sizeof(first.bytes)));

        // The prepared functor carries the method's hash, not its number, so the number comes from
        // the recorder's registry.
        const callable_record* method = target.find_callable(row.call->_functor_hash);
        ASSERT_NE(method, nullptr);
        // receive takes writable bytes, so it gets a copy and first stays as written.
        written bits = first;
        ASSERT_TRUE(receive(target, method->index, bits.bytes, bits.bit_count));
        EXPECT_EQ(target.log, row.expected);
    }
}

TEST(Functor, MethodWithoutParametersTakesNoBits)
{
    ref_ptr<functor> call = functor_callable::call_prepare(&recorder::none);
    EXPECT_EQ(write_out(*call).bit_count, 0u);
}

TEST(Functor, ShortStreamFailsTheReadAndStopsAtTheFailingArgument)
{
    recorder target;
    // One unsigned and two probes: 32 + 4 + 4 = 40 bits.
    ref_ptr<functor> call = functor_callable::call_prepare(&recorder::probed, 5u, probe{3}, probe{9});
    written full = write_out(*call);
    ASSERT_EQ(full.bit_count, 40u);
    const uint32_t number = target.find_callable(call->_functor_hash)->index;

    const struct
    {
        uint32_t bit_count;
        int probe_reads;
    } cases[] = {{0, 0}, {31, 0}, {32, 1}, {35, 1}, {36, 2}, {39, 2}};
    for(const auto& row : cases)
    {
        SCOPED_TRACE(row.bit_count);
        probe::reads = 0;
        EXPECT_FALSE(receive(target, number, full.bytes, row.bit_count));
        EXPECT_EQ(probe::reads, row.probe_reads) << "no codec runs after the first that failed";
    }
    EXPECT_EQ(target.log, "") << "nothing from a short stream is dispatched";

    probe::reads = 0;
    // With the full 40 bits the read succeeds and dispatch adds the one entry.
    EXPECT_TRUE(receive(target, number, full.bytes, full.bit_count));
    EXPECT_EQ(target.log, "probed(5u, probe 3, probe 9)");
}

TEST(Functor, ShortStreamAtEveryBitLeavesAFunctorThatDestroysCleanly)
{
    // The text and flag codecs report success on a short stream and leave the
    // shortage to the stream's error flag; a text last in the list shows it.
    const ref_ptr<functor> calls[] = {
        functor_callable::call_prepare(&recorder::waypoint, 1.0f, 2.0f, string("abc"), 4u),
        functor_callable::call_prepare(&recorder::flag_and_text, true, string("abc")),
        functor_callable::call_prepare(&recorder::voice, true, make_bytes({1, 2, 3})),
    };
    for(const ref_ptr<functor>& call : calls)
    {
        recorder target;
        written full = write_out(*call);
        const uint32_t number = target.find_callable(call->_functor_hash)->index;
        // Every length short of the full write, down to zero, must make receive return false and
        // leave the functor to be released undispatched.
        for(uint32_t bits = 0; bits < full.bit_count; bits++)
            EXPECT_FALSE(receive(target, number, full.bytes, bits)) << bits << " bits";
        EXPECT_EQ(target.log, "");
    }
}

TEST(Functor, ScalarArgumentsStartAtZero)
{
    using method_type = void (recorder::*)(int, int, float, float);
    using functor_type = functor_decl<method_type>;
    // Storage full of garbage, so a member the constructor leaves alone shows.
    alignas(functor_type) unsigned char storage[sizeof(functor_type)];
    // The 0xA5 fill makes any argument the constructor leaves unset write nonzero bits.
    std::memset(storage, 0xA5, sizeof(storage));
    functor_type* fresh = new(storage) functor_type(&recorder::mouse);

    const written out = write_out(*fresh);
    // Two ints and two floats at 32 bits each give 128 bits, which the check reads as 16 bytes
    // that must all be zero.
    ASSERT_EQ(out.bit_count, 128u);
    for(uint32_t i = 0; i < 16; i++)
        EXPECT_EQ(out.bytes[i], 0) << "byte " << i;
    // Placement new needs the destructor run by hand; the storage itself is on the stack.
    fresh->~functor_type();
}

TEST(Functor, VirtualMethodThroughTheBasePointerRunsTheOverride)
{
    struct entry_points : functor_callable
    {
        entry_points() { register_callable(&entry_points::key); }
        // Virtual, so dispatching through the base class's member pointer calls the override, as
        // member pointers to virtual functions do in C++.
        virtual void key(unsigned code, bool down, unsigned modifiers) { log += "base "; }
        void _call(ref_ptr<functor>& the_functor) override { the_functor->dispatch(this); }
        std::string log;
    };
    struct application : entry_points
    {
        void key(unsigned code, bool down, unsigned modifiers) override
        {
            log += "override " + std::to_string(code) + (down ? " down " : " up ");
        }
    };

    application target;
    // call goes through _call, which dispatches at once, giving the first log entry.
    target.call(&entry_points::key, 65u, true, 0u);

    ref_ptr<functor> sent = functor_callable::call_prepare(&entry_points::key, 66u, false, 0u);
    written bits = write_out(*sent);
    // No bit size is set here; the read takes only the bits the writer wrote and leaves the rest
    // of the zeroed buffer unread.
    bit_stream stream(bits.bytes, sizeof(bits.bytes));
    // The creator comes from target's own registry, filled by the entry_points constructor with
    // the base class's method.
    ref_ptr<functor> received = target.find_callable(sent->_functor_hash)->creator->create();
    ASSERT_TRUE(received->_read(stream));
    received->dispatch(&target);

    EXPECT_EQ(target.log, "override 65 down override 66 up ");
}

TEST(Functor, ReferenceParametersChangeTheFunctorAndValueParametersDoNot)
{
    const struct
    {
        ref_ptr<functor> call;
        const char* after_two_dispatches;
    } cases[] = {
        {functor_callable::call_prepare(&recorder::motd, string("welcome")), "motd(\"welcome\")motd(\"changed\")"},
        {functor_callable::call_prepare(&recorder::by_value_text, string("welcome")),
         "by_value_text(\"welcome\")by_value_text(\"welcome\")"},
        {functor_callable::call_prepare(&recorder::accept, 1u, make_bytes({5})),
         "accept(1u, bytes 5)accept(1u, bytes 111 107 0)"},
        {functor_callable::call_prepare(&recorder::by_value_bytes, 1u, make_bytes({5})),
         "by_value_bytes(1u, bytes 5)by_value_bytes(1u, bytes 5)"},
    };
    for(const auto& row : cases)
    {
        recorder target;
        // Dispatching the same functor twice shows, in the second entry, what the first call left
        // in the stored arguments.
        row.call->dispatch(&target);
        row.call->dispatch(&target);
        EXPECT_EQ(target.log, row.after_two_dispatches);
    }
}

TEST(Functor, StoredArgumentsAreTheFunctorsOwnCopies)
{
    ref_ptr<byte_buffer> data = make_bytes({1, 2});
    safe_ptr<byte_buffer> watch(data.get_pointer());
    string text("first");

    ref_ptr<functor> call = functor_callable::call_prepare(&recorder::waypoint, 0.0f, 0.0f, text, 1u);
    ref_ptr<functor> voice = functor_callable::call_prepare(&recorder::voice, false, data);
    // Changing the caller's string after call_prepare does not reach the stored copy, which still
    // holds first.
    text.set("second");
    // Dropping the caller's reference leaves the functor's reference as the buffer's only owner.
    data = nullptr;
    EXPECT_TRUE(watch.is_valid()) << "the functor holds a reference of its own on the buffer";

    recorder target;
    call->dispatch(&target);
    voice->dispatch(&target);
    EXPECT_EQ(target.log, "waypoint(0f, 0f, \"first\", 1u)voice(false, bytes 1 2)");

    voice = nullptr;
    EXPECT_FALSE(watch.is_valid()) << "destroying the functor releases its buffer";
}

TEST(Functor, CreatorAndFunctorOfOneMethodCarryItsHash)
{
    // A creator built directly from the member pointer, without a registry, carries the same hash
    // a registry lookup would use.
    functor_creator_decl<void (recorder::*)(int, int, float, float)> creator(&recorder::mouse);
    ref_ptr<functor> made = creator.create();
    EXPECT_EQ(made->_functor_hash, creator._functor_hash);
    EXPECT_EQ(creator._functor_hash, hash_method(&recorder::mouse));
}

} // namespace
