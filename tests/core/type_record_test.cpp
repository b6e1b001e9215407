/*
 * Tests the per-type records that get_global_type_record hands out. Each type gets one record, and
 * a type is identified by the record's address. Virtual get_type_record overrides resolve to the
 * object's dynamic class. Through the construct, copy_construct and destroy pointers, objects are
 * built and torn down in raw memory. Numeric facets report bounds and convert values to and from
 * float64 and uint32, clamping, rounding or asserting as each type requires. Pointer and container
 * facets are cleared on every record, and their general instances describe empty_type and act on
 * nothing. The only state shared between tests is the fake_ship::destroyed counter, which is reset
 * before it is checked.
 */
#include "core/type_record.h"

#include "core/array.h"
#include "core/memory_functions.h"
#include "core/vector_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using orvane::get_global_type_record;
using orvane::numeric_record;
using orvane::type_record;

namespace
{
// Wraps the template call so that case tables can list types. Repeated calls return the same
// pointer, which is what lets the tests compare records by address.
template <typename T>
type_record* record_of()
{
    return get_global_type_record<T>();
}

// A small reflected hierarchy declared the way the replicated objects and
// connections are: the base declares the virtual, every class overrides it.
struct fake_object
{
    virtual ~fake_object() = default;
    // Here this is a const fake_object*, so the record is chosen from that static type. Each
    // subclass must override with its own this, or a lookup through a base pointer would return
    // this base record.
    virtual type_record* get_type_record() const { return get_global_type_record(this); }
};

struct fake_ship : fake_object
{
    // Counts destructor runs so the test can see that record->destroy really reaches ~fake_ship.
    // Every fake_ship destroyed in any test adds to it, so it must be reset right before a count
    // is checked.
    static inline int destroyed = 0;

    // The values are chosen to differ from the 0xcd fill, so an object built through its record
    // can be told apart from uninitialised memory.
    fake_ship() : name("unnamed"), team(-1), mass(1) {}
    ~fake_ship() override { destroyed++; }
    type_record* get_type_record() const override { return get_global_type_record(this); }

    std::string name;
    // The range is -1 to 15, so the default -1 is the lowest allowed value, not an out-of-range
    // marker.
    int_ranged<-1, 15> team;
    float mass;
    orvane::vec2 position;
};

// A second level of derivation. It overrides again so that lookups through both fake_object* and
// fake_ship* find this class.
struct fake_robot_ship : fake_ship
{
    type_record* get_type_record() const override { return get_global_type_record(this); }
};

struct fake_goal_zone : fake_object
{
    type_record* get_type_record() const override { return get_global_type_record(this); }
};

struct fake_connection
{
    virtual ~fake_connection() = default;
    virtual type_record* get_type_record() const { return get_global_type_record(this); }
};

struct fake_game_connection : fake_connection
{
    type_record* get_type_record() const override { return get_global_type_record(this); }
};

// An abstract class has a record but nothing can be made from it.
struct fake_abstract : fake_object
{
    // The pure virtual makes the type abstract. Its record still exists, but no construct can be
    // given for it.
    virtual void think() = 0;
};

using team_type = int_ranged<-1, 15>;
} // namespace

// Records are compared only by pointer, so equality of records means identity of types.
TEST(type_record, one_record_per_type_identified_by_address)
{
    const std::vector<type_record*> records = {
        record_of<fake_object>(),    record_of<fake_ship>(),        record_of<fake_robot_ship>(),
        record_of<fake_goal_zone>(), record_of<fake_connection>(),  record_of<fake_game_connection>(),
        record_of<empty_type>(),     record_of<float>(),            record_of<bool>(),
        record_of<unsigned int>(),   record_of<team_type>(),        record_of<int_ranged<0, 15>>(),
        record_of<enumeration<4u>>(), record_of<enumeration<5u>>(), record_of<unit_float<6u>>(),
        record_of<orvane::vec2>(),
    };
    // Checks every unordered pair once. The 16 records give 16·15/2 = 120 comparisons.
    for(size_t i = 0; i < records.size(); i++)
        for(size_t j = i + 1; j < records.size(); j++)
            EXPECT_NE(records[i], records[j]) << i << " and " << j;

    EXPECT_EQ(record_of<fake_ship>(), records[1]);
    // A second call for the same instantiation of int_ranged returns the identical pointer, not an
    // equal copy.
    EXPECT_EQ(record_of<team_type>(), records[10]);
    const fake_ship ship;
    // The pointer overload, given a const fake_ship*, resolves to the same record as the template
    // form.
    EXPECT_EQ(get_global_type_record(&ship), records[1]);
    // An empty class still has a size of 1 in C++, and the record reports that size rather than 0.
    EXPECT_EQ(record_of<empty_type>()->size, 1u);
    EXPECT_EQ(record_of<fake_ship>()->size, sizeof(fake_ship));
}

// Each case casts to a base pointer before calling, so only virtual dispatch can bring back the
// derived record.
TEST(type_record, virtual_lookup_through_a_base_pointer_gives_the_objects_class)
{
    fake_ship ship;
    fake_robot_ship robot;
    fake_goal_zone zone;
    fake_game_connection game_connection;
    fake_connection plain_connection;

    const struct
    {
        const char* what;
        type_record* found;
        type_record* expected;
    } cases[] = {
        {"ship as object", static_cast<fake_object*>(&ship)->get_type_record(), record_of<fake_ship>()},
        {"robot as object", static_cast<fake_object*>(&robot)->get_type_record(), record_of<fake_robot_ship>()},
        {"robot as ship", static_cast<fake_ship*>(&robot)->get_type_record(), record_of<fake_robot_ship>()},
        {"zone as object", static_cast<fake_object*>(&zone)->get_type_record(), record_of<fake_goal_zone>()},
        {"game connection as connection", static_cast<fake_connection*>(&game_connection)->get_type_record(),
         record_of<fake_game_connection>()},
        {"plain connection", plain_connection.get_type_record(), record_of<fake_connection>()},
    };
    for(const auto& c : cases)
        EXPECT_EQ(c.found, c.expected) << c.what;
}

// Walks one object's whole life through its record: build into raw memory, copy-build, destroy,
// then free the memory separately.
TEST(type_record, object_made_copied_and_destroyed_through_its_record)
{
    type_record* const record = record_of<fake_ship>();
    ASSERT_NE(record->construct, nullptr);

    void* const block = orvane::mem_alloc_r(record->size, __FILE__, __LINE__);
    // Filling with 0xcd means any member the constructor skipped would show a garbage value and
    // fail the checks below, rather than passing by chance on zeroed memory.
    memset(block, 0xcd, record->size);
    // construct builds in place and returns the same address it was given.
    EXPECT_EQ(record->construct(block), block);
    fake_object* const made = static_cast<fake_ship*>(block);
    const fake_ship* const ship = static_cast<const fake_ship*>(made);
    // Proves the vtable was set up by construct, since the virtual call finds the fake_ship
    // record.
    EXPECT_EQ(made->get_type_record(), record);
    EXPECT_EQ(ship->name, "unnamed");
    EXPECT_EQ(int(ship->team), -1);
    EXPECT_EQ(ship->mass, 1.0f);
    // position is not named in the constructor's init list, so this check relies on vec2's own
    // default of zero.
    EXPECT_EQ(ship->position.x, 0.0f);
    EXPECT_EQ(ship->position.y, 0.0f);

    fake_ship original;
    // A string this long cannot sit in the string's inline buffer. The copy must therefore be a
    // real copy construction for the comparison and both later destroys to work.
    original.name = "a name too long for any short-string buffer";
    original.team = 7;
    void* const copy_block = orvane::mem_alloc_r(record->size, __FILE__, __LINE__);
    // copy_construct takes the destination first and the source second, and returns the
    // destination.
    EXPECT_EQ(record->copy_construct(copy_block, &original), copy_block);
    EXPECT_EQ(static_cast<fake_ship*>(copy_block)->name, original.name);
    EXPECT_EQ(int(static_cast<fake_ship*>(copy_block)->team), 7);

    // Earlier tests and locals have already bumped the counter. original is destroyed at the end
    // of this scope, after the check, so the expected count stays 2.
    fake_ship::destroyed = 0;
    // destroy only runs the destructor; the blocks are still freed by mem_free_r afterwards.
    record->destroy(block);
    record->destroy(copy_block);
    EXPECT_EQ(fake_ship::destroyed, 2);
    orvane::mem_free_r(block);
    orvane::mem_free_r(copy_block);
}

// A record leaves construct null when the type cannot be default-built. For an abstract type
// copy_construct is null as well, yet destroy stays available.
TEST(type_record, types_without_a_default_constructor_have_no_construct)
{
    EXPECT_EQ(record_of<fake_abstract>()->construct, nullptr);
    EXPECT_EQ(record_of<fake_abstract>()->copy_construct, nullptr);
    EXPECT_NE(record_of<fake_abstract>()->destroy, nullptr);

    // unit_float has no default constructor, but it can be copied, so only construct is null.
    type_record* const record = record_of<unit_float<6u>>();
    EXPECT_EQ(record->construct, nullptr);
    const unit_float<6u> half(0.5f);
    // Aligned raw bytes stand in for an object, since copy_construct writes into unconstructed
    // memory.
    alignas(unit_float<6u>) unsigned char storage[sizeof(unit_float<6u>)];
    record->copy_construct(storage, &half);
    EXPECT_EQ(float(*reinterpret_cast<unit_float<6u>*>(storage)), 0.5f);
}

// value_range is the largest value minus min_value, not a count. For int_ranged<-1,15> that is 16,
// and for enumeration<4u> it is 3.
TEST(numeric_record, bounds_of_each_numeric_type)
{
    const struct
    {
        const char* what;
        type_record* record;
        bool is_integer, is_float, is_signed;
        int32_t min_value;
        uint32_t value_range, largest;
    } cases[] = {
        {"float", record_of<float>(), false, true, true, 0, 0, 0},
        {"bool", record_of<bool>(), true, false, false, 0, 1, 1},
        {"unsigned int", record_of<unsigned int>(), true, false, false, 0, 4294967295u, 4294967295u},
        {"int_ranged<-1, 15>", record_of<team_type>(), true, false, true, -1, 16, 15},
        {"int_ranged<3, 7>", record_of<int_ranged<3, 7>>(), true, false, true, 3, 4, 7},
        {"int_ranged full", record_of<int_ranged<INT32_MIN, INT32_MAX>>(), true, false, true, INT32_MIN,
         4294967295u, uint32_t(INT32_MAX)},
        {"enumeration<4u>", record_of<enumeration<4u>>(), true, false, false, 0, 3, 3},
        {"enumeration<5u>", record_of<enumeration<5u>>(), true, false, false, 0, 4, 4},
        {"enumeration<6u>", record_of<enumeration<6u>>(), true, false, false, 0, 5, 5},
        {"enumeration<55u>", record_of<enumeration<55u>>(), true, false, false, 0, 54, 54},
        {"enumeration<1u>", record_of<enumeration<1u>>(), true, false, false, 0, 0, 0},
    };
    for(const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.record->is_numeric);
        // The numeric facet stays null unless is_numeric is set, so ASSERT stops a case before it
        // dereferences null.
        const numeric_record* const n = c.record->numeric;
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->is_integer, c.is_integer);
        EXPECT_EQ(n->is_float, c.is_float);
        EXPECT_EQ(n->is_signed, c.is_signed);
        EXPECT_EQ(n->min_value, c.min_value);
        EXPECT_EQ(n->value_range, c.value_range);
        // Floats carry no integer bounds, so the wrap-around check is only made for integers.
        if(c.is_integer)
        {
            // The sum is done in uint32 and wraps. For example, 0xFFFFFFFF + 16 gives 15, and
            // 0x80000000 + 0xFFFFFFFF gives 0x7FFFFFFF, which is INT32_MAX.
            EXPECT_EQ(uint32_t(n->min_value) + n->value_range, c.largest);
        }
    }
    // The facet pointer is stable across calls for the same type.
    EXPECT_EQ(record_of<team_type>()->numeric, record_of<team_type>()->numeric);

    // Only some types are numeric. Plain int, unit_float, vec2, empty_type and classes all have no
    // facet, while unsigned int does.
    const struct
    {
        const char* what;
        type_record* record;
    } not_numeric[] = {
        {"unit_float<6u>", record_of<unit_float<6u>>()}, {"vec2", record_of<orvane::vec2>()},
        {"int", record_of<int>()},                       {"empty_type", record_of<empty_type>()},
        {"class", record_of<fake_ship>()},
    };
    for(const auto& c : not_numeric)
    {
        EXPECT_FALSE(c.record->is_numeric) << c.what;
        EXPECT_EQ(c.record->numeric, nullptr) << c.what;
    }
}

// to_uint32 of a float truncates toward zero and clamps. So -3.7 gives 0, 3.7 gives 3, 1e20 gives
// the maximum, and NaN gives 0.
TEST(numeric_record, reading_values_as_float64_and_uint32)
{
    static const float minus_3_7 = -3.7f, plus_3_7 = 3.7f, huge = 1e20f, not_a_number = NAN;
    static const bool yes = true, no = false;
    static const unsigned largest = 4294967295u;
    static const team_type minus_one(-1), fifteen(15);
    static const enumeration<6u> five(5u);

    const struct
    {
        const char* what;
        type_record* record;
        const void* value;
        double as_float64;
        // A signed int_ranged -1 comes back as 4294967295, its two's-complement bits, not as 0.
        uint32_t as_uint32;
    } cases[] = {
        {"float -3.7", record_of<float>(), &minus_3_7, double(-3.7f), 0},
        {"float 3.7", record_of<float>(), &plus_3_7, double(3.7f), 3},
        {"float 1e20", record_of<float>(), &huge, double(1e20f), 4294967295u},
        {"bool true", record_of<bool>(), &yes, 1.0, 1},
        {"bool false", record_of<bool>(), &no, 0.0, 0},
        {"unsigned largest", record_of<unsigned int>(), &largest, 4294967295.0, 4294967295u},
        {"int_ranged -1", record_of<team_type>(), &minus_one, -1.0, 4294967295u},
        {"int_ranged 15", record_of<team_type>(), &fifteen, 15.0, 15},
        {"enumeration 5", record_of<enumeration<6u>>(), &five, 5.0, 5},
    };
    for(const auto& c : cases)
    {
        EXPECT_EQ(c.record->numeric->to_float64(c.value), c.as_float64) << c.what;
        EXPECT_EQ(c.record->numeric->to_uint32(c.value), c.as_uint32) << c.what;
    }
    // NaN cannot be compared with EXPECT_EQ, so it is checked apart: it passes through to_float64
    // and becomes 0 in to_uint32.
    EXPECT_TRUE(std::isnan(record_of<float>()->numeric->to_float64(&not_a_number)));
    EXPECT_EQ(record_of<float>()->numeric->to_uint32(&not_a_number), 0u);
}

namespace
{
// Applies a store through a record to zeroed storage and compares the bytes
// with the expected value.
template <typename T>
bool stores(void (*store)(void*, double), double number, T expected)
{
    // Storage starts zeroed and is 8-aligned, and only sizeof(T) bytes are compared. A store that
    // wrote the wrong bytes, or too few, shows as a mismatch.
    alignas(8) unsigned char storage[16] = {};
    store(storage, number);
    return memcmp(storage, &expected, sizeof(T)) == 0;
}

template <typename T>
bool stores(void (*store)(void*, uint32_t), uint32_t number, T expected)
{
    alignas(8) unsigned char storage[16] = {};
    store(storage, number);
    return memcmp(storage, &expected, sizeof(T)) == 0;
}

template <typename T>
const numeric_record* numeric_of()
{
    return record_of<T>()->numeric;
}
} // namespace

// Each case stores into fresh zeroed bytes and compares them with a value built directly.
TEST(numeric_record, storing_float64_and_uint32_numbers)
{
    const struct
    {
        const char* what;
        bool stored_as_expected;
    } cases[] = {
        {"float 0.1 rounds to nearest", stores(numeric_of<float>()->from_float64, 0.1, 0.1f)},
        {"float from 16777217 rounds", stores(numeric_of<float>()->from_uint32, 16777217u, 16777216.0f)},
        {"bool from 0.5", stores(numeric_of<bool>()->from_float64, 0.5, true)},
        {"bool from 0.0", stores(numeric_of<bool>()->from_float64, 0.0, false)},
        {"bool from -0.0", stores(numeric_of<bool>()->from_float64, -0.0, false)},
        {"bool from 2", stores(numeric_of<bool>()->from_uint32, 2u, true)},
        {"bool from 0", stores(numeric_of<bool>()->from_uint32, 0u, false)},
        {"unsigned from 3.7", stores(numeric_of<unsigned>()->from_float64, 3.7, 3u)},
        {"unsigned from -3.7", stores(numeric_of<unsigned>()->from_float64, -3.7, 0u)},
        {"unsigned from 1e12", stores(numeric_of<unsigned>()->from_float64, 1e12, 4294967295u)},
        {"unsigned from NaN", stores(numeric_of<unsigned>()->from_float64, double(NAN), 0u)},
        {"unsigned from 123", stores(numeric_of<unsigned>()->from_uint32, 123u, 123u)},
        {"int_ranged from -1.9", stores(numeric_of<team_type>()->from_float64, -1.9, team_type(-1))},
        {"int_ranged from -0.5", stores(numeric_of<team_type>()->from_float64, -0.5, team_type(0))},
        {"int_ranged from 15.9", stores(numeric_of<team_type>()->from_float64, 15.9, team_type(15))},
        {"int_ranged from 4294967295", stores(numeric_of<team_type>()->from_uint32, 4294967295u, team_type(-1))},
        {"int_ranged from 15", stores(numeric_of<team_type>()->from_uint32, 15u, team_type(15))},
        {"enumeration from 4.99", stores(numeric_of<enumeration<5u>>()->from_float64, 4.99, enumeration<5u>(4u))},
        {"enumeration from -0.5", stores(numeric_of<enumeration<5u>>()->from_float64, -0.5, enumeration<5u>(0u))},
        {"enumeration from 54", stores(numeric_of<enumeration<55u>>()->from_uint32, 54u, enumeration<55u>(54u))},
    };
    for(const auto& c : cases)
        EXPECT_TRUE(c.stored_as_expected) << c.what;
}

// Out-of-range input aborts instead of clamping. EXPECT_DEATH matches each pattern against the
// dying process's stderr output.
TEST(numeric_record_death, numbers_outside_a_ranged_type_stop_the_program)
{
    const struct
    {
        const char* what;
        void (*store)(void*);
        const char* assertion;
    } cases[] = {
        {"int_ranged from 16", [](void* v) { numeric_of<team_type>()->from_uint32(v, 16u); },
         "_value >= range_min && _value <= range_max"},
        {"int_ranged from -2", [](void* v) { numeric_of<team_type>()->from_uint32(v, 4294967294u); },
         "_value >= range_min && _value <= range_max"},
        {"int_ranged from 16.0", [](void* v) { numeric_of<team_type>()->from_float64(v, 16.0); },
         "_value >= range_min && _value <= range_max"},
        {"int_ranged from 1e10", [](void* v) { numeric_of<team_type>()->from_float64(v, 1e10); },
         "number_fits_int32"},
        {"int_ranged from NaN", [](void* v) { numeric_of<team_type>()->from_float64(v, double(NAN)); },
         "number_fits_int32"},
        {"enumeration from 4", [](void* v) { numeric_of<enumeration<4u>>()->from_uint32(v, 4u); },
         "enum_value < enum_count"},
        {"enumeration from 4.0", [](void* v) { numeric_of<enumeration<4u>>()->from_float64(v, 4.0); },
         "enum_value < enum_count"},
        {"enumeration from -1.0", [](void* v) { numeric_of<enumeration<4u>>()->from_float64(v, -1.0); },
         "number_fits_uint32"},
    };
    for(const auto& c : cases)
    {
        // Each death case gets fresh storage, since the store runs in the child process.
        alignas(8) unsigned char storage[8] = {};
        EXPECT_DEATH(c.store(storage), c.assertion) << c.what;
    }
}

namespace
{
// Expands the type pack into one record per type, in order.
template <typename... T>
std::vector<type_record*> records_of()
{
    return {record_of<T>()...};
}
} // namespace

// Every record listed, including a raw pointer type and three array types, reports no pointer or
// container facet.
TEST(type_facets, every_record_has_its_facet_flags_clear_and_no_facets)
{
    const std::vector<type_record*> records =
        records_of<empty_type, fake_object, fake_ship, fake_robot_ship, fake_goal_zone, fake_connection,
                   fake_game_connection, fake_abstract, float, bool, unsigned int, team_type, enumeration<4u>,
                   enumeration<5u>, enumeration<6u>, enumeration<55u>, unit_float<6u>, orvane::vec2, fake_ship*,
                   orvane::max_sized_array<orvane::vec2, 10u>, orvane::fixed_array<bool, 6u>, orvane::array<int>>();
    for(size_t i = 0; i < records.size(); i++)
    {
        EXPECT_FALSE(records[i]->is_pointer) << i;
        EXPECT_EQ(records[i]->pointer, nullptr) << i;
        EXPECT_FALSE(records[i]->is_container) << i;
        EXPECT_EQ(records[i]->container, nullptr) << i;
    }
}

// The general facet instances are distinct per type and stable per type, yet every one of them
// describes empty_type, with unused_word 0.
TEST(type_facets, one_facet_record_per_type_describing_empty_type)
{
    using orvane::get_container_record_instance;
    using orvane::get_pointer_record_instance;
    type_record* const empty = record_of<empty_type>();

    EXPECT_EQ(get_pointer_record_instance<fake_ship>(), get_pointer_record_instance<fake_ship>());
    EXPECT_EQ(get_container_record_instance<fake_ship>(), get_container_record_instance<fake_ship>());
    EXPECT_NE(get_pointer_record_instance<fake_ship>(), get_pointer_record_instance<fake_goal_zone>());
    EXPECT_NE(get_container_record_instance<fake_ship>(), get_container_record_instance<fake_goal_zone>());

    const orvane::pointer_record* const pointers[] = {get_pointer_record_instance<fake_ship>(),
                                                      get_pointer_record_instance<empty_type>()};
    for(const auto* p : pointers)
    {
        EXPECT_EQ(p->pointee_type, empty);
        EXPECT_EQ(p->unused_word, 0u);
    }
    const orvane::container_record* const containers[] = {get_container_record_instance<fake_ship>(),
                                                          get_container_record_instance<empty_type>()};
    for(const auto* c : containers)
    {
        EXPECT_EQ(c->key_type, empty);
        EXPECT_EQ(c->value_type, empty);
    }
}

// The general pointer operations follow nothing and change nothing. The container operations see
// an empty container and leave the real ten elements untouched.
TEST(type_facets, general_operations_neither_follow_nor_change_the_value)
{
    fake_ship ship;
    fake_ship* ship_pointer = &ship;
    fake_goal_zone zone;
    const orvane::pointer_record* const pointer = orvane::get_pointer_record_instance<fake_ship*>();
    EXPECT_EQ(pointer->dereference(&ship_pointer), nullptr);
    EXPECT_EQ(pointer->get_real_pointee_type(&ship_pointer), record_of<empty_type>());
    pointer->assign_instance(&ship_pointer, &zone);
    EXPECT_EQ(ship_pointer, &ship);

    using outline = orvane::max_sized_array<orvane::vec2, 10u>;
    outline points;
    for(int i = 0; i < 10; i++)
        points.push_back(orvane::vec2(float(i), float(-i)));
    const orvane::container_record* const container = orvane::get_container_record_instance<outline>();
    const empty_type key, element;
    EXPECT_EQ(container->size(&points), 0u);
    // reserve refuses every count, from 0 up to the uint32 maximum.
    for(uint32_t count : {0u, 1u, 10u, 4294967295u})
        EXPECT_FALSE(container->reserve(&points, count, nullptr)) << count;
    EXPECT_EQ(container->find_element(&points, &key), nullptr);
    EXPECT_EQ(container->insert_key(&points, &key, nullptr), nullptr);
    container->insert_key_value(&points, &key, &element, nullptr);
    ASSERT_EQ(points.size(), 10u);
    for(int i = 0; i < 10; i++)
        EXPECT_EQ(points[i].x, float(i));
}
