// The game world's readers of peer bits: moves (delta-coded against the
// previous move, with and without their time) and timers. The input is one bit
// stream read as a chain of records, each chosen by a 2-bit code. A changed
// move must pack again to the very bits it was read from, a repeated one must
// be the previous move, and a timer must count down from what it was given.
//
// Every move the server would run (held to what a client sends, as the
// server holds a client's moves) flies one ship of a crowd: six ships on
// almost one point of a server game, so that the moves reach the collision
// code. No move and no server tick may make more pushes than its budget, and
// every ship's state stays finite.
#include "core/packet_stream.h"
#include "core/random_generator.h"
#include "core/type_database.h"
#include "game/game_services.h"
#include "game/grid_database.h"
#include "game/move.h"
#include "game/move_object.h"
#include "game/net_class_registry.h"
#include "game/server_game.h"
#include "game/ship.h"
#include "game/timer.h"
#include "tests/fuzz/fuzz_support.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace orvane;

namespace
{

context* engine;
ServerGame* server;

// The crowd of one input; ship 0 flies the input's moves.
constexpr uint32_t crowd_size = 6;
std::vector<safe_ptr<Ship>> crowd;

void makeCrowd()
{
    server->loadLevel("none");
    crowd.clear();
    for(uint32_t i = 0; i < crowd_size; i++)
    {
        const vec2 position(float(i % 3) * 9.0f, float(i / 3) * 7.0f);
        Ship* const ship = new(__FILE__, __LINE__) Ship(indexed_string(), 0, 0, position, 1.0f);
        ship->addToGame(server);
        ship->setVelocity(vec2(float(i) * 30.0f - 60.0f, float(i % 2) * 40.0f));
        crowd.emplace_back(ship);
    }
}

void checkCrowd()
{
    for(const safe_ptr<Ship>& ship : crowd)
        for(uint32_t state = 0; ship.is_valid() && state < MoveObject::MoveStateCount; state++)
            if(!ship->getMoveState(state).pos.isFinite() || !ship->getMoveState(state).vel.isFinite())
                abort();
}

// The move as the server runs a client's: ship 0 flies it when a client
// could have sent it; then every object's tick now and then.
void fly(const Move& move, uint32_t moves_flown)
{
    if(!move.hasClientTime() || crowd[0].is_null())
        return;
    uint64_t pushes = MoveObject::getPushCount();
    crowd[0]->setCurrentMove(move);
    crowd[0]->idle(ServerIdleControlFromClient);
    if(MoveObject::getPushCount() - pushes > MoveObject::max_pushes_per_move)
        abort();
    checkCrowd();
    if(moves_flown % 4 != 3)
        return;
    pushes = MoveObject::getPushCount();
    server->idle(10);
    if(MoveObject::getPushCount() - pushes > uint64_t(server->getGameObjectList().size()) * MoveObject::max_pushes_per_move)
        abort();
    checkCrowd();
}

// Every bit of a stream's first bit_count bits, as a comparable string.
std::string bits(const uint8_t* buffer, uint32_t from, uint32_t to)
{
    std::string out;
    for(uint32_t bit = from; bit < to; bit++)
        out += char('0' + ((buffer[bit / 8] >> (bit % 8)) & 1));
    return out;
}

void check_move(bit_stream& stream, Move& previous, bool with_time, uint32_t& moves_flown)
{
    const uint32_t start = stream.get_bit_position();
    const bool read_as_same = stream.get_bit_space_available() > 0 && ((stream.get_buffer()[start / 8] >> (start % 8)) & 1);
    Move move = previous;
    move.unpack(stream, with_time);
    if(stream.was_error_detected())
        return;
    const uint32_t end = stream.get_bit_position();
    if(read_as_same)
    {
        // Only the time came; the rest is the previous move's, bit for bit.
        if(memcmp(&move.angle, &previous.angle, sizeof move.angle) != 0 || move.fire != previous.fire)
            abort();
    }
    else
    {
        // A changed move packs again to the very bits it came from, NaN
        // angles included.
        packet_stream again(packet_stream::max_datagram_size);
        move.pack(again, nullptr, with_time);
        if(bits(again.get_buffer(), 0, again.get_bit_position()) != bits(stream.get_buffer(), start, end))
            abort();
    }
    if(with_time && move.time > Move::max_wire_time)
        abort();
    move.holdAngle(previous.angle);
    if(!(move.angle >= 0 && move.angle <= 6.2831855f))
        abort();
    previous = move;
    if(with_time)
        fly(move, moves_flown++);
}

void check_timer(bit_stream& stream)
{
    Timer timer(5);
    read(stream, timer);
    if(stream.was_error_detected())
        return;
    if(timer.getPeriod() == 0 && timer.getCurrent() != 0)
        abort();
    timer.update(timer.getCurrent());
    if(timer.getCurrent() != 0)
        abort();
}

std::vector<fuzz::bytes> make_seeds()
{
    std::vector<fuzz::bytes> seeds;
    packet_stream stream(packet_stream::max_datagram_size);
    Move first;
    first.left = 1.0f;
    first.angle = 2.0f;
    first.time = 40;
    stream.write_integer(3, 2);
    first.pack(stream, nullptr, true);
    stream.write_integer(1, 2);
    first.pack(stream, &first, true);
    stream.write_integer(0, 2);
    write(stream, Timer(300));
    seeds.emplace_back(stream.get_buffer(), stream.get_buffer() + stream.get_next_byte_position());

    // A flight into the crowd and around in it: thrust in turn toward each
    // side, boosted, each move held for a few ticks.
    packet_stream flight(packet_stream::max_datagram_size);
    Move previous;
    for(uint32_t i = 0; i < 20; i++)
    {
        Move move;
        move.right = i % 4 == 0 ? 1.0f : 0.0f;
        move.down = i % 4 == 1 ? 1.0f : 0.0f;
        move.left = i % 4 == 2 ? 1.0f : 0.0f;
        move.up = i % 4 == 3 ? 1.0f : 0.0f;
        move.module0 = true;
        move.time = 32;
        for(uint32_t held = 0; held < 3; held++)
        {
            flight.write_integer(held == 0 ? 3 : 1, 2);
            move.pack(flight, held == 0 ? nullptr : &previous, true);
            previous = move;
        }
    }
    seeds.emplace_back(flight.get_buffer(), flight.get_buffer() + flight.get_next_byte_position());
    return seeds;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::start_with_context(engine, *argc, *argv, make_seeds);
    static type_database db(engine);
    static random_generator random;
    register_orvane_net_classes(db);
    gameServices().typeDatabase = &db;
    gameServices().random = &random;
    server = new(__FILE__, __LINE__) ServerGame(address(named_address::localhost, 0), 128, "fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if(size > 1024)
        return 0;
    fuzz::bytes bytes(data, data + size);
    bit_stream stream(bytes.data(), uint32_t(bytes.size()));
    makeCrowd();
    Move previous;
    uint32_t moves_flown = 0;
    for(int records = 0; records < 64 && !stream.was_error_detected() && stream.get_bit_space_available() >= 2;
        records++)
    {
        const uint32_t code = stream.read_integer(2);
        if(code == 0)
            check_timer(stream);
        else
            check_move(stream, previous, code & 2, moves_flown);
    }
    server->endLevel();
    if(!server->getGameObjectList().is_empty() || server->getGridDatabase()->getNodeCount() != 0)
        abort(); // the crowd left something behind
    return 0;
}
