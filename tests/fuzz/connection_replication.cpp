// Object replication between a source connection (the host) and a target
// connection (the initiator). The source replicates objects of two classes
// whose fields use different codecs: integers, a raw float, a ranged integer,
// an enumeration, a text, a bool, a unit float and a weak reference to
// another replicated object. The input is read as a list of operations on
// the pair: objects created, changed, linked, destroyed and moved in and out
// of scope on the source, packets sent each way with their fates (a packet
// delivered is read by the peer at once; the sender learns each fate in
// sending order, as late as the input decides), and replication restarted.
//
// Mode 0 only drives the source. Neither side may end its connection, and
// once the input is over and the link turns clean every replica equals its
// original: the at-rest check.
//
// Mode 1 also feeds the target raw replication blocks behind an empty valid
// payload of the layers below, so the record reader sees arbitrary bits. The
// target must end its connection exactly when it refuses a block, and what
// it keeps must be replicas that the codecs can produce.
//
// Input: [mode, bit 0][operation]...
//   operation byte b: kind b % op_count, argument b / op_count; some kinds
//   read more bytes (see run_operation).
#include "core/base_type_io.h"
#include "core/net_type_io.h"

#include "core/context.h"
#include "core/packet_stream.h"
#include "core/type_database.h"
#include "replicator/connection_rate.h"
#include "replicator/net_interface.h"
#include "replicator/replicant_connection.h"
#include "tests/fuzz/fuzz_connections.h"
#include "tests/fuzz/fuzz_sockets.h"
#include "tests/fuzz/fuzz_support.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

using namespace orvane;

namespace
{

// ---- replicated classes -----------------------------------------------------

class ship : public net_object
{
public:
    // Dirty states.
    enum : uint32_t
    {
        motion,  // value, x
        side,    // team, kind
        escort,  // partner
        label,   // name, flag
        shading, // shade
    };

    type_record* get_type_record() const override { return get_global_type_record(this); }

    unsigned int value = 0;
    float x = 0;
    int_ranged<-1, 15> team;
    enumeration<5> kind;
    safe_ptr<ship> partner;
    string name;
    bool flag = false;
    unit_float<7> shade = unit_float<7>(0.0f);
};

class beacon : public net_object
{
public:
    type_record* get_type_record() const override { return get_global_type_record(this); }
    unsigned short code = 0;
    bool lit = false;
};

// Never replicated by the source; a peer that creates one is refused.
class decoy : public net_object
{
public:
    type_record* get_type_record() const override { return get_global_type_record(this); }
    bool on_replicant_add(replicant_connection*) override { return false; }
    unsigned int value = 0;
};

// Class indices: three classes take 2 bits, so index 3 names no class.
enum : uint32_t
{
    ship_class,
    beacon_class,
    decoy_class,
};

// The member's address in an object of C placed at address 0: its offset.
template <typename C, typename T>
T* member_at_zero(T C::*member)
{
    const C probe{};
    const char* const member_address = reinterpret_cast<const char*>(&(probe.*member));
    return reinterpret_cast<T*>(uintptr_t(member_address - reinterpret_cast<const char*>(&probe)));
}

void register_classes(type_database& db)
{
    type_record* const no_super = get_global_type_record<empty_type>();
    db.begin_class("ship", get_global_type_record<ship>(), no_super, true);
    db.add_public_slot("value", member_at_zero(&ship::value), ship::motion);
    db.add_public_slot("x", member_at_zero(&ship::x), ship::motion);
    db.add_public_slot("team", member_at_zero(&ship::team), ship::side);
    db.add_public_slot("kind", member_at_zero(&ship::kind), ship::side);
    db.add_public_slot("partner", member_at_zero(&ship::partner), ship::escort);
    db.add_public_slot("name", member_at_zero(&ship::name), ship::label);
    db.add_public_slot("flag", member_at_zero(&ship::flag), ship::label);
    db.add_public_slot("shade", member_at_zero(&ship::shade), ship::shading);
    db.end_class();
    db.begin_class("beacon", get_global_type_record<beacon>(), no_super, true);
    db.add_public_slot("code", member_at_zero(&beacon::code), 0);
    db.add_public_slot("lit", member_at_zero(&beacon::lit), 0);
    db.end_class();
    db.begin_class("decoy", get_global_type_record<decoy>(), no_super, true);
    db.add_public_slot("value", member_at_zero(&decoy::value), 0);
    db.end_class();
}

// Field values derived from one 32-bit seed: the float takes any bit pattern
// (NaN included), the unit float runs a little past both ends of 0..1.
void set_ship_fields(ship& s, uint32_t states, uint32_t seed)
{
    if(states & (1u << ship::motion))
    {
        s.value = seed;
        s.x = std::bit_cast<float>(seed * 2654435761u);
    }
    if(states & (1u << ship::side))
    {
        s.team = int(seed % 17) - 1;
        s.kind = enumeration<5>((seed >> 5) % 5);
    }
    if(states & (1u << ship::label))
    {
        char text[32];
        const uint32_t length = (seed >> 8) % 31;
        for(uint32_t i = 0; i < length; i++)
            text[i] = char('a' + (seed >> (i % 24)) % 26);
        text[length] = 0;
        s.name.set(text);
        s.flag = (seed & 1) != 0;
    }
    if(states & (1u << ship::shading))
        s.shade = unit_float<7>(float(int(seed & 0xFFF) - 0x200) / 3000.0f);
}

void set_beacon_fields(beacon& b, uint32_t seed)
{
    b.code = uint16_t(seed);
    b.lit = (seed >> 16) & 1;
}

// ---- owners -----------------------------------------------------------------

// What a side sent last, numbered from 1.
struct outbox
{
    fuzz::bytes last;
    uint32_t count = 0;

    bool keep(const uint8_t* bytes, uint32_t size, uint32_t* sequence)
    {
        last.assign(bytes, bytes + size);
        *sequence = ++count;
        return true;
    }
};

// The source's manager: a real one, so that dirty states reach the records
// through its dirty list, but its packets stay here. Made once: its endpoint
// makes a key, which is too slow to repeat per input.
class source_manager : public net_interface
{
public:
    bool send_to_connection(uint32_t, const uint8_t* bytes, uint32_t size, uint32_t* sequence) override
    {
        return sent.keep(bytes, size, sequence);
    }
    void disconnect(net_connection* connection, ref_ptr<byte_buffer>&) override
    {
        connection->set_connection_state(connection_disconnected);
    }
    outbox sent;
};

class target_owner : public net_connection_owner
{
public:
    orvane::time get_process_start_time() const override { return orvane::time(1000); }
    bool send_to_connection(uint32_t, const uint8_t* bytes, uint32_t size, uint32_t* sequence) override
    {
        return sent.keep(bytes, size, sequence);
    }
    void disconnect(net_connection* connection, ref_ptr<byte_buffer>&) override
    {
        connection->set_connection_state(connection_disconnected);
    }
    outbox sent;
};

context* engine;
type_database* database;
source_manager* manager;

// ---- the pair -----------------------------------------------------------------

struct source_object
{
    net_object* object;
    bool is_ship;
    bool in_scope;
};

// Puts the objects marked in scope in scope.
class scope_keeper : public net_object
{
public:
    void perform_scope_query(replicant_connection* connection) override
    {
        for(const source_object& o : *objects)
            if(o.in_scope)
                connection->object_in_scope(o.object);
    }
    const std::vector<source_object>* objects = nullptr;
};

// Sends whenever the rate allows, as the game's control layer above does:
// the scope pass runs only for a packet that is sent.
class game_connection : public replicant_connection
{
public:
    explicit game_connection(bool is_initiator) : replicant_connection(is_initiator) {}
    bool is_data_to_transmit() override { return true; }
};

struct link_end
{
    ref_ptr<replicant_connection> connection;
    outbox* sent = nullptr;
    // Fates not yet reported to the sender, oldest first.
    std::deque<bool> unreported;
};

// A source and a target that have exchanged the connect request; the source
// has activated replication, the calls that start it are not yet sent.
// Lifetime: one input.
struct replication_pair
{
    static constexpr size_t max_objects = 24;

    replication_pair()
    {
        owner = new target_owner();
        source.connection = new game_connection(false);
        target.connection = new game_connection(true);
        source.connection->set_interface(manager);
        target.connection->set_interface(owner);
        source.sent = &manager->sent;
        target.sent = &owner->sent;
        fuzz::establish(*target.connection, *source.connection);
        source.connection->set_type_database(database);
        source.connection->set_replicant_from(true);
        target.connection->set_type_database(database);
        target.connection->set_replicant_to(true);
        scope.objects = &objects;
        source.connection->set_scope_object(&scope);
        source.connection->activate_replicating();
    }

    // The connections go first, then the objects they replicated.
    ~replication_pair()
    {
        source.connection = nullptr;
        target.connection = nullptr;
        for(const source_object& o : objects)
            delete o.object;
    }

    bool established() const
    {
        return source.connection->get_connection_state() == connection_established &&
               target.connection->get_connection_state() == connection_established;
    }

    link_end source;
    link_end target;
    ref_ptr<target_owner> owner;
    std::vector<source_object> objects;
    scope_keeper scope;
    bool replicating = true; // activated and not reset since
};

// ---- the link -------------------------------------------------------------------

// Reads bytes on to as a data packet's payload. Returns whether the stream's
// error flag was raised.
bool receive(replicant_connection& to, const uint8_t* bytes, uint32_t size)
{
    packet_stream stream(packet_stream::max_datagram_size);
    stream.set_from_buffer(bytes, size);
    to.on_packet(1, stream);
    if(stream.get_bit_position() > stream.get_stream_bit_size() && !stream.was_error_detected())
        abort(); // read past the end without noticing
    return stream.was_error_detected();
}

void check_replicas(const replication_pair& pair);

// One packet from the end, read at once by the peer when delivered.
void send(replication_pair& pair, link_end& from, bool delivered)
{
    if(&from == &pair.source)
        manager->collapse_dirty_list();
    const uint32_t before = from.sent->count;
    from.connection->check_packet_send(true, orvane::time(1000));
    if(from.sent->count == before)
        return; // nothing to send, or the window is full
    from.unreported.push_back(delivered);
    if(!delivered)
        return;
    link_end& to = &from == &pair.source ? pair.target : pair.source;
    receive(*to.connection, from.sent->last.data(), uint32_t(from.sent->last.size()));
    check_replicas(pair);
}

void report_oldest(link_end& end)
{
    if(end.unreported.empty())
        return;
    const bool delivered = end.unreported.front();
    end.unreported.pop_front();
    end.connection->on_packet_notify(0, delivered);
}

void report_all(replication_pair& pair)
{
    while(!pair.source.unreported.empty())
        report_oldest(pair.source);
    while(!pair.target.unreported.empty())
        report_oldest(pair.target);
}

// Reads block on the target as the replication block of a data packet whose
// lower layers carry nothing: no rate block, a receive delay of 0 and empty
// call blocks.
void feed_raw_block(replication_pair& pair, const uint8_t* block, uint32_t size)
{
    packet_stream packet(packet_stream::max_datagram_size);
    packet.write_bool(false);
    packet.write_integer(0, receive_delay::bit_count);
    packet.write_bool(false);
    packet.write_bool(false);
    packet.write_bytes(block, size);
    const bool refused = receive(*pair.target.connection, packet.get_buffer(), packet.get_next_byte_position());
    const bool ended = pair.target.connection->get_connection_state() != connection_established;
    if(refused != ended)
        abort(); // a refused block must end the connection, and only a refused one
    check_replicas(pair);
}

// ---- checks -------------------------------------------------------------------

float unit_float_round_trip(float value)
{
    packet_stream out(16);
    write(out, unit_float<7>(value));
    packet_stream in(16);
    in.set_from_buffer(out.get_buffer(), out.get_next_byte_position());
    unit_float<7> back(0.0f);
    read(in, back);
    return back;
}

// Every replica the target holds sits in its own slot, belongs to the target
// and holds values its codecs can produce.
void check_replicas(const replication_pair& pair)
{
    replicant_connection& target = *pair.target.connection;
    for(uint32_t slot = 0; slot < replicant_connection::max_replicant_count; slot++)
    {
        net_object* const replica = target.get_local_replicant(slot);
        if(!replica)
            continue;
        if(!replica->is_replicant() || replica->get_replicant_index() != slot ||
           replica->get_source_connection() != &target ||
           replica->get_class_rep() != database->find_type(replica->get_type_record()))
            abort();
        if(dynamic_cast<decoy*>(replica))
            abort(); // its class refuses every replica
        const ship* const s = dynamic_cast<ship*>(replica);
        if(!s)
            continue;
        const float shade = s->shade;
        if(!decltype(s->team)::in_range(s->team) || unsigned(s->kind) >= 5 || !(shade >= 0 && shade <= 1) ||
           s->name.length() > 255)
            abort();
        if(const ship* const partner = s->partner.get_pointer())
            if(partner->get_source_connection() != &target ||
               target.get_local_replicant(partner->get_replicant_index()) != partner)
                abort();
    }
}

const source_object* find_source_object(const replication_pair& pair, const net_object* object)
{
    for(const source_object& o : pair.objects)
        if(o.object == object)
            return &o;
    return nullptr;
}

// The partner of a ship the peer never gets: its reference stays dirty.
bool waits_for_partner(const replication_pair& pair, const source_object& o)
{
    if(!o.is_ship)
        return false;
    const ship* const partner = static_cast<ship*>(o.object)->partner.get_pointer();
    return partner && !find_source_object(pair, partner)->in_scope;
}

// Everything in scope is created and sent; everything else is deleted.
bool at_rest(const replication_pair& pair)
{
    replicant_connection& source = *pair.source.connection;
    if(!source.is_replicating())
        return false;
    const uint32_t busy = replicant_info::not_yet_created | replicant_info::creation_in_flight |
                          replicant_info::kill_pending | replicant_info::killing;
    uint32_t in_scope = 0;
    for(const source_object& o : pair.objects)
    {
        const replicant_info* const info = source.find_replicant_info(o.object);
        if(!o.in_scope)
        {
            if(info)
                return false;
            continue;
        }
        in_scope++;
        const uint32_t waiting = waits_for_partner(pair, o) ? 1u << ship::escort : 0;
        if(!info || (info->flags & busy) || (info->update_mask & ~waiting))
            return false;
    }
    return source.get_replicant_count() == in_scope;
}

net_object* replica_of(const replication_pair& pair, net_object* original)
{
    return pair.target.connection->get_local_replicant(pair.source.connection->get_replicant_index(original));
}

void compare_ships(const replication_pair& pair, ship& original, const ship& replica)
{
    const float shade = original.shade;
    if(replica.value != original.value ||
       std::bit_cast<uint32_t>(replica.x) != std::bit_cast<uint32_t>(original.x) ||
       int(replica.team) != int(original.team) || unsigned(replica.kind) != unsigned(original.kind) ||
       strcmp(replica.name.c_str(), original.name.c_str()) != 0 || replica.flag != original.flag ||
       float(replica.shade) != unit_float_round_trip(shade))
        abort();
    ship* const partner = original.partner.get_pointer();
    net_object* const expected = partner && find_source_object(pair, partner)->in_scope ? replica_of(pair, partner)
                                                                                        : nullptr;
    if(replica.partner.get_pointer() != expected)
        abort();
}

// Every object in scope has a replica equal to it; no other replica exists.
void compare_replicas(replication_pair& pair)
{
    uint32_t expected = 0;
    for(const source_object& o : pair.objects)
    {
        if(!o.in_scope)
            continue;
        expected++;
        net_object* const replica = replica_of(pair, o.object);
        if(!replica)
            abort();
        if(o.is_ship)
        {
            const ship* const copy = dynamic_cast<ship*>(replica);
            if(!copy)
                abort();
            compare_ships(pair, *static_cast<ship*>(o.object), *copy);
            continue;
        }
        const beacon* const copy = dynamic_cast<beacon*>(replica);
        const beacon* const original = static_cast<beacon*>(o.object);
        if(!copy || copy->code != original->code || copy->lit != original->lit)
            abort();
    }
    uint32_t held = 0;
    for(uint32_t slot = 0; slot < replicant_connection::max_replicant_count; slot++)
        held += pair.target.connection->get_local_replicant(slot) != nullptr;
    if(held != expected)
        abort();
}

// The link turns clean: references are sent once more (a reference to a
// replica that was deleted and made again is only sent when it changes, and
// a changed out-of-scope object is deleted on the peer), then packets go both
// ways, all delivered, until the source has nothing left to send.
void settle_and_compare(replication_pair& pair)
{
    if(!pair.replicating)
        pair.source.connection->activate_replicating();
    for(const source_object& o : pair.objects)
        o.object->set_dirty_state(o.is_ship ? ship::escort : 0);
    // The records see the changes only once the dirty list is collapsed.
    manager->collapse_dirty_list();
    for(int round = 0; round < 64; round++)
    {
        report_all(pair);
        if(!pair.established())
            abort();
        if(at_rest(pair))
        {
            compare_replicas(pair);
            return;
        }
        send(pair, pair.source, true);
        send(pair, pair.target, true);
    }
    abort(); // replication did not settle on a clean link
}

// ---- operations -----------------------------------------------------------------

enum : uint8_t
{
    op_create,       // argument bit 0: a beacon; bit 1: out of scope. Then [seed u32].
    op_change,       // [object][states][seed u32]
    op_link,         // [ship][partner: an object index, or none]
    op_destroy,      // [object]
    op_toggle_scope, // [object]
    op_send_source,  // delivered unless argument % 4 is 0
    op_send_target,  // likewise
    op_fate_source,  // reports the source's oldest fate
    op_fate_target,
    op_restart,      // resets replication when active, activates it otherwise
    op_raw_block,    // mode 1 only: [length u16, taken mod 1401][bytes]
    op_count,
};

struct input_reader
{
    const uint8_t* data;
    size_t size;
    size_t next = 0;

    bool done() const { return next >= size; }
    uint8_t byte() { return next < size ? data[next++] : 0; }
    uint32_t u32()
    {
        uint32_t value = 0;
        for(int i = 0; i < 4; i++)
            value |= uint32_t(byte()) << (8 * i);
        return value;
    }
};

void create_object(replication_pair& pair, uint8_t argument, uint32_t seed)
{
    if(pair.objects.size() >= replication_pair::max_objects)
        return;
    const bool is_ship = !(argument & 1);
    net_object* object;
    if(is_ship)
    {
        ship* const s = new ship();
        set_ship_fields(*s, 0xFF, seed);
        object = s;
    }
    else
    {
        beacon* const b = new beacon();
        set_beacon_fields(*b, seed);
        object = b;
    }
    pair.objects.push_back({object, is_ship, !(argument & 2)});
}

void change_object(replication_pair& pair, uint8_t which, uint8_t states, uint32_t seed)
{
    if(pair.objects.empty() || states == 0)
        return;
    const source_object& o = pair.objects[which % pair.objects.size()];
    if(o.is_ship)
        set_ship_fields(*static_cast<ship*>(o.object), states, seed);
    else if(states & 1)
        set_beacon_fields(*static_cast<beacon*>(o.object), seed);
    // States beyond the class's own are marked too: they must be dropped.
    o.object->set_dirty_mask_bits(states);
}

void link_ships(replication_pair& pair, uint8_t which, uint8_t partner)
{
    if(pair.objects.empty())
        return;
    const source_object& o = pair.objects[which % pair.objects.size()];
    if(!o.is_ship)
        return;
    ship* const target = partner < pair.objects.size() && pair.objects[partner].is_ship
                             ? static_cast<ship*>(pair.objects[partner].object)
                             : nullptr;
    static_cast<ship*>(o.object)->partner = target;
    o.object->set_dirty_state(ship::escort);
}

void destroy_object(replication_pair& pair, uint8_t which)
{
    if(pair.objects.empty())
        return;
    const auto position = pair.objects.begin() + which % pair.objects.size();
    net_object* const object = position->object;
    pair.objects.erase(position);
    delete object;
}

void restart(replication_pair& pair)
{
    if(pair.replicating)
        pair.source.connection->reset_replicating();
    else
        pair.source.connection->activate_replicating();
    pair.replicating = !pair.replicating;
}

void run_operation(replication_pair& pair, input_reader& in, bool raw_blocks)
{
    const uint8_t code = in.byte();
    const uint8_t argument = code / op_count;
    switch(code % op_count)
    {
    case op_create:
        create_object(pair, argument, in.u32());
        break;
    case op_change:
    {
        const uint8_t which = in.byte();
        const uint8_t states = in.byte();
        change_object(pair, which, states, in.u32());
        break;
    }
    case op_link:
    {
        const uint8_t which = in.byte();
        link_ships(pair, which, in.byte());
        break;
    }
    case op_destroy:
        destroy_object(pair, in.byte());
        break;
    case op_toggle_scope:
        if(const uint8_t which = in.byte(); !pair.objects.empty())
            pair.objects[which % pair.objects.size()].in_scope ^= true;
        break;
    case op_send_source:
        send(pair, pair.source, argument % 4 != 0);
        break;
    case op_send_target:
        send(pair, pair.target, argument % 4 != 0);
        break;
    case op_fate_source:
        report_oldest(pair.source);
        break;
    case op_fate_target:
        report_oldest(pair.target);
        break;
    case op_restart:
        restart(pair);
        break;
    case op_raw_block:
        if(raw_blocks)
        {
            const uint32_t claimed = (in.byte() | uint32_t(in.byte()) << 8) % 1401;
            const uint32_t length = std::min<size_t>(claimed, in.size - in.next);
            feed_raw_block(pair, in.data + in.next, length);
            in.next += length;
        }
        break;
    }
}

// ---- seeds ----------------------------------------------------------------------

uint8_t op(uint8_t kind, uint8_t argument = 0)
{
    return uint8_t(kind + op_count * argument);
}

// A block of hand-made records: a ship created in slot 5, updated, a beacon in
// slot 9, then the ship deleted.
fuzz::bytes make_raw_block()
{
    packet_stream block(packet_stream::max_datagram_size);
    const uint32_t class_max = database->get_indexed_class_count() - 1;
    block.write_bool(true);
    block.write_integer(1, replicant_connection::slot_width_code_bits); // 4-bit slots
    ship s;
    set_ship_fields(s, 0xFF, 0x1234567);
    block.write_bool(true);
    block.write_integer(5, 4);
    block.write_bool(false);
    block.write_ranged_uint32(ship_class, 0, class_max);
    database->get_indexed_class(ship_class)->write_object_fields(block, &s, 0xFFFFFFFF);
    block.write_bool(true);
    block.write_integer(5, 4);
    block.write_bool(false);
    const uint32_t mask = 1u << ship::label;
    block.write_integer(mask, database->get_indexed_class(ship_class)->state_count);
    database->get_indexed_class(ship_class)->write_object_fields(block, &s, mask);
    beacon b;
    set_beacon_fields(b, 77);
    block.write_bool(true);
    block.write_integer(9, 4);
    block.write_bool(false);
    block.write_ranged_uint32(beacon_class, 0, class_max);
    database->get_indexed_class(beacon_class)->write_object_fields(block, &b, 0xFFFFFFFF);
    block.write_bool(true);
    block.write_integer(5, 4);
    block.write_bool(true);
    block.write_bool(false);
    return fuzz::bytes(block.get_buffer(), block.get_buffer() + block.get_next_byte_position());
}

void append_raw_block(fuzz::bytes& out, const fuzz::bytes& block)
{
    out.push_back(op(op_raw_block));
    fuzz::append_sized(out, block);
}

std::vector<fuzz::bytes> make_seeds()
{
    // Three ships, one escorting another, and a beacon; the start calls go
    // both ways, then changes, a loss, a scope change and a destruction.
    fuzz::bytes source_only = {0};
    for(uint8_t argument : {0, 0, 1, 2})
    {
        source_only.push_back(op(op_create, argument));
        fuzz::append_u32(source_only, 0x9E3779B9u * (argument + 1));
    }
    fuzz::append(source_only, {op(op_link), 1, 0});
    fuzz::append(source_only, {op(op_send_source, 1), op(op_send_target, 1), op(op_fate_source), op(op_fate_target)});
    fuzz::append(source_only, {op(op_send_source, 1), op(op_send_target, 1), op(op_fate_source), op(op_fate_target)});
    fuzz::append(source_only, {op(op_change), 0, 0x1B});
    fuzz::append_u32(source_only, 4242);
    fuzz::append(source_only, {op(op_send_source, 0), op(op_toggle_scope), 2, op(op_send_source, 1),
                               op(op_fate_source), op(op_fate_source)});
    fuzz::append(source_only, {op(op_destroy), 0, op(op_send_source, 1), op(op_restart), op(op_restart),
                               op(op_send_source, 1), op(op_send_target, 1)});

    fuzz::bytes with_blocks = source_only;
    with_blocks[0] = 1;
    append_raw_block(with_blocks, make_raw_block());
    fuzz::bytes cut = make_raw_block();
    cut.resize(cut.size() / 2);
    append_raw_block(with_blocks, cut);

    fuzz::bytes block_only = {1};
    append_raw_block(block_only, make_raw_block());
    return {source_only, with_blocks, block_only};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::enable_logging();
    fuzz::fake_network::install();
    engine = new context();
    engine->set_current_on_thread();
    database = new type_database(engine);
    register_classes(*database);
    manager = new source_manager();
    manager->inc_ref();
    fuzz::write_seeds_if_asked(*argc, *argv, make_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if(size == 0 || size > 8192)
        return 0;
    const bool raw_blocks = data[0] & 1;
    input_reader in{data, size, 1};
    replication_pair pair;
    while(!in.done())
    {
        run_operation(pair, in, raw_blocks);
        if(pair.established())
            continue;
        // Only a refused raw block may end a connection.
        if(!raw_blocks || pair.source.connection->get_connection_state() != connection_established)
            abort();
        return 0;
    }
    if(!raw_blocks)
        settle_and_compare(pair);
    return 0;
}
