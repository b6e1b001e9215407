/*
 * Logs the working directory, then, unless its path contains "orvane/exe", changes into the
 * executable's folder, read from the /proc/self/exe link.
 */
#include "platform/working_directory.h"

#include "core/log.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <unistd.h>

namespace orvane
{

namespace
{

// The folder of the running executable into folder (size bytes); false when
// it cannot be read whole.
bool program_folder(char* folder, size_t size)
{
    // readlink adds no terminator, and a length equal to size may be a cut path, so that length is
    // refused to leave room for one.
    const ssize_t length = readlink("/proc/self/exe", folder, size);
    if(length <= 0 || size_t(length) >= size)
        return false;
    folder[length] = 0;
    char* const last_slash = strrchr(folder, '/');
    if(!last_slash)
        return false;
    // Cuts at the last slash: "/opt/orvane/game" gives "/opt/orvane", while "/game" keeps its
    // slash and gives "/".
    last_slash[last_slash == folder ? 1 : 0] = 0;
    return true;
}

} // namespace

void moveToProgramFolder()
{
    char path[PATH_MAX];
    if(!getcwd(path, sizeof path))
    {
        ORVANE_LOG("orvane_game", "CWD unknown: %s", strerror(errno));
        // An empty path contains no "orvane/exe", so an unreadable working directory still leads
        // to a move.
        path[0] = 0;
    }
    else
        ORVANE_LOG("orvane_game", "CWD = \"%s\"", path);
    if(strstr(path, "orvane/exe"))
        return;

    if(!program_folder(path, sizeof path))
    {
        ORVANE_LOG("orvane_game", "Cannot find the program's folder; the working directory stays");
        return;
    }
    ORVANE_LOG("orvane_game", "Setting CWD to \"%s\"", path);
    if(chdir(path) != 0)
        ORVANE_LOG("orvane_game", "Cannot enter \"%s\": %s", path, strerror(errno));
}

} // namespace orvane
