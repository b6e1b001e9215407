// Byte streams over real files: typed reads of little-endian bytes, round
// trips, files cut short at every byte, and streams with no file open.
#include "core/matrix.h"
#include "lumarc/file_stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace orvane;

namespace
{
using bytes = std::vector<uint8_t>;

// A fresh directory per test, removed with its files afterwards.
class StreamTest : public ::testing::Test
{
protected:
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern has to be a writable char
    // array and not a string literal. If it returns null, the fatal assertion stops SetUp and
    // gtest skips the test body.
    void SetUp() override
    {
        char pattern[] = "/tmp/lumarc_stream_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        _directory = pattern;
    }
    // Files are unlinked before the directory because rmdir only removes an empty directory.
    // Return values are ignored, so a registered path that was never created, such as "missing",
    // only makes its unlink fail.
    void TearDown() override
    {
        for(const std::string& path : _files)
            unlink(path.c_str());
        rmdir(_directory.c_str());
    }

    // Registers the full path for removal in TearDown whether or not a file is ever made there, so
    // every file a test creates must be named through this helper.
    std::string path(const char* name)
    {
        _files.push_back(_directory + "/" + name);
        return _files.back();
    }

    // Writes the bytes exactly as given, so tests can lay out a file by hand. Every call without a
    // name reuses "data", so a second such call in one test overwrites the first file.
    std::string file_with(const bytes& content, const char* name = "data")
    {
        const std::string file = path(name);
        FILE* out = fopen(file.c_str(), "wb");
        // An empty vector writes nothing and leaves a zero-length file, which is the case the
        // cut-short tests need.
        if(!content.empty())
        {
            EXPECT_EQ(fwrite(content.data(), 1, content.size(), out), content.size());
        }
        fclose(out);
        return file;
    }

    // Reads the whole file back so a test can check its exact length after a writer has closed it.
    bytes content_of(const std::string& file)
    {
        FILE* in = fopen(file.c_str(), "rb");
        bytes content;
        // c is an int so that EOF stays distinct from the byte 0xFF.
        for(int c; (c = fgetc(in)) != EOF;)
            content.push_back(uint8_t(c));
        fclose(in);
        return content;
    }

    void open_for_reading(FileStream& stream, const bytes& content)
    {
        ASSERT_TRUE(stream.open(file_with(content).c_str(), "rb"));
    }

private:
    std::string _directory;
    std::vector<std::string> _files;
};

// Counts the entries of /proc/self/fd, which include "." and ".." and the descriptor opendir
// itself holds. Only the difference between two calls is meaningful, and this works only on Linux.
int open_descriptors()
{
    int count = 0;
    DIR* directory = opendir("/proc/self/fd");
    while(readdir(directory))
        count++;
    closedir(directory);
    return count;
}
} // namespace

TEST_F(StreamTest, ReadsLittleEndianValues)
{
    FileStream stream;
    // Layout: a 4-byte int, a 4-byte float, one unsigned byte, two bool bytes (2 and 0), and four
    // colour bytes r, g, b, a. Multi-byte values are stored lowest byte first.
    open_for_reading(stream, {0x01, 0x02, 0x03, 0x84, 0x00, 0x00, 0xC0, 0x3F, 0xAB, 0x02, 0x00, 10, 20, 30, 40});
    int32_t i = 0;
    float f = 0;
    unsigned char u = 0;
    bool yes = false, no = true;
    ColorI colour(0, 0, 0, 0);
    EXPECT_TRUE(stream.read(&i));
    // The top byte 0x84 sets the sign bit, so the value only compares equal through the int32_t
    // cast.
    EXPECT_EQ(i, int32_t(0x84030201));
    EXPECT_TRUE(stream.read(&f));
    EXPECT_EQ(f, 1.5f);
    EXPECT_TRUE(stream.read(&u));
    EXPECT_EQ(u, 0xAB);
    EXPECT_TRUE(stream.read(&yes)); // any byte but 0 is true
    EXPECT_TRUE(yes);
    EXPECT_TRUE(stream.read(&no));
    EXPECT_FALSE(no);
    EXPECT_TRUE(stream.read(&colour));
    EXPECT_EQ(colour.r, 10);
    EXPECT_EQ(colour.g, 20);
    EXPECT_EQ(colour.b, 30);
    EXPECT_EQ(colour.a, 40);
    // 4 + 4 + 1 + 1 + 1 + 4 = 15 bytes consumed, which is the whole file.
    EXPECT_EQ(stream.getPosition(), 15u);
    // At the end of the file a further read of even one byte fails.
    EXPECT_FALSE(stream.read(&u));
}

TEST_F(StreamTest, FeedsAMatrixReader)
{
    // a = 2, b = 0, c = 0, d = 1, tx = -1.5, ty = 1.5
    FileStream stream;
    // Six 4-byte little-endian floats in the order a, b, c, d, tx, ty, 24 bytes in all.
    open_for_reading(stream, {0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0xC0, 0xBF, 0, 0, 0xC0, 0x3F});
    Matrix2D m;
    ASSERT_TRUE(m.read(stream));
    EXPECT_EQ(m.a, 2);
    EXPECT_EQ(m.d, 1);
    EXPECT_EQ(m.tx, -1.5f);
    EXPECT_EQ(m.ty, 1.5f);
    // The first read consumed all 24 bytes, so a second matrix finds nothing and fails.
    EXPECT_FALSE(m.read(stream));
}

TEST_F(StreamTest, ReadsCutShortFailAndLeaveTheirTarget)
{
    // A colour cut after two bytes, and each wider value cut at every length.
    const bytes full = {1, 2, 3, 4};
    // Lengths 0 to 3 are each shorter than the 4 bytes that a colour, an int and a float need.
    for(size_t length = 0; length < 4; length++)
    {
        const bytes cut(full.begin(), full.begin() + length);
        FileStream stream;
        // A distinct name per length gives each pass its own file.
        ASSERT_TRUE(stream.open(file_with(cut, ("cut" + std::to_string(length)).c_str()).c_str(), "rb"));
        ColorI colour(9, 9, 9, 9);
        EXPECT_FALSE(stream.read(&colour));
        EXPECT_EQ(colour.r, 9);
        EXPECT_EQ(colour.g, 9);
        // Rewinding makes each typed read start at the file's first byte, whatever the failed read
        // before it consumed.
        stream.setPosition(0);
        int32_t i = 77;
        EXPECT_FALSE(stream.read(&i));
        EXPECT_EQ(i, 77);
        stream.setPosition(0);
        float f = 7.5f;
        EXPECT_FALSE(stream.read(&f));
        EXPECT_EQ(f, 7.5f);
    }
}

TEST_F(StreamTest, NothingOpenFailsEverything)
{
    FileStream stream;
    int32_t i = 5;
    float f = 5;
    unsigned char u = 5;
    bool b = true;
    ColorI colour(5, 5, 5, 5);
    // The buffer starts as "old" to show that a failing readString still overwrites it.
    char text[Stream::string_buffer_size] = "old";
    EXPECT_FALSE(stream.read(&i));
    EXPECT_FALSE(stream.read(&f));
    EXPECT_FALSE(stream.read(&u));
    EXPECT_FALSE(stream.read(&b));
    EXPECT_FALSE(stream.read(&colour));
    EXPECT_FALSE(stream.readString(text));
    EXPECT_EQ(i, 5);
    EXPECT_EQ(f, 5);
    EXPECT_EQ(u, 5);
    EXPECT_TRUE(b);
    EXPECT_EQ(colour.a, 5);
    // Unlike the typed reads, which leave their targets alone, readString empties its buffer when
    // it fails.
    EXPECT_STREQ(text, "");
    EXPECT_FALSE(stream.write((unsigned char)1));
    EXPECT_FALSE(stream.writeString("x"));
    EXPECT_FALSE(stream.setPosition(0));
    // With no file, position and size both report 0.
    EXPECT_EQ(stream.getPosition(), 0u);
    EXPECT_EQ(stream.getStreamSize(), 0u);
    EXPECT_FALSE(stream.hasCapability(Stream::CapabilityRead));
    // Closing when nothing is open must be harmless.
    stream.close(); // nothing to close
}

TEST_F(StreamTest, StringsRoundTrip)
{
    const std::string file = path("strings");
    const std::string longest(255, 'x');
    const std::string too_long(300, 'y');
    {
        FileStream out;
        ASSERT_TRUE(out.open(file.c_str(), "wb"));
        EXPECT_TRUE(out.writeString(""));
        // A null string is written as an empty one and reads back as "".
        EXPECT_TRUE(out.writeString(nullptr));
        EXPECT_TRUE(out.writeString("ship hull"));
        EXPECT_TRUE(out.writeString(longest.c_str()));
        EXPECT_TRUE(out.writeString(too_long.c_str())); // cut to 255
        EXPECT_TRUE(out.writeString("abcdef", 3));      // cut to its maximum
        EXPECT_TRUE(out.write(3, "raw"));
        EXPECT_TRUE(out.write((unsigned char)0xFE));
    }
    // Each string is a length byte plus its characters: 1 + 1 + (1 + 9) + (1 + 255) + (1 + 255) +
    // (1 + 3). The raw write adds 3 bytes with no length byte, and the final byte adds 1, for 532
    // in all.
    EXPECT_EQ(content_of(file).size(), 1 + 1 + 10 + 256 + 256 + 4 + 3 + 1u);

    FileStream in;
    ASSERT_TRUE(in.open(file.c_str(), "rb"));
    char text[Stream::string_buffer_size];
    const std::string expected[] = {"", "", "ship hull", longest, std::string(255, 'y'), "abc"};
    for(const std::string& e : expected)
    {
        // Filling with '#' means a missing terminator would show up in the std::string comparison.
        memset(text, '#', sizeof text);
        EXPECT_TRUE(in.readString(text));
        EXPECT_EQ(std::string(text), e);
    }
    char raw[3];
    // A raw read adds no terminator, which is why the bytes are compared with an explicit length
    // of 3.
    EXPECT_TRUE(in.read(3, raw));
    EXPECT_EQ(std::string(raw, 3), "raw");
    unsigned char last;
    EXPECT_TRUE(in.read(&last));
    EXPECT_EQ(last, 0xFE);
}

TEST_F(StreamTest, StringsCutShortReadAsEmptyAndFail)
{
    char text[Stream::string_buffer_size];
    // No length byte at all, and a length of 5 with only 3 characters.
    for(const bytes& content : {bytes{}, bytes{5, 'a', 'b', 'c'}})
    {
        FileStream stream;
        // Each case gets its own file name.
        ASSERT_TRUE(stream.open(file_with(content, content.empty() ? "empty" : "short").c_str(), "rb"));
        // Prefilling with 'z' shows that a failed readString writes a terminator at index 0.
        memset(text, 'z', sizeof text);
        EXPECT_FALSE(stream.readString(text));
        EXPECT_STREQ(text, "");
    }
}

TEST_F(StreamTest, PositionsAndSizes)
{
    FileStream stream;
    // A file of 100 bytes, each equal to 7.
    open_for_reading(stream, bytes(100, 7));
    EXPECT_TRUE(stream.setPosition(40));
    EXPECT_EQ(stream.getStreamSize(), 100u);
    EXPECT_EQ(stream.getPosition(), 40u); // the size leaves the position
    unsigned char u;
    // Reading one byte advances the position by exactly one.
    EXPECT_TRUE(stream.read(&u));
    EXPECT_EQ(stream.getPosition(), 41u);
}

TEST_F(StreamTest, AFailedSeekIsReported)
{
    // A pipe cannot seek. Opened for reading and writing it does not wait
    // for a writer.
    const std::string fifo = path("fifo");
    // mkfifo makes a named pipe in the test directory, owner read and write only. path() registers
    // it, so TearDown unlinks it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    FileStream stream;
    ASSERT_TRUE(stream.open(fifo.c_str(), "r+"));
    EXPECT_FALSE(stream.setPosition(0));
}

TEST_F(StreamTest, OpeningAgainClosesTheFirstFile)
{
    const std::string first = file_with({1}, "first");
    const std::string second = file_with({2}, "second");
    // The baseline is taken after both files are written and closed, so only the stream's own
    // descriptor changes the count.
    const int before = open_descriptors();
    {
        FileStream stream;
        ASSERT_TRUE(stream.open(first.c_str(), "rb"));
        EXPECT_EQ(open_descriptors(), before + 1);
        ASSERT_TRUE(stream.open(second.c_str(), "rb"));
        // The count is still one above the baseline, so the second open replaced the first file
        // rather than adding to it.
        EXPECT_EQ(open_descriptors(), before + 1);
        unsigned char u;
        EXPECT_TRUE(stream.read(&u));
        EXPECT_EQ(u, 2);
        // A failed open still closes the file that was open, which the drop to the baseline and
        // the failing read afterwards both show.
        EXPECT_FALSE(stream.open(path("missing").c_str(), "rb"));
        EXPECT_EQ(open_descriptors(), before);
        EXPECT_FALSE(stream.read(&u));
        // This last file stays open until the stream is destroyed at the end of the block.
        ASSERT_TRUE(stream.open(first.c_str(), "rb"));
    }
    EXPECT_EQ(open_descriptors(), before); // closed with the stream
}
