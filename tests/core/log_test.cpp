#include "core/log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <barrier>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace orvane;

namespace
{
constexpr size_t longest_line = 4095;

// Records every line it receives, tagged, into a list that several sinks may share.
class capturing_sink : public log_consumer
{
public:
    explicit capturing_sink(std::vector<std::string>& record, std::string tag = "")
        : _record(record), _tag(std::move(tag))
    {
    }
    void log_c_str(const char* line) override { _record.push_back(_tag + line); }

private:
    std::vector<std::string>& _record;
    std::string _tag;
};

std::string read_file(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

// Every test starts and ends with the initial prefix and no current channel.
class Log : public testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(log_type::current(), nullptr); }
    void TearDown() override
    {
        _log_prefix() = "LOG";
        log_type::set_current(nullptr);
    }
    std::vector<std::string> lines;
};

void log_counting(int& evaluated)
{
    ORVANE_LOG("test_late", "evaluated %d", ++evaluated);
}
} // namespace

TEST_F(Log, HandlesOfOneNameShareOneChannel)
{
    static log_type_ref first("test_shared");
    static log_type_ref second("test_shared");
    static log_type_ref other_case("Test_Shared");

    EXPECT_EQ(first.type, &first.storage) << "the first handle's storage becomes the channel";
    EXPECT_EQ(second.type, first.type);
    EXPECT_NE(other_case.type, first.type) << "names compare case-sensitively";
    EXPECT_FALSE(first.type->enabled);

    ORVANE_LOG_ENABLE("test_shared");
    EXPECT_TRUE(first.type->enabled);
    EXPECT_TRUE(second.type->enabled);
    EXPECT_FALSE(other_case.type->enabled);
}

TEST_F(Log, NewNameRegistersItsStorageDisabledAtTheHead)
{
    static log_type_ref fresh("test_fresh");
    EXPECT_EQ(log_type::linked_list(), &fresh.storage);
    EXPECT_EQ(fresh.type, &fresh.storage);
    EXPECT_STREQ(fresh.type->name, "test_fresh");
    EXPECT_FALSE(fresh.type->enabled);
}

TEST_F(Log, DisabledSiteFormatsNothingUntilEnabledLater)
{
    capturing_sink sink(lines);
    int evaluated = 0;
    log_counting(evaluated);
    EXPECT_EQ(evaluated, 0) << "arguments of a disabled site are not evaluated";
    EXPECT_TRUE(lines.empty());

    ORVANE_LOG_ENABLE("test_late");
    log_counting(evaluated);
    EXPECT_EQ(lines, std::vector<std::string>{"LOG:test_late evaluated 1"});
    EXPECT_EQ(log_type::current(), nullptr) << "the site clears the current channel";
}

TEST_F(Log, LineIsPrefixColonChannelBlankMessage)
{
    static log_type_ref notify_socket("notify_socket");
    struct line_case
    {
        const char* prefix;
        log_type* channel;
        const char* expected;
    };
    const line_case cases[] = {
        {"LOG", nullptr, "LOG: hello 7"},
        {"client", notify_socket.type, "client:notify_socket hello 7"},
        {"", nullptr, ": hello 7"},
    };
    capturing_sink sink(lines);
    for(const line_case& c : cases)
    {
        lines.clear();
        _log_prefix() = c.prefix;
        log_type::set_current(c.channel);
        _logprintf("hello %d", 7);
        EXPECT_EQ(lines, std::vector<std::string>{c.expected}) << "prefix " << c.prefix;
    }
}

// Bytes that are no printable text are written as escapes: the log stays
// text whatever a level file or a peer put into a message. The cut keeps an
// escape whole.
TEST_F(Log, BytesOutsidePrintableTextAreEscaped)
{
    struct escape_case
    {
        std::string message;
        std::string expected;
    };
    const escape_case cases[] = {
        {"plain ~ text", "plain ~ text"},
        {"tab\tnew\nline\r", "tab\\x09new\\x0aline\\x0d"},
        {"\x01\x1f\x7f\x80\xe9\xff", "\\x01\\x1f\\x7f\\x80\\xe9\\xff"},
        // "LOG: " leaves 4090 characters: the escape fits the last four...
        {std::string(4086, 'm') + "\x02", std::string(4086, 'm') + "\\x02"},
        // ...or is left out whole.
        {std::string(4087, 'm') + "\x02", std::string(4087, 'm')},
    };
    capturing_sink sink(lines);
    _log_prefix() = "LOG";
    for(const escape_case& c : cases)
    {
        lines.clear();
        _logprintf("%s", c.message.c_str());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "LOG: " + c.expected) << c.expected;
    }
}

// The line is the whole text cut to 4095 characters, whichever part the cut
// falls in, even when the prefix alone is longer than the line.
TEST_F(Log, LongLinesAreCutTo4095Characters)
{
    struct cut_case
    {
        size_t prefix_length;
        size_t message_length;
    };
    const cut_case cases[] = {
        {3, 5000},    // the message is cut
        {3, 4090},    // exactly fits
        {3, 4091},    // one too many
        {4093, 10},   // the prefix, colon and blank fill the line
        {4094, 10},   // the blank is cut
        {5000, 10},   // the prefix alone overflows
    };
    capturing_sink sink(lines);
    for(const cut_case& c : cases)
    {
        const std::string prefix(c.prefix_length, 'p');
        const std::string message(c.message_length, 'm');
        const std::string whole = prefix + ": " + message;
        lines.clear();
        _log_prefix() = prefix.c_str();
        _logprintf("%s", message.c_str());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].size(), std::min(whole.size(), longest_line))
            << "prefix " << c.prefix_length << " message " << c.message_length;
        EXPECT_EQ(lines[0], whole.substr(0, longest_line));
    }
}

TEST_F(Log, SinksReceiveNewestFirstAndUnlinkOnlyThemselves)
{
    capturing_sink a(lines, "a ");
    std::optional<capturing_sink> b(std::in_place, lines, "b ");
    capturing_sink c(lines, "c ");

    _logprintf("one");
    EXPECT_EQ(lines, (std::vector<std::string>{"c LOG: one", "b LOG: one", "a LOG: one"}));

    lines.clear();
    b.reset();
    _logprintf("two");
    EXPECT_EQ(lines, (std::vector<std::string>{"c LOG: two", "a LOG: two"}));
    EXPECT_EQ(log_consumer::linked_list(), &c);
    EXPECT_EQ(c.next, &a);
}

TEST_F(Log, ConsoleSinksWriteTheLineAndANewline)
{
    {
        testing::internal::CaptureStdout();
        stdout_log_consumer sink;
        _logprintf("to %s", "stdout");
        fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "LOG: to stdout\n");
    }
    {
        testing::internal::CaptureStderr();
        log_consumer sink;
        _logprintf("to %s", "stderr");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "LOG: to stderr\n");
    }
}

TEST_F(Log, FileSinkTruncatesWritesHeaderFirstAndFlushesEveryLine)
{
    // Named per process: several build trees may run this test at once.
    const std::string path =
        testing::TempDir() + "orvane_log_test_" + std::to_string(getpid()) + ".log";
    {
        std::ofstream(path) << "left from an earlier run\n";
    }
    {
        file_log_consumer sink("------ header ------", path.c_str());
        _logprintf("line %d", 1);
        EXPECT_EQ(read_file(path), "------ header ------\nLOG: line 1\n")
            << "the line is on disk while the sink is still open";
    }
    _logprintf("after the sink is gone");
    EXPECT_EQ(read_file(path), "------ header ------\nLOG: line 1\n");
    remove(path.c_str());
}

TEST_F(Log, UnopenableFileSinkIsSilentAndOthersStillReceive)
{
    capturing_sink other(lines);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    {
        const std::string path = testing::TempDir() + "no_such_directory/orvane.log";
        file_log_consumer sink("header", path.c_str());
        EXPECT_EQ(sink.file, nullptr);
        EXPECT_EQ(log_consumer::linked_list(), &sink) << "the silent sink stays registered";
        _logprintf("still delivered");
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(lines, std::vector<std::string>{"LOG: still delivered"});
}

// Returns value once the other logging thread has reached the same point, so
// both threads sit between choosing their channel and writing their line.
int meet(std::barrier<>& both, int value)
{
    both.arrive_and_wait();
    return value;
}

// Two threads log on different channels at once: every line must carry its own
// thread's channel and arrive whole, in each thread's order.
TEST_F(Log, ThreadsKeepTheirOwnChannelAndLinesStayWhole)
{
    constexpr int lines_per_thread = 500;
    ORVANE_LOG_ENABLE("test_thread_a");
    ORVANE_LOG_ENABLE("test_thread_b");
    capturing_sink sink(lines);

    std::barrier<> both(2);
    std::thread a([&] {
        for(int i = 0; i < lines_per_thread; i++)
            ORVANE_LOG("test_thread_a", "from a %d", meet(both, i));
    });
    std::thread b([&] {
        for(int i = 0; i < lines_per_thread; i++)
            ORVANE_LOG("test_thread_b", "from b %d", meet(both, i));
    });
    a.join();
    b.join();

    ASSERT_EQ(lines.size(), 2u * lines_per_thread);
    int next_a = 0;
    int next_b = 0;
    for(const std::string& line : lines)
    {
        if(line == "LOG:test_thread_a from a " + std::to_string(next_a))
            next_a++;
        else if(line == "LOG:test_thread_b from b " + std::to_string(next_b))
            next_b++;
        else
            ADD_FAILURE() << "unexpected line: " << line;
    }
    EXPECT_EQ(next_a, lines_per_thread);
    EXPECT_EQ(next_b, lines_per_thread);
}
