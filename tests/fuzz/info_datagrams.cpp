// The game's info datagrams (pings, queries and their answers) as a server
// game and a client game read them, over a fake 127.0.0.1 network (no real
// sockets). Each input is one datagram; the first byte chooses where it goes
// and how:
//
//   control bit 0  0: to the server game, 1: to the client game
//   control bit 1  write the server's identity token for the sender and the
//                  datagram's nonce over bytes 9..12, so that queries reach
//                  the answer behind the token check
//
// The datagram comes from the fuzzer's own port. Whatever a game answers to an
// info datagram must be a ping or query response no larger than those
// datagrams can be, and the server browser must only ever see host names of
// at most 20 characters. A server takes connections, so the endpoint answers
// a handshake datagram itself; those answers are the endpoint's own fuzz
// target's to judge.
#include "core/packet_stream.h"
#include "game/game_net_interface.h"
#include "game/game_services.h"
#include "game/lan_info.h"
#include "game/server_browser.h"
#include "game/server_game.h"
#include "notify_sockets/notify_socket.h"
#include "tests/fuzz/fuzz_game.h"
#include "tests/fuzz/fuzz_sockets.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>
#include <cstring>

using namespace orvane;

namespace
{

constexpr uint16_t fuzzer_port = 40000;
// Kind, nonce, a 20-character name and its 5-bit length, two counts, two bits.
constexpr size_t largest_answer = 1 + 8 + (5 + 20 * 8 + 64 + 2 + 7) / 8;

class CheckingBrowser : public ServerBrowser
{
public:
    void gotPingResponse(const address&, uint64_t, uint32_t) override {}
    void gotQueryResponse(const address&, uint64_t, const char* hostName, uint32_t, uint32_t, bool, bool) override
    {
        if(strlen(hostName) > QueryResponseInfo::max_host_name_length)
            abort(); // a host name longer than its bound reached the browser
    }
    void addPingServers(const array<uint32_t>&, const array<address>&) override {}
};

context* engine;
ServerGame* server;
fuzz::client_game* client;

uint16_t portOf(Game* game)
{
    return game->getNetInterface()->get_socket()->get_first_bound_interface_address().get_port();
}

fuzz::bytes ping(uint64_t nonce, const char* version)
{
    packet_stream stream(packet_stream::max_datagram_size);
    writePing(stream, nonce, version);
    return fuzz::bytes(stream.get_buffer(), stream.get_buffer() + stream.get_next_byte_position());
}

std::vector<fuzz::bytes> make_seeds()
{
    std::vector<fuzz::bytes> seeds;
    const auto seed = [&](uint8_t control, const fuzz::bytes& datagram) {
        fuzz::bytes input{control};
        fuzz::append(input, datagram);
        seeds.push_back(input);
    };
    seed(0, ping(7, orvane_version_string));
    seed(0, ping(7, "ORVANE CORE 1.4"));
    fuzz::bytes query{QueryPacket};
    fuzz::append_u64(query, 7);
    fuzz::append_u32(query, 0);
    seed(2, query);
    packet_stream answer(packet_stream::max_datagram_size);
    writeQueryResponse(answer, 7, "a host name of thirty letters!", 3, 16, true, false);
    seed(1, fuzz::bytes(answer.get_buffer(), answer.get_buffer() + answer.get_next_byte_position()));
    fuzz::bytes pingAnswer{PingResponsePacket};
    fuzz::append_u64(pingAnswer, 7);
    fuzz::append_u32(pingAnswer, 99);
    seed(1, pingAnswer);
    return seeds;
}

// The identity token of the fuzzer's port and the datagram's nonce.
void writeToken(fuzz::bytes& datagram)
{
    if(datagram.size() < 13)
        return;
    uint64_t nonce = 0;
    for(int i = 0; i < 8; i++)
        nonce |= uint64_t(datagram[1 + i]) << (8 * i);
    const address sender(named_address::localhost, fuzzer_port);
    const uint32_t token = server->getNetInterface()->get_socket()->compute_client_identity_token(sender, nonce);
    for(int i = 0; i < 4; i++)
        datagram[9 + i] = uint8_t(token >> (8 * i));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::fake_network::install();
    fuzz::start_with_context(engine, *argc, *argv, make_seeds);
    ORVANE_LOG_ENABLE("orvane_net");
    static CheckingBrowser browser;
    gameServices().serverBrowser = &browser;
    server = new(__FILE__, __LINE__) ServerGame(address(named_address::localhost, 0), 128, "fuzzed host");
    client = new(__FILE__, __LINE__) fuzz::client_game();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if(size < 2 || size > packet_stream::max_datagram_size + 1)
        return 0;
    const uint8_t control = data[0];
    fuzz::bytes datagram(data + 1, data + size);
    if(control & 2)
        writeToken(datagram);
    Game* const target = (control & 1) ? static_cast<Game*>(client) : server;
    gameServices().settings.dedicated = control & 4;
    fuzz::fake_network::clear();
    fuzz::fake_network::tapped.clear();
    fuzz::fake_network::tapping = true;
    fuzz::fake_network::deliver(portOf(target), fuzzer_port, datagram.data(), datagram.size());
    target->getNetInterface()->process_socket();
    fuzz::fake_network::tapping = false;
    if(datagram[0] < first_info_packet_type)
        return 0;
    for(const auto& [port, sent] : fuzz::fake_network::tapped)
    {
        const uint8_t kind = sent.bytes.empty() ? 0 : sent.bytes[0];
        if(kind != PingResponsePacket && kind != QueryResponsePacket)
            abort(); // an answer of another kind
        if(sent.bytes.size() > largest_answer || port != fuzzer_port)
            abort(); // an answer larger than its layout, or to someone else
    }
    return 0;
}
