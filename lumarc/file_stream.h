#pragma once
// FileStream: a Stream over a C standard library file. Every operation on a
// stream with no file open fails (reads and writes false, position and size
// 0). The stream owns the file it opened and closes it when destroyed.

#include "core/string.h"
#include "lumarc/stream.h"

#include <cstdio>

namespace orvane
{

class FileStream : public Stream
{
public:
    FileStream();
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    bool _read(uint32_t size, void* buffer) override;
    bool _write(uint32_t size, const void* buffer) override;
    bool hasCapability(Capability capability) const override;
    uint32_t getPosition() const override;
    bool setPosition(uint32_t position) override;
    // Leaves the position where it was.
    uint32_t getStreamSize() override;

    // Closes a file already open, then opens path with an fopen mode such as
    // "rb". True when the file was opened.
    virtual bool open(const string& path, const char* mode);
    // Closes the open file; nothing when none is open.
    virtual void close();

private:
    FILE* _file;            // owned; null while no file is open
    uint32_t _capabilities; // Capability bits granted; none are
};

} // namespace orvane
