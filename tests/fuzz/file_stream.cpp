// Typed reads of a file from outside through a FileStream, as the model
// loader makes them. The input is the file; its own bytes steer the reads:
// each read takes one byte that picks the next read (an int, a float, a byte,
// a bool, a colour, a string or a seek within the file to an int read from it) until a
// read fails. A string must always come back terminated within its 255
// characters, empty when its read failed, and no position may pass the size.
#include "lumarc/file_stream.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

using namespace orvane;

namespace
{
// An in-memory file that each input replaces; lives until the process ends.
int memory_file = -1;
std::string memory_file_path;

bool read_string(Stream& stream)
{
    char text[Stream::string_buffer_size + 1];
    memset(text, 'x', sizeof text);
    const bool read = stream.readString(text);
    const void* end = memchr(text, 0, Stream::string_buffer_size);
    if(!end || (!read && text[0] != 0))
        abort(); // a string not terminated in its buffer, or a failed one not empty
    return read;
}

bool read_one(FileStream& stream, unsigned char kind, size_t size)
{
    int32_t i;
    float f;
    unsigned char u;
    bool b;
    ColorI colour;
    switch(kind % 7)
    {
    case 0: return stream.read(&i);
    case 1: return stream.read(&f);
    case 2: return stream.read(&u);
    case 3: return stream.read(&b);
    case 4: return stream.read(&colour);
    case 5: return read_string(stream);
    default: return stream.read(&i) && stream.setPosition(uint32_t(uint32_t(i) % (size + 1)));
    }
}

std::vector<fuzz::bytes> make_seeds()
{
    fuzz::bytes seed = {0};
    fuzz::append_u32(seed, 12345);
    seed.push_back(5);
    seed.push_back(4);
    seed.insert(seed.end(), {'h', 'u', 'l', 'l'});
    seed.push_back(6);
    fuzz::append_u32(seed, 0);
    return {seed, fuzz::bytes{5, 255, 'a'}};
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::write_seeds_if_asked(*argc, *argv, make_seeds);
    memory_file = memfd_create("file_stream_input", 0);
    if(memory_file < 0)
        abort();
    memory_file_path = "/proc/self/fd/" + std::to_string(memory_file);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if(size > 65536 || ftruncate(memory_file, 0) != 0 || pwrite(memory_file, data, size, 0) != ssize_t(size))
        return 0;
    FileStream stream;
    if(!stream.open(memory_file_path.c_str(), "rb"))
        abort();
    if(stream.getStreamSize() != size)
        abort(); // the size of the file as written
    unsigned char kind;
    for(int reads = 0; reads < 10000 && stream.read(&kind) && read_one(stream, kind, size); reads++)
        if(stream.getPosition() > size)
            abort(); // a read past the end reported as a success
    return 0;
}
