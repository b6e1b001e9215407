#include "core/log.h"

#include "core/mutex.h"

#include <cstdarg>
#include <cstring>

namespace orvane
{
namespace
{
constexpr size_t line_size = 4096;

// Guards the channel list, the sink list and delivery to the sinks. Recursive,
// so a sink may log. Lives in static storage and is never destroyed: sinks in
// static objects unregister late at exit.
mutex& log_mutex()
{
    alignas(mutex) static unsigned char storage[sizeof(mutex)];
    static mutex* the_mutex = new (storage) mutex;
    return *the_mutex;
}

// Writes "<prefix>:<channel> " and returns its length, cut to leave room for
// the terminating zero.
size_t write_line_start(char* line, const log_type* channel)
{
    const char* name = channel ? channel->name : "";
    const int written = snprintf(line, line_size, "%s:%s ", _log_prefix().load(), name);
    if(written < 0)
    {
        line[0] = 0;
        return 0;
    }
    // A prefix and channel name that fill the whole line leave the cut prefix
    // and no room for the message.
    const size_t length = static_cast<size_t>(written);
    return length < line_size - 1 ? length : line_size - 1;
}

// Copies text to out, which has room for room bytes with the terminating
// zero (room >= 1), writing each byte outside printable ASCII (a control
// byte, DEL, or any byte above 127) as \xNN, so that the log stays text
// whatever a file or a peer put into a message. Stops before a byte or an
// escape that would not fit whole.
void copy_printable(char* out, size_t room, const char* text)
{
    static const char digits[] = "0123456789abcdef";
    size_t used = 0;
    for(const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; c++)
    {
        const bool printable = *c >= 0x20 && *c < 0x7F;
        const size_t width = printable ? 1 : 4;
        if(used + width >= room)
            break;
        if(printable)
            out[used++] = char(*c);
        else
        {
            out[used++] = '\\';
            out[used++] = 'x';
            out[used++] = digits[*c >> 4];
            out[used++] = digits[*c & 15];
        }
    }
    out[used] = 0;
}

void deliver(const char* line)
{
    mutex_lock lock(log_mutex());
    for(log_consumer* sink = log_consumer::linked_list(); sink; sink = sink->next)
        sink->log_c_str(line);
}
} // namespace

log_type* log_type::find(const char* name, log_type* storage)
{
    mutex_lock lock(log_mutex());
    for(log_type* walk = linked_list(); walk; walk = walk->next)
        if(strcmp(walk->name, name) == 0)
            return walk;
    storage->next = linked_list();
    storage->enabled = false;
    storage->name = name;
    linked_list() = storage;
    return storage;
}

log_type*& log_type::current()
{
    thread_local log_type* the_type = nullptr;
    return the_type;
}

void log_type::set_current(log_type* type)
{
    current() = type;
}

log_type*& log_type::linked_list()
{
    static log_type* the_list = nullptr;
    return the_list;
}

std::atomic<const char*>& _log_prefix()
{
    static std::atomic<const char*> the_prefix{"LOG"};
    return the_prefix;
}

void _logprintf(const char* format, ...)
{
    char line[line_size];
    const size_t start = write_line_start(line, log_type::current());

    char message[line_size];
    va_list arguments;
    va_start(arguments, format);
    const int written = vsnprintf(message, line_size - start, format, arguments);
    va_end(arguments);
    if(written < 0)
        message[0] = 0; // a message that cannot be formatted leaves the line start
    copy_printable(line + start, line_size - start, message);
    deliver(line);
}

log_consumer::log_consumer()
{
    mutex_lock lock(log_mutex());
    next = linked_list();
    linked_list() = this;
}

log_consumer::~log_consumer()
{
    mutex_lock lock(log_mutex());
    for(log_consumer** link = &linked_list(); *link; link = &(*link)->next)
    {
        if(*link == this)
        {
            *link = next;
            return;
        }
    }
}

void log_consumer::log_c_str(const char* line)
{
    fprintf(stderr, "%s\n", line);
    fflush(stderr);
}

log_consumer*& log_consumer::linked_list()
{
    static log_consumer* the_list = nullptr;
    return the_list;
}

void stdout_log_consumer::log_c_str(const char* line)
{
    printf("%s\n", line);
}

file_log_consumer::file_log_consumer(const char* header, const char* path)
{
    // Held so that no line reaches this sink between its opening and its header.
    mutex_lock lock(log_mutex());
    file = fopen(path, "w");
    log_c_str(header);
}

file_log_consumer::~file_log_consumer()
{
    mutex_lock lock(log_mutex());
    if(file)
        fclose(file);
    file = nullptr;
}

void file_log_consumer::log_c_str(const char* line)
{
    if(!file)
        return;
    fprintf(file, "%s\n", line);
    fflush(file);
}

} // namespace orvane
