/*
 * Writes and reads the info datagrams. The writers put the kind byte themselves, while the readers
 * expect the caller to have read it already to pick the reader, and they report only whether the
 * stream held the rest.
 */
#include "game/lan_info.h"

#include "core/base_type_io.h"
#include "core/bit_stream.h"

#include <cstring>

namespace orvane
{

void writePing(bit_stream& stream, uint64_t nonce, const char* version)
{
    stream.write_integer(PingPacket, 8);
    write(stream, nonce);
    stream.write_c_str(version, PingInfo::max_version_length);
}

void writePingResponse(bit_stream& stream, uint64_t nonce, uint32_t token)
{
    stream.write_integer(PingResponsePacket, 8);
    write(stream, nonce);
    write(stream, token);
}

void writeQuery(bit_stream& stream, uint64_t nonce, uint32_t token)
{
    stream.write_integer(QueryPacket, 8);
    write(stream, nonce);
    write(stream, token);
}

void writeQueryResponse(bit_stream& stream, uint64_t nonce, const char* hostName, uint32_t playerCount,
                        uint32_t maxPlayers, bool dedicated, bool passwordRequired)
{
    stream.write_integer(QueryResponsePacket, 8);
    write(stream, nonce);
    stream.write_c_str(hostName, QueryResponseInfo::max_host_name_length);
    write(stream, playerCount);
    write(stream, maxPlayers);
    stream.write_bool(dedicated);
    stream.write_bool(passwordRequired);
}

bool readPing(bit_stream& stream, PingInfo& info)
{
    read(stream, info.nonce);
    // The returned length is kept because the text may contain a zero byte, and strcmp alone stops
    // at the first one.
    info.versionLength = stream.read_c_str(info.version, PingInfo::max_version_length);
    return !stream.was_error_detected();
}

bool isThisVersion(const PingInfo& ping)
{
    // The length is checked first, so a text with extra bytes after a zero byte passes strcmp but
    // fails here. Example: "ORVANE CORE 1.5" followed by a zero and more bytes reads with a length
    // above 15 and is refused.
    return ping.versionLength == strlen(orvane_version_string) && strcmp(ping.version, orvane_version_string) == 0;
}

bool readPingResponse(bit_stream& stream, PingResponseInfo& info)
{
    read(stream, info.nonce);
    read(stream, info.token);
    return !stream.was_error_detected();
}

bool readQuery(bit_stream& stream, QueryInfo& info)
{
    read(stream, info.nonce);
    read(stream, info.token);
    return !stream.was_error_detected();
}

bool readQueryResponse(bit_stream& stream, QueryResponseInfo& info)
{
    read(stream, info.nonce);
    // Unlike the version, the host name's read length is not kept.
    stream.read_c_str(info.hostName, QueryResponseInfo::max_host_name_length);
    read(stream, info.playerCount);
    read(stream, info.maxPlayers);
    // The bools are single bits, read in the order writeQueryResponse wrote them.
    info.dedicated = stream.read_bool();
    info.passwordRequired = stream.read_bool();
    return !stream.was_error_detected();
}

} // namespace orvane
