#pragma once
// Log channels and sinks.
//
// Diagnostic output goes through named channels. A channel exists once per
// name, lives until the process ends and is off until something switches it
// on. Every call site holds a static handle that resolves its channel once;
// a site whose channel is off costs one flag test and formats nothing.
//
// A written line reads "<prefix>:<channel> <message>", is at most 4095
// characters and is handed to every registered sink, newest sink first. A
// message byte outside printable ASCII (a control byte, DEL, or a byte above
// 127, as a level file or a peer may carry) is written as \xNN, so the log
// stays text.
//
// Threads: the current channel is kept per thread, so a worker thread's lines
// always carry its own channel name. Channel registration, sink registration
// and the delivery of a line to the sinks are serialised by one lock, so the
// lines of different threads never interleave. The prefix is process-wide
// (the phase of the main thread's tick) and is read atomically.
//
// Call sites use the macros at the end of this file:
//   ORVANE_LOG("notify_socket", "bound to port %u", port);
//   ORVANE_LOG_ENABLE("notify_socket");

#include <atomic>
#include <cstdio>

namespace orvane
{

// One log channel. Registered by log_type::find; never removed.
struct log_type
{
    log_type* next = nullptr; // next channel in the global list
    bool enabled = false;     // false when the channel is registered
    const char* name = nullptr; // not copied: call sites pass string literals

    // The channel called name (byte comparison, case matters). When there is
    // none yet, storage is registered under that name, disabled, at the head
    // of the list. storage must live until the process ends.
    static log_type* find(const char* name, log_type* storage);

    // The channel whose line the calling thread is writing; null outside a
    // logging call. Each thread has its own slot.
    static log_type*& current();
    static void set_current(log_type* type);

    // Head of the channel list, newest first.
    static log_type*& linked_list();
};

// The handle of one call site. It must have static storage duration: when it
// is the first to name its channel, its embedded storage becomes the channel.
struct log_type_ref
{
    log_type storage;
    log_type* type;

    explicit log_type_ref(const char* name) : type(log_type::find(name, &storage)) {}
    log_type_ref(const log_type_ref&) = delete;
    log_type_ref& operator=(const log_type_ref&) = delete;
};

// The process-wide prefix written before the channel name; initially "LOG".
// Assign string literals (the pointer is kept, not the text).
std::atomic<const char*>& _log_prefix();

// Formats one line on the calling thread's current channel and hands it to
// every sink. A message longer than the room left in the line is cut.
void _logprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A sink. The constructor pushes it at the head of the sink list and the
// destructor unlinks it. Lines logged while no sink exists go nowhere.
// log_c_str is called with the log lock held, one line at a time.
class log_consumer
{
public:
    log_consumer();
    virtual ~log_consumer();
    log_consumer(const log_consumer&) = delete;
    log_consumer& operator=(const log_consumer&) = delete;

    // Writes one line (without its newline). The base writes to standard
    // error and flushes it.
    virtual void log_c_str(const char* line);

    // Head of the sink list, newest first.
    static log_consumer*& linked_list();

    log_consumer* next = nullptr; // next sink in the global list
};

// Writes each line to standard output; does not flush.
class stdout_log_consumer : public log_consumer
{
public:
    stdout_log_consumer() = default;
    void log_c_str(const char* line) override;
};

// Writes each line to a file opened with mode "w" (an existing file is
// truncated), header first, flushing after every line so the file is complete
// when the program stops. A file that cannot be opened leaves the sink
// registered and silent.
class file_log_consumer : public log_consumer
{
public:
    file_log_consumer(const char* header, const char* path);
    ~file_log_consumer() override;
    void log_c_str(const char* line) override;

    FILE* file = nullptr; // null when opening failed
};

} // namespace orvane

// Logs one line on a channel when the channel is on. The channel name must be
// a string literal; when the channel is off the arguments are not evaluated.
#define ORVANE_LOG(channel_name, ...)                                                           \
    do                                                                                          \
    {                                                                                           \
        static ::orvane::log_type_ref orvane_log_site_("" channel_name);                        \
        if(orvane_log_site_.type->enabled)                                                      \
        {                                                                                       \
            ::orvane::log_type::set_current(orvane_log_site_.type);                             \
            ::orvane::_logprintf(__VA_ARGS__);                                                  \
            ::orvane::log_type::set_current(nullptr);                                           \
        }                                                                                       \
    } while(0)

// Switches a channel on, before or after its call sites first run. The channel
// name must be a string literal.
#define ORVANE_LOG_ENABLE(channel_name)                                                         \
    do                                                                                          \
    {                                                                                           \
        static ::orvane::log_type_ref orvane_log_enable_("" channel_name);                      \
        orvane_log_enable_.type->enabled = true;                                                \
    } while(0)
