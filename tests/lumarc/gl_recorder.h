#pragma once
// gl_recorder: a GL table (lumarc/gl_api.h) that records calls instead of
// drawing, so drawing code can be tested and measured without a context.
//
//   orvane::test::gl_recorder gl;            // installed until it goes out of scope
//   C.draw_line(a, b);
//   EXPECT_EQ(gl.count(gl_entry::glBegin), 1u);
//   EXPECT_TRUE(gl.calls[0].is(gl_entry::glBegin, GL_LINES));
//
// Every entry point of the table is recorded with its arguments as doubles
// (pointers as their address); a recorder built with keep_calls false only
// counts, for benchmarks. glGen* calls hand out names 1, 2, 3, ...;
// glCheckFramebufferStatus answers framebuffer_status; glGetError answers
// GL_NO_ERROR; nothing is written through other output pointers.
//
// Header-only so that any test folder and the benchmarks can use it. One
// recorder at a time; main thread only, like all drawing.

#include "core/vector_math.h"
#include "lumarc/gl_api.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

namespace orvane::test
{

enum class gl_entry : uint16_t
{
#define LUMARC_GL_ENTRY(ret, name, params, args) name,
    LUMARC_GL_ALL(LUMARC_GL_ENTRY)
#undef LUMARC_GL_ENTRY
        count
};

inline const char* gl_entry_name(gl_entry entry)
{
    static const char* const names[] = {
#define LUMARC_GL_ENTRY_NAME(ret, name, params, args) #name,
        LUMARC_GL_ALL(LUMARC_GL_ENTRY_NAME)
#undef LUMARC_GL_ENTRY_NAME
    };
    return names[static_cast<unsigned>(entry)];
}

// One recorded call.
struct gl_call
{
    static constexpr unsigned max_args = 9;

    gl_entry entry;
    unsigned arg_count = 0;
    double args[max_args] = {};

    const char* name() const { return gl_entry_name(entry); }

    // True for this entry point with exactly these leading arguments.
    template <typename... values>
    bool is(gl_entry expected, values... expected_args) const
    {
        if(entry != expected || sizeof...(values) > arg_count)
            return false;
        const double wanted[] = {0.0, static_cast<double>(expected_args)...};
        for(unsigned i = 0; i < sizeof...(values); i++)
            if(args[i] != wanted[i + 1])
                return false;
        return true;
    }

    // "glBlendFunc(770, 771)", for failure messages.
    std::string text() const
    {
        std::string result = name();
        result += "(";
        for(unsigned i = 0; i < arg_count; i++)
        {
            char number[32];
            std::snprintf(number, sizeof number, "%s%.9g", i ? ", " : "", args[i]);
            result += number;
        }
        return result + ")";
    }
};

class gl_recorder
{
public:
    explicit gl_recorder(bool keep_calls_ = true);
    ~gl_recorder();
    gl_recorder(const gl_recorder&) = delete;
    gl_recorder& operator=(const gl_recorder&) = delete;

    // The recorder installed now, or null.
    static gl_recorder*& current()
    {
        static gl_recorder* installed = nullptr;
        return installed;
    }

    uint64_t count(gl_entry entry) const { return counts[static_cast<unsigned>(entry)]; }

    // The calls of one entry point, in order.
    std::vector<gl_call> of(gl_entry entry) const
    {
        std::vector<gl_call> result;
        for(const gl_call& call : calls)
            if(call.entry == entry)
                result.push_back(call);
        return result;
    }

    // The positions of every glVertex2f, in order.
    std::vector<vec2> vertices() const
    {
        std::vector<vec2> result;
        for(const gl_call& call : calls)
            if(call.entry == gl_entry::glVertex2f)
                result.push_back(vec2(static_cast<float>(call.args[0]), static_cast<float>(call.args[1])));
        return result;
    }

    // One glBegin ... glEnd group: its mode, the colour in force when it
    // began (the last glColor4f or glColor4ub, as floats 0..1; all 0 before
    // any) and its glVertex2f positions.
    struct primitive
    {
        GLenum mode = 0;
        float colour[4] = {};
        std::vector<vec2> vertices;
    };
    std::vector<primitive> primitives() const
    {
        std::vector<primitive> result;
        float colour[4] = {};
        bool open = false;
        for(const gl_call& call : calls)
        {
            if(call.entry == gl_entry::glColor4f || call.entry == gl_entry::glColor4ub)
            {
                const double scale = call.entry == gl_entry::glColor4ub ? 1.0 / 255 : 1.0;
                for(int i = 0; i < 4; i++)
                    colour[i] = static_cast<float>(call.args[i] * scale);
            }
            else if(call.entry == gl_entry::glBegin)
            {
                primitive& p = result.emplace_back();
                p.mode = static_cast<GLenum>(call.args[0]);
                std::copy(colour, colour + 4, p.colour);
                open = true;
            }
            else if(call.entry == gl_entry::glEnd)
                open = false;
            else if(call.entry == gl_entry::glVertex2f && open)
                result.back().vertices.push_back(vec2(static_cast<float>(call.args[0]), static_cast<float>(call.args[1])));
        }
        return result;
    }

    // The entry-point names of every call, in order.
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for(const gl_call& call : calls)
            result.push_back(call.name());
        return result;
    }

    // Every call as text, one per line.
    std::string dump() const
    {
        std::string result;
        for(const gl_call& call : calls)
            result += call.text() + "\n";
        return result;
    }

    void clear()
    {
        calls.clear();
        for(uint64_t& n : counts)
            n = 0;
    }

    // Called by the recording entry points.
    template <typename... values>
    void record(gl_entry entry, values... arguments)
    {
        static_assert(sizeof...(values) <= gl_call::max_args);
        counts[static_cast<unsigned>(entry)]++;
        if(!keep_calls)
            return;
        gl_call& call = calls.emplace_back();
        call.entry = entry;
        ((call.args[call.arg_count++] = as_double(arguments)), ...);
    }

    std::vector<gl_call> calls;
    uint64_t counts[static_cast<unsigned>(gl_entry::count)] = {};
    bool keep_calls;
    GLuint next_name = 1;
    GLenum framebuffer_status = GL_FRAMEBUFFER_COMPLETE;

private:
    template <typename T>
    static double as_double(T value)
    {
        if constexpr(std::is_pointer_v<T>)
            return static_cast<double>(reinterpret_cast<uintptr_t>(value));
        else
            return static_cast<double>(value);
    }

    gl_api table;
    const gl_api* previous;
    gl_recorder* previous_recorder;
};

namespace detail
{
// glGen*: hand out fresh names.
inline void fill_outputs(GLsizei n, GLuint* names)
{
    for(GLsizei i = 0; i < n; i++)
        names[i] = gl_recorder::current()->next_name++;
}
template <typename... values>
void fill_outputs(values...)
{
}

template <typename R>
R recorded_result(gl_entry entry)
{
    if constexpr(std::is_void_v<R>)
        return;
    else if(entry == gl_entry::glCheckFramebufferStatus)
        return gl_recorder::current()->framebuffer_status;
    else
        return R(0);
}

#define LUMARC_GL_RECORDED(ret, name, params, args)                                                \
    inline ret recorded_##name params                                                             \
    {                                                                                              \
        record_call<gl_entry::name> args;                                                          \
        fill_outputs args;                                                                         \
        return recorded_result<ret>(gl_entry::name);                                               \
    }

template <gl_entry entry, typename... values>
void record_call(values... arguments)
{
    gl_recorder::current()->record(entry, arguments...);
}

LUMARC_GL_ALL(LUMARC_GL_RECORDED)
#undef LUMARC_GL_RECORDED
} // namespace detail

inline gl_recorder::gl_recorder(bool keep_calls_) : keep_calls(keep_calls_)
{
#define LUMARC_GL_RECORDER_ENTRY(ret, name, params, args) table.name = &detail::recorded_##name;
    LUMARC_GL_ALL(LUMARC_GL_RECORDER_ENTRY)
#undef LUMARC_GL_RECORDER_ENTRY
    previous_recorder = current();
    current() = this;
    previous = gl_install(&table);
}

inline gl_recorder::~gl_recorder()
{
    gl_install(previous);
    current() = previous_recorder;
}

} // namespace orvane::test
