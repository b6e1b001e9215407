#pragma once
// What the fuzz targets of the game's network readers share: a client game,
// the client's tick of every object it holds, and the packets of an input.

#include "core/packet_stream.h"
#include "game/game.h"
#include "game/game_object.h"
#include "game/move.h"

#include <cstddef>
#include <cstdint>

namespace fuzz
{

// A client game on 127.0.0.1 whose clock moves only by idle().
class client_game : public orvane::Game
{
public:
    client_game() : Game(orvane::address(orvane::named_address::localhost, 0)) {}
    bool isServer() override { return false; }
    void idle(uint32_t ms) override { mCurrentTime += ms; }
};

// A 32 ms tick of the client: its clock, then every object it holds run as
// a remote object on its current move.
inline void run_client_tick(orvane::Game& client)
{
    client.idle(32);
    for(uint32_t i = 0; i < client.getGameObjectList().size(); i++)
    {
        orvane::GameObject* const object = client.getGameObjectList()[i];
        orvane::Move move = object->getCurrentMove();
        move.time = 32;
        object->setCurrentMove(move);
        object->idle(orvane::ClientIdleMainRemote);
    }
}

// Hands the packets of data[at, size), each [length, u16 little-endian][that
// many bytes], to read(number, stream) in order, numbered from 1: at most
// max_packets of them, stopping at one that runs past the input or is longer
// than a datagram, or once read returns false.
template<typename Reader>
void read_packets(const uint8_t* data, size_t size, size_t at, int max_packets, Reader read)
{
    for(int packets = 0; packets < max_packets && at + 2 <= size; packets++)
    {
        const size_t length = data[at] | (size_t(data[at + 1]) << 8);
        at += 2;
        if(length > size - at || length > orvane::packet_stream::max_datagram_size)
            return;
        orvane::packet_stream stream(orvane::packet_stream::max_datagram_size);
        stream.set_from_buffer(data + at, uint32_t(length));
        at += length;
        if(!read(uint32_t(packets + 1), stream))
            return;
    }
}

} // namespace fuzz
