/*
 * Wraps one owned C FILE* as a Stream: open and close manage the handle, and reads, writes, seeks
 * and size queries go straight to stdio, each returning false or 0 while no file is open.
 */
#include "lumarc/file_stream.h"

namespace orvane
{

FileStream::FileStream() : _file(nullptr), _capabilities(0) {}

FileStream::~FileStream()
{
    close();
}

bool FileStream::open(const string& path, const char* mode)
{
    // Closing first keeps a reopened stream from leaking the earlier handle.
    close();
    _file = fopen(path.c_str(), mode);
    return _file != nullptr;
}

void FileStream::close()
{
    if(!_file)
        return;
    fclose(_file);
    _file = nullptr;
}

bool FileStream::_read(uint32_t size, void* buffer)
{
    // Succeeds only when every byte transfers, so a short read at end of file counts as a failure.
    return _file && fread(buffer, 1, size, _file) == size;
}

bool FileStream::_write(uint32_t size, const void* buffer)
{
    return _file && fwrite(buffer, 1, size, _file) == size;
}

bool FileStream::hasCapability(Capability capability) const
{
    return (_capabilities & capability) != 0;
}

uint32_t FileStream::getPosition() const
{
    if(!_file)
        return 0;
    const long position = ftell(_file);
    return position < 0 ? 0 : uint32_t(position);
}

bool FileStream::setPosition(uint32_t position)
{
    return _file && fseek(_file, long(position), SEEK_SET) == 0;
}

uint32_t FileStream::getStreamSize()
{
    if(!_file)
        return 0;
    const long position = ftell(_file);
    if(position < 0 || fseek(_file, 0, SEEK_END) != 0)
        return 0;
    const long end = ftell(_file);
    // Seeks back to the saved position so that asking for the size doesn't move the stream.
    fseek(_file, position, SEEK_SET);
    return end < 0 ? 0 : uint32_t(end);
}

} // namespace orvane
