/*
 * Holds an IPv4 address as a host-order 32-bit host and a 16-bit port. set parses text such as
 * "ip:host:port" and falls back to a DNS lookup when that is allowed. to_string prints the named
 * hosts by name and the others as dotted quads, and to_sockaddr and from_sockaddr convert to and
 * from sockaddr_in, handling byte order. dns_resolve appends every IPv4 result to a caller's
 * array.
 */
#include "notify_sockets/address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>

namespace orvane
{

namespace
{
// Host values are kept in host order; conversion to network order happens only in to_sockaddr.
constexpr uint32_t host_any = 0;
constexpr uint32_t host_localhost = 0x7F000001;
constexpr uint32_t host_broadcast = 0xFFFFFFFF;
// Texts this long or longer are refused.
constexpr size_t max_text_length = 256;

uint32_t named_host(named_address name)
{
    switch(name)
    {
    case named_address::localhost:
        return host_localhost;
    case named_address::broadcast:
        return host_broadcast;
    case named_address::any:
    // none and any both give host 0.
    case named_address::none:
        break;
    }
    return host_any;
}

bool has_ip_prefix(const char* text)
{
    // The prefix test is case-insensitive; && stops at a short string's terminator before reading
    // past it.
    return (text[0] == 'I' || text[0] == 'i') && (text[1] == 'P' || text[1] == 'p') && text[2] == ':';
}

// A port part read as a decimal number; text that is not a number reads as 0.
// False for numbers outside 0..65535, which a 16-bit port cannot hold.
bool read_port(const char* text, uint16_t* port)
{
    // strtol stops at the first non-digit, so "80x" reads as 80 and "" as 0; "-1" and "70000" are
    // refused.
    const long value = strtol(text, nullptr, 10);
    if(value < 0 || value > 0xFFFF)
        return false;
    *port = uint16_t(value);
    return true;
}

// A strict dotted quad, in host order.
bool read_dotted_quad(const char* text, uint32_t* host)
{
    in_addr parsed;
    // inet_pton accepts only the full four-part form, so "1.2.3" is not a dotted quad.
    if(inet_pton(AF_INET, text, &parsed) != 1)
        return false;
    *host = ntohl(parsed.s_addr);
    return true;
}
} // namespace

bool sockets_init()
{
    return true;
}

address::address(named_address name, uint16_t port) : _host(named_host(name)), _port(port)
{
}

bool address::set(const char* text, bool allow_lookup, uint16_t port)
{
    // These defaults are set first, so a failed parse leaves the broadcast host and the given
    // port.
    _host = host_broadcast;
    _port = port;
    if(!sockets_init() || !text)
        return false;
    if(has_ip_prefix(text))
        text += 3;
    // Bounding the length to under 256 keeps the strcpy inside host_part.
    if(strnlen(text, max_text_length) >= max_text_length)
        return false;

    char host_part[max_text_length];
    strcpy(host_part, text);
    char* const colon = strchr(host_part, ':');
    if(colon)
    {
        *colon = 0;
        // The port in the text is used only when the caller passes 0: "host:80" with port 9000
        // keeps 9000.
        if(port == 0 && !read_port(colon + 1, &_port))
            return false;
    }

    if(!strcmp(host_part, "broadcast"))
        _host = host_broadcast;
    else if(!strcmp(host_part, "localhost"))
        _host = host_localhost;
    else if(!strcmp(host_part, "any"))
        _host = host_any;
    else if(!read_dotted_quad(host_part, &_host) && allow_lookup)
    {
        array<address> found;
        if(!dns_resolve(host_part, found))
            return false;
        // When a name resolves to several addresses, the first one is used.
        _host = found[0]._host;
    }
    return true;
}

string address::to_string() const
{
    switch(_host)
    {
    case host_broadcast:
        return format_string("broadcast:%d", _port);
    case host_any:
        return format_string("any:%d", _port);
    case host_localhost:
        return format_string("localhost:%d", _port);
    }
    return format_string("%d.%d.%d.%d:%d", int(_host >> 24), int((_host >> 16) & 0xFF),
                         int((_host >> 8) & 0xFF), int(_host & 0xFF), _port);
}

void address::to_sockaddr(sockaddr_in* out) const
{
    memset(out, 0, sizeof *out);
    out->sin_family = AF_INET;
    out->sin_addr.s_addr = htonl(_host);
    out->sin_port = htons(_port);
}

bool address::from_sockaddr(const sockaddr* in)
{
    // Non-IPv4 input is refused and leaves the address unchanged.
    if(in->sa_family != AF_INET)
        return false;
    sockaddr_in ipv4;
    // Copying into a sockaddr_in reads the IPv4 fields without treating the sockaddr pointer as
    // another type.
    memcpy(&ipv4, in, sizeof ipv4);
    _host = ntohl(ipv4.sin_addr.s_addr);
    _port = ntohs(ipv4.sin_port);
    return true;
}

bool address::dns_resolve(const char* name, array<address>& out)
{
    addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    // One entry per address rather than one per socket type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* results = nullptr;
    if(getaddrinfo(name, nullptr, &hints, &results) != 0)
        return false;
    const uint32_t before = out.size();
    for(const addrinfo* entry = results; entry; entry = entry->ai_next)
    {
        address found;
        if(entry->ai_addr && found.from_sockaddr(entry->ai_addr))
        {
            // Results carry no port, since the lookup asked for none.
            found._port = 0;
            out.push_back(found);
        }
    }
    freeaddrinfo(results);
    // Existing entries in out are kept; the result is true only when this lookup appended at least
    // one address.
    return out.size() > before;
}

} // namespace orvane
