#pragma once
// The game's info datagrams: how the server browser finds servers and asks
// for their details without connecting. Each is one bit stream, the kind
// first as 8 bits; u64 and u32 values are plain 64- and 32-bit fields, a text
// is the bit stream's counted text (a ranged length 0..max, then the bytes),
// a bool one bit:
//
//   32 ping            nonce u64, version text (at most 255)         browser
//   33 ping response   nonce u64 (echoed), identity token u32        server
//   34 query           nonce u64, identity token u32 (from the ping
//                      response)                                     browser
//   35 query response  nonce u64 (echoed), host name text (at most
//                      20), player count u32, maximum players u32,
//                      dedicated bool, password required bool        server
//
// The token is the server endpoint's identity token of the sender's address
// and the nonce: a server can compute it again, and only the holder of the
// address saw it, so a query with a good token comes from where the ping
// came from.
//
// Each reader reads its kind's fields after the kind byte and returns false
// when the stream runs short or a field is out of range; what was read is
// then not to be used.

#include <cstdint>

namespace orvane
{

class bit_stream;

// The version this program speaks; pings carry it, and so does the connect
// request to the master server.
constexpr const char* orvane_version_string = "ORVANE CORE 1.5";

enum InfoPacketType : uint8_t
{
    PingPacket = 32,
    PingResponsePacket = 33,
    QueryPacket = 34,
    QueryResponsePacket = 35,
};

struct PingInfo
{
    static constexpr uint32_t max_version_length = 255;
    uint64_t nonce = 0;
    // The text as read: versionLength bytes, which may hold a zero byte.
    char version[max_version_length + 1] = "";
    uint32_t versionLength = 0;
};

// True when the ping carries this program's version, byte for byte.
bool isThisVersion(const PingInfo& ping);

struct PingResponseInfo
{
    uint64_t nonce = 0;
    uint32_t token = 0;
};

struct QueryInfo
{
    uint64_t nonce = 0;
    uint32_t token = 0;
};

struct QueryResponseInfo
{
    static constexpr uint32_t max_host_name_length = 20;
    uint64_t nonce = 0;
    char hostName[max_host_name_length + 1] = "";
    uint32_t playerCount = 0;
    uint32_t maxPlayers = 0;
    bool dedicated = false;
    bool passwordRequired = false;
};

// Each writer puts the kind and the fields; a text longer than its bound is
// cut to it.
void writePing(bit_stream& stream, uint64_t nonce, const char* version);
void writePingResponse(bit_stream& stream, uint64_t nonce, uint32_t token);
void writeQuery(bit_stream& stream, uint64_t nonce, uint32_t token);
void writeQueryResponse(bit_stream& stream, uint64_t nonce, const char* hostName, uint32_t playerCount,
                        uint32_t maxPlayers, bool dedicated, bool passwordRequired);

bool readPing(bit_stream& stream, PingInfo& info);
bool readPingResponse(bit_stream& stream, PingResponseInfo& info);
bool readQuery(bit_stream& stream, QueryInfo& info);
bool readQueryResponse(bit_stream& stream, QueryResponseInfo& info);

} // namespace orvane
