// One node of the end-to-end network checks: a real process that opens real
// sockets on 127.0.0.1 and runs the whole connection stack (endpoint,
// handshake, sequenced packets, rate control, remote calls).
//
//   echo_node --role host   [--address 127.0.0.1:0] [--connections N] ...
//   echo_node --role client  --address 127.0.0.1:PORT [--connections N] ...
//   echo_node --role introducer [--address 127.0.0.1:0]
//   echo_node --role host|client --via 127.0.0.1:PORT ...
//
// The host accepts echo connections and sends every call it receives back
// to its sender with the same guarantee. A client opens N connections, each
// from its own endpoint, sends a steady stream of calls of every guarantee
// for --seconds, then a closing call, and checks what came back: every
// ordered call once and in order, every guaranteed call once, unguaranteed
// calls at most once. Both ends check what they receive.
//
// Every verdict waits for what the stack promises and nothing more:
// guaranteed calls arrive in any order, so the client waits for all of them
// (not only for the host's ordered answer to its closing call), and a
// disconnect or a process's exit is one datagram that may be lost, so each
// connection ends with a farewell exchange of ordered calls (see
// echo_connection::farewell) and nobody's verdict waits for a disconnect.
//
// With --via, host and client each keep a link to an introducer instead,
// which arranges an introduced connection between them; the echo run then
// goes over that connection.
//
// Each host connection also replicates a few objects of its own to its
// client, changing, replacing and adding them as the ordered calls come in.
// Its answer to the closing call carries a digest of the originals, which
// then stay unchanged; the client's replicas must reach the same digest.
//
// The node talks to the driver through standard output, one line per fact,
// flushed at once ("ready ...", "established ...", "result pass" or
// "result fail"); the exit status is 0 exactly when the result is pass.
// Only addresses on 127.0.0.1 are accepted.

#include "core/base_type_io.h"
#include "core/byte_buffer.h"
#include "core/context.h"
#include "core/log.h"
#include "core/ref_object.h"
#include "core/time.h"
#include "core/type_database.h"
#include "notify_sockets/address.h"
#include "notify_sockets/notify_socket.h"
#include "replicator/net_interface.h"
#include "replicator/net_object.h"
#include "replicator/replicant_connection.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace orvane;

namespace
{

constexpr uint32_t echo_connection_type = 0x0ec40e2e;
// Main-loop pause between ticks, in milliseconds (the server tick).
constexpr uint32_t tick_ms = 5;
// Data packets every 50 ms, up to 500 bytes each.
constexpr uint32_t packet_period_ms = 50;
constexpr uint32_t bandwidth = 10000;
// A closing call, the guaranteed echoes or a farewell still missing after
// this long will not come: the host answers the closing call once every
// guaranteed call is in, and everything is resent until it arrives.
constexpr int64_t closing_limit_ms = 10000;
// After the last farewell a host or introducer waits this long, at most,
// for the connections to end, so that its farewell answers go out.
constexpr int64_t linger_limit_ms = 10000;

// The longest pause a correct stack shows at the client's simulated loss,
// which drops each packet the client sends or receives with that chance.
// Packets flow every period both ways, so a lost packet is known lost from
// the next acknowledgement, and its calls go again: an ordered echo waits one
// resend round each time its call or its echo is lost. The limit allows as
// many rounds in a row as happen with a chance of one in a million over the
// run's calls, and never less than 2 s; at modest loss it stays below the
// 5 s of silence that start keep-alive pings, so a stack that waited for
// those would fail it.
int64_t stall_limit_ms(float loss, uint32_t latency_ms, uint32_t calls)
{
    const double round_lost = 1.0 - (1.0 - double(loss)) * (1.0 - double(loss));
    const int64_t round_ms = 2 * int64_t(packet_period_ms + latency_ms) + 100;
    int64_t rounds = 1;
    if(round_lost > 0)
        rounds += int64_t(std::ceil(std::log(1e-6 / std::max(calls, 1u)) / std::log(round_lost)));
    return std::max<int64_t>(2000, rounds * round_ms);
}

enum class node_role
{
    host,
    client,
    introducer,
};

// What the host counts as success.
enum class host_goal
{
    // Every expected connection completes its echo run and says goodbye.
    echo,
    // Every expected connection times out (its client was stopped).
    silence,
};

struct options
{
    node_role role = node_role::host;
    address where = address(named_address::localhost, 0);
    address via;                     // the introducer, when has_via
    bool has_via = false;
    host_goal goal = host_goal::echo;
    uint32_t connections = 1;
    float loss = 0;
    uint32_t latency_ms = 0;
    uint32_t seconds = 2;            // client: length of the call stream
    uint32_t limit_seconds = 120;    // hard end of the process
    uint32_t calls_per_second = 20;  // client: calls of each guarantee
    uint32_t connect_rate = 0;       // client: connections opened a second; 0 all at once
    float min_unguaranteed = 0;      // least fraction of unguaranteed calls to arrive
    bool log = false;
    // Orders the stack allows but rarely shows, made to happen: the host
    // sends the echo of guaranteed call 0 only after its answer to the
    // closing call, as if that echo had been lost and resent; and every
    // disconnect datagram this node sends is lost.
    bool late_echo = false;
    bool lose_disconnects = false;
};

// ---- output to the driver -------------------------------------------------

bool failed = false;

void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void say(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    putchar('\n');
    fflush(stdout);
}

// A broken promise of the stack: reported, and the node ends with a failure.
void fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
void fail(const char* format, ...)
{
    failed = true;
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    say("error %s", text);
}

int64_t now_ms()
{
    return orvane::time::get_monotonic().get_milliseconds();
}

// ---- replicated objects ----------------------------------------------------

// An object the host replicates. States: 0 serial, 1 value.
class echo_object : public net_object
{
public:
    type_record* get_type_record() const override { return get_global_type_record(this); }

    void set_value(uint32_t new_value)
    {
        value = new_value;
        set_dirty_state(1);
    }

    uint32_t serial = 0; // unique per host connection
    uint32_t value = 0;
};

// Puts every object of one host connection in that connection's scope.
class echo_scope : public net_object
{
public:
    void perform_scope_query(replicant_connection* connection) override
    {
        for(const ref_ptr<echo_object>& object : objects)
            connection->object_in_scope(object);
    }

    std::vector<ref_ptr<echo_object>> objects;
};

template <typename C, typename T> T* member_at_zero(T C::*member)
{
    const C probe{};
    const char* const member_address = reinterpret_cast<const char*>(&(probe.*member));
    return reinterpret_cast<T*>(uintptr_t(member_address - reinterpret_cast<const char*>(&probe)));
}

void register_classes(type_database& db)
{
    db.begin_class("echo_object", get_global_type_record<echo_object>(), get_global_type_record<empty_type>(), true);
    db.add_public_slot("serial", member_at_zero(&echo_object::serial), 0);
    db.add_public_slot("value", member_at_zero(&echo_object::value), 1);
    db.end_class();
}

// The node's classes; made in main before any connection.
type_database* classes = nullptr;

// Order-free digest of a set of objects: equal sets give equal digests.
struct object_digest
{
    uint32_t count = 0;
    uint32_t sum = 0;

    void add(const echo_object& object)
    {
        count++;
        sum += (object.serial * 2654435761u) ^ (object.value * 40503u + 0x9e3779b9u);
    }
    bool operator==(const object_digest& other) const { return count == other.count && sum == other.sum; }
};

// Objects each host connection starts with and keeps at least.
constexpr uint32_t initial_object_count = 6;
// Every this many ordered calls one object is replaced by a new one.
constexpr uint32_t replace_every = 16;
// Every this many ordered calls one object is added.
constexpr uint32_t add_every = 64;

// ---- what one end received ------------------------------------------------

// The payload of ordered call n: its size and bytes follow from n, so the
// receiver can tell a damaged argument from a good one.
ref_ptr<byte_buffer> make_payload(uint32_t n)
{
    const uint32_t size = n % 48;
    ref_ptr<byte_buffer> payload = new(__FILE__, __LINE__) byte_buffer(size);
    for(uint32_t i = 0; i < size; i++)
        payload->get_buffer()[i] = uint8_t(n * 7 + i);
    return payload;
}

bool payload_matches(uint32_t n, const byte_buffer& payload)
{
    if(payload.get_buffer_size() != n % 48)
        return false;
    for(uint32_t i = 0; i < payload.get_buffer_size(); i++)
        if(payload.get_buffer()[i] != uint8_t(n * 7 + i))
            return false;
    return true;
}

// Calls of one guarantee seen by one end; each value is sent once.
struct seen_set
{
    std::vector<bool> seen;
    uint32_t count = 0;

    // False for a value seen before.
    bool add(uint32_t n)
    {
        if(n >= seen.size())
            seen.resize(n + 1, false);
        if(seen[n])
            return false;
        seen[n] = true;
        count++;
        return true;
    }
};

struct tally
{
    uint32_t next_ordered = 0; // the value the next ordered call must carry
    seen_set guaranteed;
    seen_set unguaranteed;
    bool finished = false;     // the closing call arrived
    int64_t finish_ms = 0;     // when it arrived
    uint32_t peer_ordered = 0; // the totals the closing call carried
    uint32_t peer_guaranteed = 0;
    uint32_t peer_unguaranteed = 0;
    object_digest peer_objects; // host's originals at rest (client only)
};

// ---- the connection --------------------------------------------------------

class echo_connection;

// The role's bookkeeping, told of each connection's events.
class connection_listener
{
public:
    virtual void on_established(echo_connection* connection) = 0;
    virtual void on_timed_out(echo_connection* connection) = 0;
    virtual void on_disconnected(echo_connection* connection, const std::string& reason) = 0;
    // The peer's farewell arrived: its leaving word (answer false), or its
    // answer to this side's (answer true).
    virtual void on_farewell(echo_connection* connection, bool answer) = 0;
    // Introductions: a side asks to be introduced (at the introducer), and
    // the introducer names the other side's index (at a side).
    virtual void on_join(echo_connection* connection, bool as_initiator) {}
    virtual void on_introduce(echo_connection* connection, uint32_t remote_index) {}

protected:
    ~connection_listener() = default;
};

// The node's single listener; set before any connection exists.
connection_listener* listener = nullptr;
// False on the introducer, whose connections only arrange introductions.
bool replicate_objects = true;
// Host: see options::late_echo.
bool hold_first_guaranteed_echo = false;
// How long after its answer to the closing call the host sends the held
// echo: later than that answer can arrive.
constexpr int64_t held_echo_delay_ms = 300;
// The client tells the driver once that calls make the round trip.
bool first_echo_reported = false;

class echo_connection : public replicant_connection
{
public:
    explicit echo_connection(bool is_initiator = false) : replicant_connection(is_initiator)
    {
        register_rpc(&echo_connection::ordered_echo, rpc_guaranteed_ordered, rpc_direction_any);
        register_rpc(&echo_connection::guaranteed_echo, rpc_guaranteed, rpc_direction_any);
        register_rpc(&echo_connection::unguaranteed_echo, rpc_unguaranteed, rpc_direction_any);
        register_rpc(&echo_connection::finish, rpc_guaranteed_ordered, rpc_direction_any);
        register_rpc(&echo_connection::join, rpc_guaranteed_ordered, rpc_direction_initiator_to_host);
        register_rpc(&echo_connection::introduce, rpc_guaranteed_ordered, rpc_direction_host_to_initiator);
        register_rpc(&echo_connection::farewell, rpc_guaranteed_ordered, rpc_direction_any);
        set_fixed_rate_parameters(packet_period_ms, packet_period_ms, bandwidth, bandwidth);
        set_type_database(classes);
    }
    // The originals go before the connection's replication tables do.
    ~echo_connection() override
    {
        if(_scope.is_valid())
            _scope->objects.clear();
    }

    type_record* get_type_record() const override { return get_global_type_record(this); }

    // ---- remote calls: the host sends each one back ----

    void ordered_echo(uint32_t n, ref_ptr<byte_buffer> payload)
    {
        if(n != received.next_ordered)
            fail("ordered call %u arrived where %u was due", n, received.next_ordered);
        received.next_ordered = n + 1;
        if(!payload_matches(n, *payload))
            fail("ordered call %u carried a damaged payload", n);
        if(is_connection_host())
        {
            call(&echo_connection::ordered_echo, n, payload);
            change_objects(n);
            return;
        }
        const int64_t now = now_ms();
        if(n > 0)
            longest_ordered_gap_ms = std::max(longest_ordered_gap_ms, now - last_ordered_ms);
        last_ordered_ms = now;
        if(n == 0 && !first_echo_reported)
        {
            first_echo_reported = true;
            say("echo-flowing");
        }
    }
    void guaranteed_echo(uint32_t n)
    {
        if(!received.guaranteed.add(n))
            fail("guaranteed call %u arrived twice", n);
        if(is_connection_host() && n == 0 && hold_first_guaranteed_echo)
            _echo_held = true;
        else if(is_connection_host())
            call(&echo_connection::guaranteed_echo, n);
        check_host_finished();
    }
    void unguaranteed_echo(uint32_t n)
    {
        if(!received.unguaranteed.add(n))
            fail("unguaranteed call %u arrived twice", n);
        if(is_connection_host())
            call(&echo_connection::unguaranteed_echo, n);
    }
    // The closing call: the totals the sender sent (client) or received
    // (host), and from the host the digest of its objects.
    void finish(uint32_t ordered, uint32_t guaranteed, uint32_t unguaranteed, uint32_t object_count,
                uint32_t object_sum)
    {
        received.finished = true;
        received.finish_ms = now_ms();
        received.peer_ordered = ordered;
        received.peer_guaranteed = guaranteed;
        received.peer_unguaranteed = unguaranteed;
        received.peer_objects.count = object_count;
        received.peer_objects.sum = object_sum;
        check_host_finished();
    }

    // The last exchange of a connection. The side that leaves, once its
    // checks are done, sends farewell(0); the other side counts the
    // connection as ended well and answers farewell(1); on the answer the
    // leaving side disconnects. The answering side then lets the connection
    // end by the disconnect or, should that datagram be lost, by itself.
    void farewell(uint32_t answer)
    {
        if(answer)
            farewell_answered = true;
        else
            farewell_received = true;
        listener->on_farewell(this, answer != 0);
    }
    void say_farewell()
    {
        call(&echo_connection::farewell, 0u);
        farewell_sent = true;
        farewell_sent_ms = now_ms();
    }

    // A side's link asks the introducer for an introduction.
    void join(uint32_t as_initiator) { listener->on_join(this, as_initiator != 0); }
    // The introducer has arranged the pair; remote_index is the other side's
    // connection at the introducer.
    void introduce(uint32_t remote_index) { listener->on_introduce(this, remote_index); }

    // ---- the client's call stream ----

    void send_next(bool ordered, bool guaranteed, bool unguaranteed)
    {
        if(ordered)
        {
            call(&echo_connection::ordered_echo, sent_ordered, make_payload(sent_ordered));
            sent_ordered++;
        }
        if(guaranteed)
            call(&echo_connection::guaranteed_echo, sent_guaranteed++);
        if(unguaranteed)
            call(&echo_connection::unguaranteed_echo, sent_unguaranteed++);
    }
    void send_finish()
    {
        call(&echo_connection::finish, sent_ordered, sent_guaranteed, sent_unguaranteed, 0u, 0u);
        finish_sent = true;
        finish_sent_ms = now_ms();
    }

    // ---- connection events ----

    void on_connection_established() override
    {
        if(is_link)
        {
            call(&echo_connection::join, uint32_t(link_joins_as_initiator));
            return;
        }
        if(is_connection_host() && replicate_objects)
            start_replicating();
        else if(is_connection_initiator())
            set_replicant_to(true);
        listener->on_established(this);
    }

    // Client: the digest of the replicas this connection holds.
    object_digest replica_digest() const
    {
        object_digest digest;
        for(uint32_t slot = 0; slot < max_replicant_count; slot++)
            if(const echo_object* replica = dynamic_cast<const echo_object*>(get_local_replicant(slot)))
                digest.add(*replica);
        return digest;
    }
    // A side's link may end any way once the introducer has answered its
    // farewell.
    void on_connection_timed_out() override
    {
        if(!is_link)
            listener->on_timed_out(this);
        else if(!farewell_answered)
            fail("the link to the introducer timed out");
    }
    void on_connection_disconnected(ref_ptr<byte_buffer>& reason) override
    {
        std::string text;
        if(reason.is_valid() && reason->get_buffer_size() > 0)
            text.assign(reinterpret_cast<const char*>(reason->get_buffer()),
                        strnlen(reinterpret_cast<const char*>(reason->get_buffer()), reason->get_buffer_size()));
        if(!is_link)
            listener->on_disconnected(this, text);
        else if(!farewell_answered)
            fail("the introducer ended its link (\"%s\")", text.c_str());
    }
    // Data packets go out at every period whether or not a call is queued,
    // as a game connection's do: each packet carries the acknowledgements
    // that tell the peer at once which of its packets were lost.
    bool is_data_to_transmit() override { return true; }
    void prepare_write_packet() override
    {
        if(_echo_held && finish_echoed && now_ms() - _finish_echoed_ms >= held_echo_delay_ms)
        {
            _echo_held = false;
            call(&echo_connection::guaranteed_echo, 0u);
        }
        replicant_connection::prepare_write_packet();
    }
    void on_packet(uint32_t sequence, bit_stream& stream) override
    {
        last_packet_ms = now_ms();
        replicant_connection::on_packet(sequence, stream);
    }
    void packet_received(packet_notify* record) override
    {
        packets_delivered++;
        replicant_connection::packet_received(record);
    }
    void packet_dropped(packet_notify* record) override
    {
        packets_dropped++;
        replicant_connection::packet_dropped(record);
    }

    // A side's connection to the introducer; it carries no echo run.
    bool is_link = false;
    bool link_joins_as_initiator = false;
    tally received;
    uint32_t sent_ordered = 0;
    uint32_t sent_guaranteed = 0;
    uint32_t sent_unguaranteed = 0;
    bool finish_sent = false;
    int64_t finish_sent_ms = 0;
    bool finish_echoed = false; // host: the closing call went back
    bool closed = false;        // client: said goodbye
    bool farewell_sent = false;     // this side's farewell(0) went
    int64_t farewell_sent_ms = 0;
    bool farewell_answered = false; // the peer answered it
    bool farewell_received = false; // the peer's farewell(0) arrived
    uint32_t packets_delivered = 0;
    uint32_t packets_dropped = 0;
    int64_t connect_ms = 0;     // client: when connect was called
    int64_t established_ms = 0;
    int64_t last_packet_ms = 0; // when a data packet last arrived
    int64_t last_ordered_ms = 0; // client: when the last ordered echo arrived
    int64_t longest_ordered_gap_ms = 0;

private:
    // The host answers the closing call once every guaranteed call is in, so
    // that its totals are final; its echoes are queued ahead of the answer.
    void check_host_finished()
    {
        if(!is_connection_host() || !received.finished || finish_echoed)
            return;
        if(received.guaranteed.count < received.peer_guaranteed)
            return;
        finish_echoed = true;
        _finish_echoed_ms = now_ms();
        object_digest digest;
        for(const ref_ptr<echo_object>& object : _scope->objects)
            digest.add(*object);
        call(&echo_connection::finish, received.next_ordered, received.guaranteed.count,
             received.unguaranteed.count, digest.count, digest.sum);
    }

    void start_replicating()
    {
        _scope = new(__FILE__, __LINE__) echo_scope();
        for(uint32_t i = 0; i < initial_object_count; i++)
            add_object(i);
        set_replicant_from(true);
        set_scope_object(_scope);
        activate_replicating();
    }

    void add_object(uint32_t value)
    {
        ref_ptr<echo_object> object = new(__FILE__, __LINE__) echo_object();
        object->serial = _next_serial++;
        object->value = value;
        _scope->objects.push_back(object);
    }

    // Ordered call n changes one object's value; some calls also replace
    // the oldest object or add one, so creations and deletions travel too.
    void change_objects(uint32_t n)
    {
        if(!_scope.is_valid())
            return;
        std::vector<ref_ptr<echo_object>>& objects = _scope->objects;
        if(n % replace_every == replace_every - 1)
        {
            objects.erase(objects.begin());
            add_object(n);
        }
        if(n % add_every == add_every - 1)
            add_object(n);
        objects[n % objects.size()]->set_value(n * 3 + 1);
    }

    ref_ptr<echo_scope> _scope;
    uint32_t _next_serial = 1;
    bool _echo_held = false;
    int64_t _finish_echoed_ms = 0;
};

// Checks one direction's totals against what its sender says it sent.
void check_totals(const char* who, const tally& got, uint32_t ordered, uint32_t guaranteed,
                  uint32_t unguaranteed, float min_unguaranteed)
{
    if(got.next_ordered != ordered)
        fail("%s: %u ordered calls arrived, %u were sent", who, got.next_ordered, ordered);
    if(got.guaranteed.count != guaranteed)
        fail("%s: %u guaranteed calls arrived, %u were sent", who, got.guaranteed.count, guaranteed);
    if(got.unguaranteed.count > unguaranteed)
        fail("%s: %u unguaranteed calls arrived, only %u were sent", who, got.unguaranteed.count, unguaranteed);
    const float fraction = unguaranteed ? float(got.unguaranteed.count) / float(unguaranteed) : 1.0f;
    if(fraction < min_unguaranteed)
        fail("%s: %.3f of the unguaranteed calls arrived, below %.3f", who, fraction, min_unguaranteed);
}

// User and system CPU time of this process, in milliseconds.
int64_t cpu_ms()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (int64_t(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

// The listening endpoint of a host or an introducer: bound where asked,
// accepting echo connections, its address told to the driver. Null, after a
// failure message, when the address cannot be bound.
ref_ptr<net_interface> open_listening_endpoint(const address& where)
{
    ref_ptr<net_interface> manager = new(__FILE__, __LINE__) net_interface();
    if(manager->bind(where) != bind_success)
    {
        fail("cannot bind %s", where.to_string().c_str());
        return ref_ptr<net_interface>();
    }
    manager->set_allows_connections(true);
    manager->add_connection_type<echo_connection>(echo_connection_type, incoming_connections::accepted);
    say("ready %s", manager->get_socket()->get_first_bound_interface_address().to_string().c_str());
    return manager;
}

// Serves one endpoint every tick until `finished()` holds, a check fails or
// the time limit passes.
template<typename predicate>
void serve_until(net_interface& manager, uint32_t limit_seconds, predicate finished)
{
    const int64_t deadline = now_ms() + int64_t(limit_seconds) * 1000;
    while(!failed && !finished() && now_ms() < deadline)
    {
        manager.process_socket();
        manager.check_for_packet_sends();
        os_sleep(tick_ms);
    }
}

// The answering side's part of the farewell exchange, for a host or an
// introducer: answers each farewell, and knows when every connection that
// said farewell has ended, or the linger limit has passed since the last.
struct farewell_answers
{
    uint32_t said = 0; // farewells received
    uint32_t gone = 0; // of those connections, the ones that ended since
    int64_t last_ms = 0;

    void answer(echo_connection* connection)
    {
        said++;
        last_ms = now_ms();
        connection->call(&echo_connection::farewell, 1u);
    }
    // A connection ended (disconnected or timed out). True when it had said
    // farewell, so that its end is expected.
    bool ended(echo_connection* connection)
    {
        if(!connection->farewell_received)
            return false;
        gone++;
        return true;
    }
    bool lingered() const { return gone >= said || now_ms() - last_ms > linger_limit_ms; }
};

// A side with a link to an introducer says farewell on it when its run is
// over, and serves until the introducer answers.
void leave_link(net_interface& manager, echo_connection& link)
{
    link.say_farewell();
    serve_until(manager, uint32_t(closing_limit_ms / 1000), [&link] { return link.farewell_answered; });
    if(!failed && !link.farewell_answered)
        fail("the introducer did not answer the farewell on the link");
}

// ---- host ------------------------------------------------------------------

class host_node : public connection_listener
{
public:
    explicit host_node(const options& opts) : _options(opts) {}

    int run()
    {
        _manager = open_listening_endpoint(_options.where);
        if(_manager.is_null())
            return 1;
        if(_options.has_via && !open_link())
            return 1;

        serve_until(*_manager, _options.limit_seconds,
                    [this] { return _ended >= _options.connections && _farewells.lingered(); });
        if(!failed && _ended < _options.connections)
            fail("%u of %u connections ended before the time limit", _ended, _options.connections);
        if(!failed && _link.is_valid())
            leave_link(*_manager, *_link);
        report_cpu();
        say("result %s", failed ? "fail" : "pass");
        return failed ? 1 : 0;
    }

    void on_established(echo_connection*) override
    {
        if(++_established == _options.connections)
        {
            _all_established_ms = now_ms();
            _all_established_cpu_ms = cpu_ms();
            say("established connections=%u", _established);
        }
    }
    void on_timed_out(echo_connection* connection) override
    {
        if(_farewells.ended(connection))
            return;
        _ended++;
        const int64_t silence = now_ms() - connection->last_packet_ms;
        say("timed-out silence_ms=%lld", static_cast<long long>(silence));
        if(_options.goal != host_goal::silence)
            fail("a connection timed out");
    }
    void on_disconnected(echo_connection* connection, const std::string& reason) override
    {
        if(_farewells.ended(connection))
            return;
        _ended++;
        fail("a connection ended before its farewell (\"%s\")", reason.c_str());
    }
    // The client's checks passed: the run of this connection is complete.
    void on_farewell(echo_connection* connection, bool answer) override
    {
        if(connection->is_link || answer)
            return;
        _ended++;
        const tally& got = connection->received;
        if(_options.goal != host_goal::echo)
            fail("a client said farewell where it was to fall silent");
        if(!got.finished)
            fail("a client said farewell before its closing call arrived");
        check_totals("host", got, got.peer_ordered, got.peer_guaranteed, got.peer_unguaranteed,
                     _options.min_unguaranteed);
        _unguaranteed_received += got.unguaranteed.count;
        _unguaranteed_sent += got.peer_unguaranteed;
        _farewells.answer(connection);
    }
    void on_introduce(echo_connection* link, uint32_t remote_index) override
    {
        if(_manager->accept_introduction(link, remote_index) == 0)
            fail("accept_introduction found no live link");
    }

private:
    bool open_link()
    {
        _link = new(__FILE__, __LINE__) echo_connection(true);
        _link->is_link = true;
        _link->link_joins_as_initiator = false;
        if(_manager->connect(_options.via, _link))
            return true;
        fail("cannot open the link to the introducer");
        return false;
    }

    // CPU use from the moment every connection was up until the end.
    void report_cpu()
    {
        if(_all_established_ms == 0)
            return;
        const int64_t wall = now_ms() - _all_established_ms;
        const int64_t used = cpu_ms() - _all_established_cpu_ms;
        say("host-cpu connections=%u wall_ms=%lld cpu_ms=%lld percent_of_one_core=%.1f", _options.connections,
            static_cast<long long>(wall), static_cast<long long>(used), wall ? 100.0 * double(used) / double(wall) : 0.0);
        if(_unguaranteed_sent)
            say("host-unguaranteed received=%u sent=%u fraction=%.3f", _unguaranteed_received, _unguaranteed_sent,
                double(_unguaranteed_received) / double(_unguaranteed_sent));
    }

    const options& _options;
    ref_ptr<net_interface> _manager;
    ref_ptr<echo_connection> _link;
    uint32_t _established = 0;
    uint32_t _ended = 0;
    farewell_answers _farewells;
    int64_t _all_established_ms = 0;
    int64_t _all_established_cpu_ms = 0;
    uint32_t _unguaranteed_received = 0;
    uint32_t _unguaranteed_sent = 0;
};

// ---- client ----------------------------------------------------------------

class client_node : public connection_listener
{
public:
    explicit client_node(const options& opts) : _options(opts) {}

    int run()
    {
        if(!open_endpoints())
            return 1;
        const int64_t deadline = now_ms() + int64_t(_options.limit_seconds) * 1000;
        while(!failed && _done < _options.connections && now_ms() < deadline)
        {
            connect_due();
            for(const ref_ptr<net_interface>& manager : _managers)
                manager->process_socket();
            send_calls();
            close_finished();
            for(const ref_ptr<net_interface>& manager : _managers)
                manager->check_for_packet_sends();
            os_sleep(tick_ms);
        }
        if(!failed && _done < _options.connections)
            fail("%u of %u connections completed before the time limit", _done, _options.connections);
        if(!failed && _link.is_valid())
            leave_link(*_managers[0], *_link);
        report();
        say("result %s", failed ? "fail" : "pass");
        return failed ? 1 : 0;
    }

    void on_established(echo_connection* connection) override
    {
        connection->established_ms = now_ms();
        const int64_t took = connection->established_ms - connection->connect_ms;
        _slowest_handshake_ms = took > _slowest_handshake_ms ? took : _slowest_handshake_ms;
        if(++_established == _options.connections)
        {
            _stream_start_ms = now_ms();
            say("established connections=%u slowest_handshake_ms=%lld", _established,
                static_cast<long long>(_slowest_handshake_ms));
        }
    }
    // Once the host has answered the farewell it may leave: its end is no
    // news then.
    void on_timed_out(echo_connection* connection) override
    {
        if(!connection->farewell_answered)
            fail("a connection timed out");
    }
    void on_disconnected(echo_connection* connection, const std::string& reason) override
    {
        if(!connection->farewell_answered)
            fail("the host ended a connection (\"%s\")", reason.c_str());
    }
    void on_farewell(echo_connection*, bool) override {}

    // The run of one connection is complete: the host's answer to the
    // closing call carries its final totals, every guaranteed echo is in
    // and the replicas equal the host's originals.
    void check_run(echo_connection* connection)
    {
        const tally& got = connection->received;
        check_totals("client", got, connection->sent_ordered, connection->sent_guaranteed,
                     connection->sent_unguaranteed, _options.min_unguaranteed * _options.min_unguaranteed);
        if(got.peer_ordered != connection->sent_ordered || got.peer_guaranteed != connection->sent_guaranteed)
            fail("the host counted %u ordered and %u guaranteed calls of %u and %u", got.peer_ordered,
                 got.peer_guaranteed, connection->sent_ordered, connection->sent_guaranteed);
        _longest_ordered_gap_ms = std::max(_longest_ordered_gap_ms, connection->longest_ordered_gap_ms);
        _delivered += connection->packets_delivered;
        _dropped += connection->packets_dropped;
        _sent_each += connection->sent_ordered;
        _echoed_unguaranteed += got.unguaranteed.count;
        _sent_unguaranteed += connection->sent_unguaranteed;
        _host_unguaranteed += got.peer_unguaranteed;
    }

private:
    // Makes every client endpoint at once; the connections themselves are
    // opened by connect_due.
    bool open_endpoints()
    {
        for(uint32_t i = 0; i < _options.connections; i++)
        {
            ref_ptr<net_interface> manager = new(__FILE__, __LINE__) net_interface();
            if(manager->bind(address(named_address::localhost, 0)) != bind_success)
            {
                fail("cannot bind a client endpoint");
                return false;
            }
            manager->add_connection_type<echo_connection>(echo_connection_type, incoming_connections::refused);
            _managers.push_back(manager);
        }
        _start_ms = now_ms();
        return !_options.has_via || open_link();
    }

    // The one endpoint's link to the introducer; the echo connection follows
    // the introduction.
    bool open_link()
    {
        _link = new(__FILE__, __LINE__) echo_connection(true);
        _link->is_link = true;
        _link->link_joins_as_initiator = true;
        if(_managers[0]->connect(_options.via, _link))
            return true;
        fail("cannot open the link to the introducer");
        return false;
    }

    void on_introduce(echo_connection* link, uint32_t remote_index) override
    {
        ref_ptr<echo_connection> connection = new(__FILE__, __LINE__) echo_connection(true);
        connection->set_simulated_net_params(_options.loss, _options.latency_ms);
        connection->connect_ms = now_ms();
        if(!_managers[0]->connect_introduced(link, remote_index, connection))
            fail("connect_introduced refused locally");
        _connections.push_back(connection);
    }

    // Opens the connections whose turn has come: all at once, or
    // connect_rate a second.
    void connect_due()
    {
        const int64_t elapsed = now_ms() - _start_ms;
        while(!_options.has_via && _connections.size() < _managers.size())
        {
            const uint32_t next = uint32_t(_connections.size());
            if(_options.connect_rate && elapsed < int64_t(next) * 1000 / _options.connect_rate)
                return;
            ref_ptr<echo_connection> connection = new(__FILE__, __LINE__) echo_connection(true);
            connection->set_simulated_net_params(_options.loss, _options.latency_ms);
            connection->connect_ms = now_ms();
            if(!_managers[next]->connect(_options.where, connection))
                fail("connect refused locally");
            _connections.push_back(connection);
        }
    }

    // Once every connection is up, each gets the calls its share of the
    // elapsed time asks for, then the closing call.
    void send_calls()
    {
        if(_established < _options.connections)
            return;
        const int64_t elapsed = now_ms() - _stream_start_ms;
        const bool streaming = elapsed < int64_t(_options.seconds) * 1000;
        const uint32_t due = uint32_t((streaming ? elapsed : int64_t(_options.seconds) * 1000) *
                                      _options.calls_per_second / 1000);
        for(const ref_ptr<echo_connection>& connection : _connections)
        {
            if(connection->finish_sent || connection->get_connection_state() != connection_established)
                continue;
            while(connection->sent_ordered < due)
                connection->send_next(true, true, true);
            if(!streaming)
                connection->send_finish();
        }
    }

    // Walks each connection to its end, outside the calls that move it on:
    // once its run is complete it is checked and says farewell; once the
    // host has answered, it disconnects.
    void close_finished()
    {
        for(const ref_ptr<echo_connection>& connection : _connections)
        {
            if(connection->closed)
                continue;
            if(!connection->farewell_sent)
                farewell_when_complete(*connection);
            else if(connection->farewell_answered)
                say_done(*connection);
            else if(now_ms() - connection->farewell_sent_ms > closing_limit_ms)
            {
                fail("the host did not answer the farewell within %lld ms", static_cast<long long>(closing_limit_ms));
                connection->closed = true;
            }
        }
    }

    // A run is complete once the host has answered the closing call, every
    // guaranteed echo is in (they may come after that answer: they are not
    // ordered) and the replicas equal the host's originals.
    void farewell_when_complete(echo_connection& connection)
    {
        const tally& got = connection.received;
        if(!connection.finish_sent)
            return;
        const int64_t now = now_ms();
        if(!got.finished)
        {
            if(now - connection.finish_sent_ms <= closing_limit_ms)
                return;
            fail("no answer to the closing call after %lld ms: %u of %u guaranteed echoes back",
                 static_cast<long long>(closing_limit_ms), got.guaranteed.count, connection.sent_guaranteed);
            connection.closed = true;
            return;
        }
        const bool echoes_in = got.guaranteed.count >= connection.sent_guaranteed;
        const object_digest replicas = connection.replica_digest();
        const bool replicas_equal = replicas == got.peer_objects;
        if(!echoes_in || !replicas_equal)
        {
            if(now - got.finish_ms <= closing_limit_ms)
                return;
            if(!echoes_in)
                fail("%u of %u guaranteed echoes back %lld ms after the host's answer", got.guaranteed.count,
                     connection.sent_guaranteed, static_cast<long long>(closing_limit_ms));
            if(!replicas_equal)
                fail("replicas (%u objects) still differ from the host's %u objects %lld ms after the end",
                     replicas.count, got.peer_objects.count, static_cast<long long>(closing_limit_ms));
            connection.closed = true;
            return;
        }
        _replicas_checked += got.peer_objects.count;
        _slowest_closing_ms = std::max(_slowest_closing_ms, got.finish_ms - connection.finish_sent_ms);
        _slowest_rest_ms = std::max(_slowest_rest_ms, now - got.finish_ms);
        check_run(&connection);
        connection.say_farewell();
    }

    // The host has counted the run: the connection ends. Should the
    // disconnect be lost, the host lets the connection end by itself.
    void say_done(echo_connection& connection)
    {
        ref_ptr<byte_buffer> reason = new(__FILE__, __LINE__) byte_buffer("done");
        connection.disconnect(reason);
        connection.closed = true;
        _done++;
    }

    void report()
    {
        say("client-calls each_guarantee_sent=%u packets_delivered=%u packets_dropped=%u", _sent_each, _delivered,
            _dropped);
        say("client-replicas equal_to_originals=%u slowest_closing_exchange_ms=%lld slowest_replica_rest_ms=%lld",
            _replicas_checked, static_cast<long long>(_slowest_closing_ms), static_cast<long long>(_slowest_rest_ms));
        say("client-ordered longest_gap_between_echoes_ms=%lld", static_cast<long long>(_longest_ordered_gap_ms));
        if(_sent_unguaranteed)
            say("client-unguaranteed host_received=%.3f echoed_back=%.3f",
                double(_host_unguaranteed) / double(_sent_unguaranteed),
                double(_echoed_unguaranteed) / double(_sent_unguaranteed));
        const int64_t stall_limit = stall_limit_ms(_options.loss, _options.latency_ms, _sent_each);
        say("client-stall-limit ms=%lld", static_cast<long long>(stall_limit));
        if(_longest_ordered_gap_ms >= stall_limit)
            fail("ordered echoes stalled for %lld ms", static_cast<long long>(_longest_ordered_gap_ms));
        if(_slowest_closing_ms >= stall_limit)
            fail("the closing exchange took %lld ms", static_cast<long long>(_slowest_closing_ms));
        if(_options.loss > 0 && _dropped == 0 && _sent_each > 0)
            fail("simulated loss was asked for but no packet was reported dropped");
    }

    const options& _options;
    std::vector<ref_ptr<net_interface>> _managers;
    std::vector<ref_ptr<echo_connection>> _connections;
    ref_ptr<echo_connection> _link;
    uint32_t _established = 0;
    uint32_t _done = 0;
    int64_t _start_ms = 0;
    int64_t _stream_start_ms = 0;
    int64_t _slowest_handshake_ms = 0;
    uint32_t _delivered = 0;
    uint32_t _dropped = 0;
    uint32_t _sent_each = 0;
    uint32_t _sent_unguaranteed = 0;
    uint32_t _echoed_unguaranteed = 0;
    uint32_t _host_unguaranteed = 0;
    uint32_t _replicas_checked = 0;
    // From the closing call to the host's answer, and from the answer to
    // replicas equal to the originals.
    int64_t _slowest_closing_ms = 0;
    int64_t _slowest_rest_ms = 0;
    int64_t _longest_ordered_gap_ms = 0;
};

// ---- introducer --------------------------------------------------------------

// Takes links from one host and one client, arranges an introduced
// connection from the client to the host, and ends once both sides have
// said farewell on their links (their runs finished) and the links ended or
// the linger limit passed.
class introducer_node : public connection_listener
{
public:
    explicit introducer_node(const options& opts) : _options(opts) {}

    int run()
    {
        _manager = open_listening_endpoint(_options.where);
        if(_manager.is_null())
            return 1;
        serve_until(*_manager, _options.limit_seconds, [this] { return _ended >= 2 && _farewells.lingered(); });
        if(!_introduced)
            fail("no pair to introduce before the time limit");
        else if(_ended < 2)
            fail("the introduced sides did not finish before the time limit");
        say("result %s", failed ? "fail" : "pass");
        return failed ? 1 : 0;
    }

    void on_established(echo_connection*) override {}
    void on_timed_out(echo_connection* link) override
    {
        if(!_farewells.ended(link))
            fail("a link timed out before its farewell");
    }
    void on_disconnected(echo_connection* link, const std::string& reason) override
    {
        if(!_farewells.ended(link))
            fail("a link ended before its farewell (\"%s\")", reason.c_str());
    }
    void on_farewell(echo_connection* link, bool answer) override
    {
        if(answer)
            return;
        _ended++;
        _farewells.answer(link);
    }
    void on_join(echo_connection* link, bool as_initiator) override
    {
        (as_initiator ? _initiator : _host) = link;
        if(_introduced || _initiator.is_null() || _host.is_null())
            return;
        _introduced = true;
        const uint32_t initiator_index = _initiator->get_notify_connection();
        const uint32_t host_index = _host->get_notify_connection();
        _manager->get_socket()->add_introduction(initiator_index, host_index);
        _initiator->call(&echo_connection::introduce, host_index);
        _host->call(&echo_connection::introduce, initiator_index);
        say("introduced initiator=%u host=%u", initiator_index, host_index);
    }

private:
    const options& _options;
    ref_ptr<net_interface> _manager;
    safe_ptr<echo_connection> _initiator;
    safe_ptr<echo_connection> _host;
    bool _introduced = false;
    uint32_t _ended = 0; // links that said farewell
    farewell_answers _farewells;
};

// ---- command line ----------------------------------------------------------

bool parse_unsigned(const char* text, uint32_t max, uint32_t& out)
{
    char* end = nullptr;
    const unsigned long value = strtoul(text, &end, 10);
    if(!*text || *end || value > max)
        return false;
    out = uint32_t(value);
    return true;
}

bool parse_fraction(const char* text, float& out)
{
    char* end = nullptr;
    const float value = strtof(text, &end);
    if(!*text || *end || !(value >= 0.0f && value <= 1.0f))
        return false;
    out = value;
    return true;
}

// Only 127.0.0.1: these checks never send anywhere else.
bool parse_loopback_address(const char* text, address& out)
{
    address parsed;
    if(!parsed.set(text, false, 0) || parsed.get_host() != 0x7F000001)
        return false;
    out = parsed;
    return true;
}

bool parse_option(const char* name, const char* value, options& opts)
{
    if(!strcmp(name, "--role"))
    {
        if(!strcmp(value, "host"))
            opts.role = node_role::host;
        else if(!strcmp(value, "client"))
            opts.role = node_role::client;
        else if(!strcmp(value, "introducer"))
            opts.role = node_role::introducer;
        else
            return false;
        return true;
    }
    if(!strcmp(name, "--expect"))
    {
        if(!strcmp(value, "echo"))
            opts.goal = host_goal::echo;
        else if(!strcmp(value, "timeout"))
            opts.goal = host_goal::silence;
        else
            return false;
        return true;
    }
    if(!strcmp(name, "--address"))
        return parse_loopback_address(value, opts.where);
    if(!strcmp(name, "--via"))
        return (opts.has_via = parse_loopback_address(value, opts.via));
    if(!strcmp(name, "--connections"))
        return parse_unsigned(value, 256, opts.connections) && opts.connections > 0;
    if(!strcmp(name, "--loss"))
        return parse_fraction(value, opts.loss);
    if(!strcmp(name, "--latency"))
        return parse_unsigned(value, 2000, opts.latency_ms);
    if(!strcmp(name, "--seconds"))
        return parse_unsigned(value, 3600, opts.seconds);
    if(!strcmp(name, "--limit"))
        return parse_unsigned(value, 7200, opts.limit_seconds);
    if(!strcmp(name, "--rate"))
        return parse_unsigned(value, 200, opts.calls_per_second);
    if(!strcmp(name, "--connect-rate"))
        return parse_unsigned(value, 1000, opts.connect_rate);
    if(!strcmp(name, "--min-unguaranteed"))
        return parse_fraction(value, opts.min_unguaranteed);
    return false;
}

const char usage_text[] =
    "usage: e2e_echo_node --role host|client|introducer [options]\n"
    "Every address is on 127.0.0.1 (\"127.0.0.1:PORT\"); port 0 picks a free one.\n"
    "  --address ADDRESS        host, introducer: where to listen (default 127.0.0.1:0)\n"
    "                           client: the host to connect to\n"
    "  --via ADDRESS            host, client: meet through the introducer there\n"
    "  --connections N          connections to expect or open (default 1, at most 256)\n"
    "  --expect echo|timeout    host: runs complete, or clients fall silent (default echo)\n"
    "  --seconds S              client: length of the call stream (default 2)\n"
    "  --rate N                 client: calls of each guarantee a second (default 20)\n"
    "  --connect-rate N         client: connections opened a second (default 0: all at once)\n"
    "  --loss FRACTION          simulated loss of this side's packets, each way (default 0)\n"
    "  --latency MS             simulated latency of this side's packets (default 0)\n"
    "  --min-unguaranteed FRACTION  least share of unguaranteed calls to arrive (default 0)\n"
    "  --limit S                hard end of the process (default 120)\n"
    "  --log                    write the network log channels to standard error\n"
    "  --late-echo              host: send the echo of guaranteed call 0 only after the\n"
    "                           answer to the closing call (an order the stack allows)\n"
    "  --lose-disconnects       lose every disconnect datagram this node sends\n"
    "  --help                   this text\n"
    "Standard output carries one line per fact for the driver; the last is\n"
    "\"result pass\" or \"result fail\", and the exit status is 0 exactly on a pass.\n";

bool parse_options(int argc, char** argv, options& opts)
{
    for(int i = 1; i < argc; i++)
    {
        if(!strcmp(argv[i], "--help"))
        {
            fputs(usage_text, stdout);
            exit(0);
        }
        if(!strcmp(argv[i], "--log"))
        {
            opts.log = true;
            continue;
        }
        if(!strcmp(argv[i], "--late-echo"))
        {
            opts.late_echo = true;
            continue;
        }
        if(!strcmp(argv[i], "--lose-disconnects"))
        {
            opts.lose_disconnects = true;
            continue;
        }
        if(i + 1 >= argc || !parse_option(argv[i], argv[i + 1], opts))
        {
            fprintf(stderr, "echo_node: bad option %s\n%s", argv[i], usage_text);
            return false;
        }
        i++;
    }
    if(opts.has_via && opts.connections != 1)
    {
        fprintf(stderr, "echo_node: --via makes exactly one connection\n");
        return false;
    }
    return true;
}

// The socket calls with every disconnect datagram (first byte 5) lost: it
// counts as sent and goes nowhere.
const socket_system_calls& calls_losing_disconnects()
{
    static socket_system_calls calls = live_socket_system_calls();
    calls.sendto = [](int handle, const void* bytes, uint64_t length, int flags, const sockaddr* destination,
                      uint32_t destination_size) -> int64_t {
        if(length > 0 && static_cast<const uint8_t*>(bytes)[0] == disconnect_packet)
            return int64_t(length);
        return live_socket_system_calls().sendto(handle, bytes, length, flags, destination, destination_size);
    };
    // Every send then goes through sendto above.
    calls.sendmmsg = nullptr;
    return calls;
}

void enable_logs()
{
    ORVANE_LOG_ENABLE("notify_socket");
    ORVANE_LOG_ENABLE("net_interface");
    ORVANE_LOG_ENABLE("rpc_connection");
    ORVANE_LOG_ENABLE("replicant_connection");
}

} // namespace

int main(int argc, char** argv)
{
    options opts;
    if(!parse_options(argc, argv, opts))
        return 2;
    // Log lines go to standard error; standard output is for the driver.
    log_consumer log_sink;
    if(opts.log)
        enable_logs();
    if(opts.lose_disconnects)
        set_socket_system_calls(&calls_losing_disconnects());
    hold_first_guaranteed_echo = opts.late_echo;
    context engine_context;
    engine_context.set_current_on_thread();
    type_database db(&engine_context);
    register_classes(db);
    classes = &db;
    int status = 0;
    if(opts.role == node_role::host)
    {
        host_node host(opts);
        listener = &host;
        status = host.run();
    }
    else if(opts.role == node_role::introducer)
    {
        introducer_node introducer(opts);
        listener = &introducer;
        replicate_objects = false;
        status = introducer.run();
    }
    else
    {
        client_node client(opts);
        listener = &client;
        status = client.run();
    }
    listener = nullptr;
    classes = nullptr;
    return status;
}
