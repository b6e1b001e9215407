#pragma once
// An IPv4 endpoint: parsed from the command line and the options, shown in
// the server browser, carried in master-server messages and introductions,
// and the key of the connection tables. A plain value, copied as its bytes.

#include "core/array.h"
#include "core/string.h"

#include <cstdint>

struct sockaddr;
struct sockaddr_in;

namespace orvane
{

enum class named_address : uint32_t
{
    any = 0,       // host 0
    localhost = 1, // 127.0.0.1
    broadcast = 2, // 255.255.255.255
    none = 3,      // host 0
};

// Prepares the platform's socket layer; there is nothing to prepare here.
bool sockets_init();

class address
{
public:
    // The default is none, port 0.
    address(named_address name = named_address::none, uint16_t port = 0);

    // Parses "[IP:]host[:port]". The "IP:" prefix may be in either case; the
    // host is "broadcast", "localhost" or "any" (compared exactly), a dotted
    // quad, or, when allow_lookup is set, a name for the resolver. The text's
    // port is used only when port is 0; a text without one keeps port.
    // Returns false, leaving host 255.255.255.255 and the port argument, for
    // text of 256 characters or more, a port above 65535, or a name the
    // resolver does not know. Without lookups an unreadable host stays
    // 255.255.255.255 and the call succeeds.
    bool set(const char* text, bool allow_lookup, uint16_t port);

    // "broadcast:%d", "any:%d", "localhost:%d" or "%d.%d.%d.%d:%d" (most
    // significant byte first), the number being the port.
    string to_string() const;

    bool operator==(const address& other) const { return _host == other._host && _port == other._port; }
    bool is_same_host(const address& other) const { return _host == other._host; }
    uint32_t hash() const { return _host ^ (uint32_t(_port) << 8); }

    // Host order: 127.0.0.1 is 0x7F000001.
    uint32_t get_host() const { return _host; }
    void set_host(uint32_t host) { _host = host; }
    uint16_t get_port() const { return _port; }
    void set_port(uint16_t port) { _port = port; }

    // The operating system's form, in network byte order.
    void to_sockaddr(sockaddr_in* out) const;
    // Takes host and port from an IPv4 socket address; any other family
    // leaves the address unchanged and returns false.
    bool from_sockaddr(const sockaddr* in);

    // Appends every IPv4 address of name, with port 0, as the host-name
    // resolver gives them; true when at least one was found.
    static bool dns_resolve(const char* name, array<address>& out);

private:
    uint32_t _host;
    uint16_t _port;
};

// The key hash of the hash tables.
inline uint32_t hash(const address& key)
{
    return key.hash();
}

} // namespace orvane
