// The callable registry: method numbers, lookups, what a call leaves behind,
// and creators shared between receivers.

#include "core/functor_callable.h"

#include "core/base_type_io.h"
#include "core/memory_functions.h"
#include "core/ref_object.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
using namespace orvane;

// How a receiver treats a call handed to it.
enum class on_call
{
    keep_none, // runs nothing and keeps no reference, like a journal in playback
    queue,     // keeps a reference until flushed, like a connection's send queue
    fail,      // ends by an exception
};

// Test double for the registry: _call notes the functor's address and hash, then drops it, keeps a
// reference in queued, or throws, as chosen at construction.
class receiver : public functor_callable
{
public:
    explicit receiver(on_call behaviour = on_call::keep_none) : _behaviour(behaviour) {}

    void _call(ref_ptr<functor>& the_functor) override
    {
        // A safe_ptr does not keep the functor alive; the tests read is_valid on it to learn
        // whether any ref_ptr still holds the functor.
        last_seen = the_functor.get_pointer();
        last_hash = the_functor->_functor_hash;
        switch(_behaviour)
        {
        case on_call::keep_none: break;
        // The ref_ptr copy in queued keeps the functor alive after _call returns, until the test
        // clears queued.
        case on_call::queue: queued.push_back(the_functor); break;
        // last_seen and last_hash are already set by now, so a failing receiver still shows that
        // the call arrived.
        case on_call::fail: throw std::runtime_error("refused");
        }
    }

    // Reads the protected _methods registry so tests can check its size and records.
    uint32_t count() const { return _methods.size(); }
    const callable_record& record(uint32_t number) const { return _methods[number]; }

    // The number of a method in this registry; fails the test when missing.
    template <class M> uint32_t number_of(M method) const
    {
        // Looks the method up by its hash; on a miss the test fails and UINT32_MAX comes back, a
        // number no record in these tests has, so comparisons against expected numbers fail too.
        const callable_record* found = find_callable(hash_method(method));
        EXPECT_NE(found, nullptr);
        return found ? found->index : UINT32_MAX;
    }

    safe_ptr<functor> last_seen;
    uint32_t last_hash = 0;
    array<ref_ptr<functor>> queued;

private:
    on_call _behaviour;
};

// A connection-like pair of classes: the base registers first, so its
// methods take the low numbers. Some methods share a signature.
class base_connection : public receiver
{
public:
    explicit base_connection(on_call behaviour = on_call::keep_none) : receiver(behaviour)
    {
        // The base constructor runs before the derived one, so these three take numbers 0, 1 and
        // 2.
        numbers[0] = register_callable(&base_connection::end_replicating);
        numbers[1] = register_callable(&base_connection::ready);
        numbers[2] = register_callable(&base_connection::start_replicating);
    }
    void end_replicating() {}
    void ready(unsigned sequence) {}
    void start_replicating(unsigned sequence) {}

    // Slots 0 to 2 are filled by the base constructor and 3 to 4 by the derived one; starting at
    // zero means an unfilled slot reads as number 0.
    uint32_t numbers[5] = {};
};

class game_connection : public base_connection
{
public:
    explicit game_connection(on_call behaviour = on_call::keep_none) : base_connection(behaviour)
    {
        // Numbering continues after the base's three records, so set_score gets 3 and set_time 4.
        numbers[3] = register_callable(&game_connection::set_score);
        numbers[4] = register_callable(&game_connection::set_time);
    }
    void set_score(unsigned team, unsigned score) {}
    void set_time(unsigned seconds) {}
};

// Counts the blocks in the allocator's circular list: the walk starts after the sentinel and stops
// on returning to it, so the sentinel is not counted and an empty list gives 0.
uint32_t live_block_count()
{
    uint32_t count = 0;
    const mem_header* const sentinel = get_alloc_list();
    for(const mem_header* block = sentinel->next; block != sentinel; block = block->next)
        count++;
    return count;
}

TEST(FunctorCallable, NumbersFollowRegistrationOrderBaseClassFirst)
{
    game_connection connection;
    ASSERT_EQ(connection.count(), 5u);
    for(uint32_t i = 0; i < 5; i++)
    {
        EXPECT_EQ(connection.numbers[i], i) << "the number returned is the record's position";
        EXPECT_EQ(connection.record(i).index, i);
    }
    EXPECT_EQ(connection.number_of(&base_connection::start_replicating), 2u);
    EXPECT_EQ(connection.number_of(&game_connection::set_time), 4u)
        << "a method of the same signature as a base method has its own number";

    const game_connection copy(connection);
    ASSERT_EQ(copy.count(), 5u);
    for(uint32_t i = 0; i < 5; i++)
        EXPECT_EQ(copy.record(i).creator, connection.record(i).creator) << "a copy shares the creators";
    EXPECT_EQ(copy.number_of(&game_connection::set_score), 3u);
}

TEST(FunctorCallable, FindCallableMissesGiveNull)
{
    const receiver empty;
    const game_connection connection;
    // Three ways to miss: a registry with no records, a method that was never registered, and a
    // hash of 0.
    const struct
    {
        const receiver* registry;
        uint32_t hash;
    } cases[] = {
        {&empty, hash_method(&game_connection::set_time)},
        {&connection, hash_method(&receiver::count)},
        {&connection, 0},
    };
    for(const auto& row : cases)
        EXPECT_EQ(row.registry->find_callable(row.hash), nullptr);
}

TEST(FunctorCallableDeathTest, RegisteringOneMethodTwiceStops)
{
    struct twice : receiver
    {
        twice()
        {
            register_callable(&twice::tick);
            register_callable(&twice::tick);
        }
        void tick(unsigned) {}
    };
    // The pattern is the text of the duplicate check that registration asserts on, with brackets
    // and dots escaped for the regular expression.
    EXPECT_DEATH(twice(), "_methods\\[i\\]\\.creator->_functor_hash != the_record\\.creator->_functor_hash");
}

TEST(FunctorCallable, CallReleasesTheFunctorUnlessTheReceiverKeepsIt)
{
    const struct
    {
        on_call behaviour;
        bool alive_after_call;
    } cases[] = {{on_call::keep_none, false}, {on_call::queue, true}, {on_call::fail, false}};
    for(const auto& row : cases)
    {
        SCOPED_TRACE(int(row.behaviour));
        game_connection connection(row.behaviour);
        try
        {
            connection.call(&game_connection::set_score, 1u, 250u);
        }
        catch(const std::runtime_error&)
        {
        }
        EXPECT_EQ(connection.last_hash, hash_method(&game_connection::set_score)) << "the call reached _call";
        EXPECT_EQ(connection.last_seen.is_valid(), row.alive_after_call);
        // For the queuing case this drops the last reference; for the others the functor was
        // already gone and the check just repeats.
        connection.queued.clear();
        EXPECT_FALSE(connection.last_seen.is_valid()) << "the last reference destroys it";
    }
}

TEST(FunctorCallable, PreparedCallLivesUntilTheLastReceiverReleasesIt)
{
    game_connection clients[3] = {game_connection(on_call::queue), game_connection(on_call::queue),
                                  game_connection(on_call::queue)};
    // call_prepare is static and builds a functor bound to no receiver, so one functor can be
    // handed to several.
    ref_ptr<functor> prepared = functor_callable::call_prepare(&game_connection::set_time, 90u);
    const safe_ptr<functor> watch(prepared.get_pointer());
    for(game_connection& client : clients)
        client.call_prepared(prepared);
    // From here the three queues are the only owners, so the functor dies only when the third is
    // cleared.
    prepared = nullptr;

    for(game_connection& client : clients)
    {
        EXPECT_TRUE(watch.is_valid());
        ASSERT_EQ(client.queued.size(), 1u);
        EXPECT_EQ(client.queued[0].get_pointer(), watch.get_pointer()) << "one functor serves every receiver";
        client.queued.clear();
    }
    EXPECT_FALSE(watch.is_valid());
}

TEST(FunctorCallable, ReceiversShareCreatorsAndLeaveNothingBehind)
{
    // first stays alive across the loop so the creators it shares remain allocated; the block
    // count below is taken after it exists, so allocations made once per class are already
    // included.
    const game_connection first;
    {
        const game_connection second;
        for(uint32_t i = 0; i < first.count(); i++)
            EXPECT_EQ(first.record(i).creator, second.record(i).creator);
    }

    // A server opens and closes connections all day: once the first of a
    // class exists, each later one must give back everything it took.
    const uint32_t live_before = live_block_count();
    // Each pass builds and destroys a connection and a copy; any block one of them failed to free
    // would raise the count after the loop.
    for(int i = 0; i < 200; i++)
    {
        game_connection connection;
        const game_connection copy(connection);
    }
    EXPECT_EQ(live_block_count(), live_before);
}

} // namespace
