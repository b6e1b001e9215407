// No test here sends anything or needs a name server: lookups use numeric
// forms and "localhost" only.
#include "notify_sockets/address.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <string>

using namespace orvane;

TEST(Address, ParsesTheTextForms)
{
    struct parse_case
    {
        const char* text;
        bool allow_lookup;
        uint16_t port;
        bool result;
        uint32_t host;
        uint16_t expected_port;
    };
    const std::string longest(255, '1');
    const std::string too_long(256, '1');
    // Rows give the text, whether a lookup is allowed and the port argument, then the expected
    // result, host and port. The IP: prefix matches in any letter case. A failure or a name left
    // unresolved gives host 0xFFFFFFFF. A non-zero port argument wins over the text's port, and
    // the null row keeps its argument 3 even though it fails.
    const parse_case cases[] = {
        {"IP:localhost:28000", true, 0, true, 0x7F000001, 28000},
        {"ip:10.1.2.3:5", true, 28000, true, 0x0A010203, 28000},  // the text's port only when none is given
        {"iP:any:28000", true, 0, true, 0, 28000},
        {"any", true, 0, true, 0, 0},
        {"broadcast:9", true, 0, true, 0xFFFFFFFF, 9},
        {"10.1.2.3", true, 4000, true, 0x0A010203, 4000},
        {"10.1.2.3:4001", true, 0, true, 0x0A010203, 4001},
        {"192.168.1.20:x", true, 0, true, 0xC0A80114, 0},         // a port part that is no number reads as 0
        {"1.2.3.4:65535", true, 0, true, 0x01020304, 65535},
        {"1.2.3.4:65536", true, 0, false, 0xFFFFFFFF, 0},           // does not fit a port
        {"1.2.3.4:-1", true, 0, false, 0xFFFFFFFF, 0},
        {"1.2.3.4:99999999999999999999", true, 7, true, 0x01020304, 7}, // ignored: a port was given
        {"Localhost:5", false, 0, true, 0xFFFFFFFF, 5},           // keywords are exact; no lookup allowed
        {"some.name", false, 0, true, 0xFFFFFFFF, 0},
        {"10.1", true, 0, true, 0x0A000001, 0},                     // the resolver reads short numeric forms
        {"IP::77", false, 0, true, 0xFFFFFFFF, 77},
        {longest.c_str(), false, 0, true, 0xFFFFFFFF, 0},
        {too_long.c_str(), true, 0, false, 0xFFFFFFFF, 0},
        {nullptr, true, 3, false, 0xFFFFFFFF, 3},
    };
    for(const parse_case& c : cases)
    {
        SCOPED_TRACE(c.text ? std::string(c.text).substr(0, 40) : "null");
        // Starts from localhost port 1, so each expected host and port is one that set() wrote.
        address parsed(named_address::localhost, 1);
        EXPECT_EQ(parsed.set(c.text, c.allow_lookup, c.port), c.result);
        EXPECT_EQ(parsed.get_host(), c.host);
        EXPECT_EQ(parsed.get_port(), c.expected_port);
    }
}

TEST(Address, PrintsNamedHostsByName)
{
    struct print_case
    {
        address value;
        const char* text;
    };
    // Both any and none print as any; named hosts print by keyword, and all others in dotted form.
    const print_case cases[] = {
        {address(named_address::any, 0), "any:0"},
        {address(named_address::none, 12), "any:12"},
        {address(named_address::localhost, 28000), "localhost:28000"},
        {address(named_address::broadcast, 65535), "broadcast:65535"},
    };
    for(const print_case& c : cases)
        EXPECT_STREQ(c.value.to_string().c_str(), c.text);

    address other;
    other.set_host(0xC0A80114);
    other.set_port(28000);
    EXPECT_STREQ(other.to_string().c_str(), "192.168.1.20:28000");
    other.set_host(0x01020304);
    other.set_port(0);
    EXPECT_STREQ(other.to_string().c_str(), "1.2.3.4:0");
}

TEST(Address, ComparesAndHashes)
{
    address a;
    a.set_host(0x01020304);
    a.set_port(1);
    // The expected value is the host XOR the port shifted up 8 bits, 0x01020304 ^ 0x0100, and the
    // free hash() gives the same.
    EXPECT_EQ(a.hash(), 0x01020204u);
    EXPECT_EQ(hash(a), 0x01020204u);

    address same_host = a;
    same_host.set_port(2);
    EXPECT_FALSE(a == same_host);
    // is_same_host looks at the host alone, while == also needs the ports to match.
    EXPECT_TRUE(a.is_same_host(same_host));
    same_host.set_port(1);
    EXPECT_TRUE(a == same_host);
    EXPECT_FALSE(a.is_same_host(address(named_address::localhost, 1)));

    const address unset;
    EXPECT_EQ(unset.get_host(), 0u);
    EXPECT_EQ(unset.get_port(), 0u);
}

TEST(Address, ConvertsToAndFromTheSystemForm)
{
    address a;
    a.set_host(0xC0A80114);
    a.set_port(28000);
    sockaddr_in system;
    // Host and port land in network byte order, hence htonl and htons in the checks.
    a.to_sockaddr(&system);
    EXPECT_EQ(system.sin_family, AF_INET);
    EXPECT_EQ(system.sin_addr.s_addr, htonl(0xC0A80114));
    EXPECT_EQ(system.sin_port, htons(28000));

    address back;
    // The round trip through the system form gives back an address equal to the first.
    EXPECT_TRUE(back.from_sockaddr(reinterpret_cast<const sockaddr*>(&system)));
    EXPECT_TRUE(back == a);

    sockaddr_in6 ipv6 = {};
    ipv6.sin6_family = AF_INET6;
    ipv6.sin6_port = htons(5);
    EXPECT_FALSE(back.from_sockaddr(reinterpret_cast<const sockaddr*>(&ipv6)));
    EXPECT_TRUE(back == a) << "another family leaves the address as it was";
}

TEST(Address, ResolvesLocalNamesWithPortZero)
{
    array<address> found;
    found.push_back(address(named_address::broadcast, 9));
    // Every resolved entry is added after the existing one, with port 0, and one of them is
    // 127.0.0.1.
    ASSERT_TRUE(address::dns_resolve("localhost", found));
    ASSERT_GE(found.size(), 2u);
    EXPECT_TRUE(found[0] == address(named_address::broadcast, 9)) << "results are appended";
    bool has_loopback = false;
    for(uint32_t index = 1; index < found.size(); index++)
    {
        EXPECT_EQ(found[index].get_port(), 0u);
        has_loopback |= found[index].get_host() == 0x7F000001;
    }
    EXPECT_TRUE(has_loopback);

    array<address> numeric;
    // A numeric form resolves without a name server, to a single entry.
    ASSERT_TRUE(address::dns_resolve("127.0.0.2", numeric));
    ASSERT_EQ(numeric.size(), 1u) << "one entry per address, not per socket type";
    EXPECT_EQ(numeric[0].get_host(), 0x7F000002u);
}
