/*
 * Writes printf-style lines to two named log channels, "decomposition" for progress and
 * "level_geometry" for faults. Each channel is looked up once, on first use, and switched on at
 * that moment. The setters and getters read and flip that same enabled flag. The line writers
 * check the flag before formatting, so nothing is formatted while a channel is off. Each line is
 * formatted into a fixed buffer, and the channel is made current for exactly one print.
 */
#include "decomposition/progress-log.h"

#include "core/log.h"

#include <cstdio>

namespace decomposition
{
namespace
{
// Formatted text longer than 3999 characters is cut off by vsnprintf, which keeps the terminator.
constexpr size_t lineSize = 4000;

// The channel handle, registered and switched on at its first use.
orvane::log_type* openChannel(orvane::log_type_ref& ref)
{
    ref.type->enabled = true;
    return ref.type;
}

orvane::log_type* progressChannel()
{
    static orvane::log_type_ref ref("decomposition");
    // The function-local static runs openChannel exactly once, so a later setProgressOutput(false)
    // stays in effect and is never re-enabled here.
    static orvane::log_type* const channel = openChannel(ref);
    return channel;
}

orvane::log_type* faultChannel()
{
    static orvane::log_type_ref ref("level_geometry");
    static orvane::log_type* const channel = openChannel(ref);
    return channel;
}

void writeLine(orvane::log_type* channel, const char* format, va_list arguments)
{
    char line[lineSize];
    vsnprintf(line, sizeof line, format, arguments);
    // The current channel is set only around this single print and then cleared, so other log
    // output does not land on this channel.
    orvane::log_type::set_current(channel);
    orvane::_logprintf("%s", line);
    orvane::log_type::set_current(nullptr);
}
} // namespace

void setProgressOutput(bool on)
{
    progressChannel()->enabled = on;
}

bool progressOutputEnabled()
{
    return progressChannel()->enabled;
}

void setFaultOutput(bool on)
{
    faultChannel()->enabled = on;
}

bool faultOutputEnabled()
{
    return faultChannel()->enabled;
}

namespace internal
{
void progressLine(const char* format, ...)
{
    orvane::log_type* const channel = progressChannel();
    if(!channel->enabled)
        return;
    va_list arguments;
    va_start(arguments, format);
    writeLine(channel, format, arguments);
    va_end(arguments);
}

void progressBlankLine()
{
    progressLine("%s", "");
}
} // namespace internal

void faultLine(const char* format, ...)
{
    orvane::log_type* const channel = faultChannel();
    if(!channel->enabled)
        return;
    va_list arguments;
    va_start(arguments, format);
    writeLine(channel, format, arguments);
    va_end(arguments);
}

} // namespace decomposition
