/*
 * Replaces a file through a temporary copy. The text is written to "<path>.tmp", synced and
 * closed. If asked, the existing file is then kept as "<path>.bak", by a hard link or, failing
 * that, by a copy written the same way. Only then is the temporary file renamed over path, and the
 * folder is synced so the rename itself lasts.
 */
#include "ui/file_replace.h"

#include "core/array.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace orvane
{

namespace
{

bool writeAll(int fd, const char* text, uint32_t length)
{
    // A single write may store fewer bytes than asked, so the loop runs until all are written. An
    // interrupted call is retried; a return of 0 counts as failure, so the loop cannot spin
    // forever.
    while(length)
    {
        const ssize_t written = write(fd, text, length);
        if(written < 0 && errno == EINTR)
            continue;
        if(written <= 0)
            return false;
        text += written;
        length -= uint32_t(written);
    }
    return true;
}

// The new text, synced to the disk, under temporary.
bool writeTemporary(const char* temporary, const char* text, uint32_t length, string& error)
{
    // Removes a temporary left by an earlier failed run, so that O_EXCL can create a fresh one.
    unlink(temporary);
    const int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if(fd < 0)
    {
        error = format_string("Cannot write %s: %s", temporary, strerror(errno));
        return false;
    }
    bool ok = writeAll(fd, text, length) && fsync(fd) == 0;
    // Taken before close, which may overwrite errno, so the reason shown is the write's or the
    // sync's.
    const int write_errno = errno;
    // close runs even after a failed write, so the descriptor is never left open.
    ok = close(fd) == 0 && ok;
    if(!ok)
    {
        error = format_string("Cannot write %s: %s", temporary, strerror(write_errno ? write_errno : errno));
        unlink(temporary);
    }
    return ok;
}

bool readWhole(const char* path, string& text)
{
    FILE* const file = fopen(path, "rb");
    if(!file)
        return false;
    char buffer[4096];
    array<char> content;
    size_t got;
    while((got = fread(buffer, 1, sizeof buffer, file)) > 0)
        for(size_t i = 0; i < got; i++)
            content.push_back(buffer[i]);
    // fread returns 0 at end of file and on error alike; ferror tells them apart.
    const bool ok = !ferror(file);
    fclose(file);
    text.set(content.begin(), content.size());
    return ok;
}

// "<path>.bak" as a second name of the file, or as a copy where the file
// system has no hard links.
bool keepBackupOf(const char* path, string& error)
{
    // With no file there is nothing to keep, and that counts as success.
    if(access(path, F_OK) != 0)
        return true;
    const string backup = format_string("%s.bak", path);
    // link refuses an existing target, so the old backup goes first.
    unlink(backup.c_str());
    if(link(path, backup.c_str()) == 0)
        return true;
    string old_text;
    if(!readWhole(path, old_text))
    {
        error = format_string("Cannot keep a backup of %s: %s", path, strerror(errno));
        return false;
    }
    // The copy goes through the same temporary-and-rename path, without a backup of its own.
    return replaceFileSafely(backup.c_str(), old_text.c_str(), old_text.length(), false, error);
}

void syncFolderOf(const char* path)
{
    const char* const slash = strrchr(path, '/');
    // A path with no slash lies in the current folder.
    string folder(".");
    if(slash)
        folder.set(path, uint32_t(slash - path));
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The rename has already happened, so a folder that cannot be opened is not a failure.
    if(fd < 0)
        return;
    fsync(fd);
    close(fd);
}

} // namespace

bool replaceFileSafely(const char* path, const char* text, uint32_t length, bool keepBackup, string& error)
{
    const string temporary = format_string("%s.tmp", path);
    if(!writeTemporary(temporary.c_str(), text, length, error))
        return false;
    if(keepBackup && !keepBackupOf(path, error))
    {
        unlink(temporary.c_str());
        return false;
    }
    if(rename(temporary.c_str(), path) != 0)
    {
        error = format_string("Cannot replace %s: %s", path, strerror(errno));
        unlink(temporary.c_str());
        return false;
    }
    syncFolderOf(path);
    return true;
}

} // namespace orvane
