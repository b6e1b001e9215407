/*
 * Tests the type database by registering a small fake world (two compound value types and an
 * object hierarchy whose root is never registered) and checking the type_rep records, class
 * indices, lookups, the registration trace and dump on stdout, field serialization by update mask,
 * and the assertions that enforce the registration protocol. The TypeDatabase fixture registers
 * the whole world in SetUp while capturing stdout, so each fixture test starts with five classes
 * and the trace text. Slot offsets are passed as member addresses in an object placed at zero,
 * which member_at_zero computes.
 */
#include "core/type_database.h"

#include "core/base_type_io.h"
#include "core/bit_stream.h"
#include "core/context.h"
#include "core/log.h"
#include "tests/support/log_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <vector>

using orvane::bit_stream;
using orvane::context;
using orvane::get_global_type_record;
using orvane::indexed_string;
using orvane::type_database;
using type_rep = orvane::type_database::type_rep;

namespace
{

// A small replicated world: two compound value types and a hierarchy whose
// root is never registered, as the game's base object is not.
struct fake_point
{
    // Two 32-bit floats: a Point writes 64 bits, with x at offset 0 and y at 4, as the trace test
    // expects.
    float x = 0;
    float y = 0;
};

struct fake_box
{
    // min sits at offset 0 and max at 8; a Box writes as its two Points, 128 bits.
    fake_point min;
    fake_point max;
};

struct fake_object
{
    // The virtual destructor adds a vtable pointer, so derived fields come after it and
    // dirty_mask; the dump test expects Item's id at offset 12.
    virtual ~fake_object() = default;
    uint32_t dirty_mask = 0;
};

struct fake_item : fake_object
{
    unsigned id = 0;
    float health = 0;
};

struct fake_marker : fake_object
{
    unsigned kind = 0;
};

struct fake_ship : fake_item
{
    unsigned team = 0;
    unsigned colour = 0;
    fake_point position;
    unsigned energy = 0;
    bool shielded = false;
    float armor = 0;
};

// The address the member would have in a C placed at address 0, which is the
// form the registration calls take.
template <typename C, typename T>
T* member_at_zero(T C::*member)
{
    // A value-initialized probe, so the member's address is real; the offset is its distance from
    // the probe's start. For &fake_box::max this gives 8, returned as the pointer value 8.
    const C probe{};
    const char* const field = reinterpret_cast<const char*>(&(probe.*member));
    return reinterpret_cast<T*>(uintptr_t(field - reinterpret_cast<const char*>(&probe)));
}

void register_point(type_database& db)
{
    // empty_type as the super record gives a class with no super class, and false keeps Point out
    // of the class index.
    db.begin_class("Point", get_global_type_record<fake_point>(), get_global_type_record<empty_type>(), false);
    db.add_public_slot("x", member_at_zero(&fake_point::x), 0);
    db.add_public_slot("y", member_at_zero(&fake_point::y), 0);
    db.end_class();
}

void register_box(type_database& db)
{
    db.begin_class("Box", get_global_type_record<fake_box>(), get_global_type_record<empty_type>(), false);
    // A compound slot needs its member's type already registered, so Point must come before Box;
    // the death test registers Box alone and dies on compound_type.
    db.add_compound_slot("min", member_at_zero(&fake_box::min), 0);
    db.add_compound_slot("max", member_at_zero(&fake_box::max), 0);
    db.end_class();
}

// States 0 and 1.
void register_item(type_database& db)
{
    // true makes Item replicable, so it takes class index 0; its base fake_object is never
    // registered, so Item has no super.
    db.begin_class("Item", get_global_type_record<fake_item>(), get_global_type_record<fake_object>(), true);
    db.add_public_slot("id", member_at_zero(&fake_item::id), 0);
    db.add_public_slot("health", member_at_zero(&fake_item::health), 1);
    db.end_class();
}

void register_marker(type_database& db)
{
    // Not replicable: Marker takes no index, so Ship, registered after it, still gets index 1.
    db.begin_class("Marker", get_global_type_record<fake_marker>(), get_global_type_record<fake_object>(), false);
    db.add_public_slot("kind", member_at_zero(&fake_marker::kind), 0);
    db.end_class();
}

// Continues Item's two states with 2, 2, 4, 4, 5, an empty 3 and a late 1.
void register_ship(type_database& db)
{
    db.begin_class("Ship", get_global_type_record<fake_ship>(), get_global_type_record<fake_item>(), true);
    // States here continue Item's 0 and 1; the highest state, 5, makes Ship's state_count 6.
    db.add_public_slot("team", member_at_zero(&fake_ship::team), 2);
    db.add_public_slot("colour", member_at_zero(&fake_ship::colour), 2);
    db.add_compound_slot("position", member_at_zero(&fake_ship::position), 4);
    db.add_public_slot("energy", member_at_zero(&fake_ship::energy), 4);
    db.add_public_slot("shielded", member_at_zero(&fake_ship::shielded), 5);
    // State 3 has no fields, so a mask of only bit 3 writes nothing.
    db.add_empty_state(3);
    // Registered after the higher states, armor is still written before Item's health when bit 1
    // is set, because Ship's own fields go first.
    db.add_public_slot("armor", member_at_zero(&fake_ship::armor), 1);
    db.end_class();
}

void register_world(type_database& db)
{
    // Order matters: Point before Box for the compound slots, and Item before Ship so Ship finds
    // its super class and the indices come out 0 then 1.
    register_point(db);
    register_box(db);
    register_item(db);
    register_marker(db);
    register_ship(db);
}

fake_ship sample_ship()
{
    // Distinct values, so each 32-bit word on the stream can be told apart.
    fake_ship ship;
    ship.id = 7;
    ship.health = 0.5f;
    ship.team = 3;
    ship.colour = 9;
    ship.position = {10.25f, -4.5f};
    ship.energy = 1234;
    ship.shielded = true;
    ship.armor = 2.75f;
    return ship;
}

uint32_t bits_of(float value)
{
    // Copies the float's raw bits so a stream word read with read_integer(32) can be compared
    // exactly.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Registration prints its trace; tests keep it out of their output.
class TypeDatabase : public testing::Test
{
protected:
    void SetUp() override
    {
        // Registration prints its trace with stdout redirected; the flush before GetCapturedStdout
        // makes sure buffered output lands in trace.
        testing::internal::CaptureStdout();
        register_world(db);
        fflush(stdout);
        trace = testing::internal::GetCapturedStdout();
    }

    type_rep* find(const char* name) { return db.find_type(name); }

    context engine_context;
    // Declared after engine_context, so the context is constructed first and outlives the
    // database.
    type_database db{&engine_context};
    std::string trace;
    // 64 bytes, 512 bits: room for a full Ship update of 257 bits.
    uint8_t buffer[64] = {};
};

std::vector<std::string> field_names(const type_rep* the_type)
{
    std::vector<std::string> names;
    // Walks the class's own field table in its stored order; fields of super classes are not
    // included.
    for(auto item = the_type->fields.table.first(); item.is_valid(); ++item)
        names.push_back(item.value()->name.c_str());
    return names;
}

// Pointers print differently from run to run.
std::string mask_pointers(const std::string& text)
{
    // Replaces hex addresses and the "(nil)" that glibc prints for a null %p with a fixed %p, so
    // whole lines can be compared.
    return std::regex_replace(text, std::regex("0x[0-9a-f]+|\\(nil\\)"), "%p");
}

TEST_F(TypeDatabase, ClassesContinueTheirSuperClassStates)
{
    const type_rep* item = find("Item");
    const type_rep* ship = find("Ship");
    ASSERT_NE(item, nullptr);
    ASSERT_NE(ship, nullptr);

    EXPECT_EQ(item->super, nullptr) << "an unregistered base gives no super class";
    EXPECT_EQ(item->state_count, 2u);
    EXPECT_EQ(ship->super, item);
    // Ship's highest state is 5, so the count is 5 + 1 = 6.
    EXPECT_EQ(ship->state_count, 6u) << "highest state 5, the late state 1 changes nothing";
    EXPECT_EQ(find("Point")->super, nullptr) << "empty_type is no super class";
    EXPECT_EQ(find("Point")->state_count, 1u);

    EXPECT_EQ(ship->kind, 1u);
    EXPECT_EQ(ship->type, get_global_type_record<fake_ship>());
    EXPECT_EQ(field_names(ship),
              (std::vector<std::string>{"team", "colour", "position", "energy", "shielded", "armor"}))
        << "own fields only, in registration order";
    // Index 2 is position, the third field registered for Ship.
    const type_database::field_rep& position = *ship->fields.table[2].value();
    EXPECT_EQ(position.compound_type, find("Point"));
    // A compound field refers to the compound's type_rep and carries no write function of its own.
    EXPECT_EQ(position.write_function, nullptr);
    EXPECT_EQ(position.offset, uint32_t(uintptr_t(member_at_zero(&fake_ship::position))));
    EXPECT_EQ(position.state, 4u);
}

TEST_F(TypeDatabase, OnlyReplicableClassesTakeIndicesInRegistrationOrder)
{
    // Only Item and Ship were registered as replicable.
    EXPECT_EQ(db.get_indexed_class_count(), 2u);
    EXPECT_EQ(find("Item")->class_index, 0);
    EXPECT_EQ(find("Marker")->class_index, -1);
    EXPECT_EQ(find("Ship")->class_index, 1) << "the non-replicable Marker between takes no number";
    EXPECT_EQ(find("Point")->class_index, -1);
    EXPECT_EQ(db.get_indexed_class(0), find("Item"));
    EXPECT_EQ(db.get_indexed_class(1), find("Ship"));
}

TEST_F(TypeDatabase, LookupsByRecordAndExactName)
{
    EXPECT_EQ(db.find_type(get_global_type_record<fake_ship>()), find("Ship"));
    EXPECT_EQ(db.find_type(get_global_type_record<fake_object>()), nullptr);
    EXPECT_EQ(db.find_type(static_cast<orvane::type_record const*>(nullptr)), nullptr);

    struct
    {
        const char* text;
        bool found;
    } const cases[] = {{"Ship", true}, {"ship", false}, {"SHIP", false}, {"Shi", false}, {"", false}};
    for(const auto& c : cases)
    {
        // Builds an indexed_string from the context's string table; the lookup by indexed_string
        // and the one by plain text must give the same result.
        const indexed_string name(engine_context.get_string_table(), c.text);
        const type_rep* by_name = db.find_type(name);
        EXPECT_EQ(by_name != nullptr, c.found) << c.text;
        EXPECT_EQ(db.find_type(c.text), by_name) << c.text;
        if(by_name != nullptr)
        {
            EXPECT_STREQ(by_name->name.c_str(), c.text);
        }
    }
}

TEST_F(TypeDatabase, RegistrationTraceListsClassesAndFields)
{
    const std::string expected = "beginning class Point - type = %p, super = %p\n"
                                 "  -adding field x - offset = 0, type = %p\n"
                                 "  -adding field y - offset = 4, type = %p\n"
                                 "beginning class Box - type = %p, super = %p\n"
                                 "  -adding field min - offset = 0, type = %p\n"
                                 "  -adding field max - offset = 8, type = %p\n";
    // Only the opening lines for Point and Box are compared; later classes are checked one line at
    // a time.
    EXPECT_EQ(mask_pointers(trace).substr(0, expected.size()), expected);
    char ship_line[128];
    // Builds the Ship line with the real records, so it checks that super prints fake_item's
    // record.
    snprintf(ship_line, sizeof ship_line, "beginning class Ship - type = %p, super = %p\n",
             static_cast<const void*>(get_global_type_record<fake_ship>()),
             static_cast<const void*>(get_global_type_record<fake_item>()));
    EXPECT_NE(trace.find(ship_line), std::string::npos) << "the class's own record and its super's";
}

TEST_F(TypeDatabase, CompoundValuesAreTheirFieldsConcatenated)
{
    const fake_box box = {{1.5f, -2.0f}, {3.25f, 4.0f}};
    bit_stream out(buffer, sizeof buffer);
    // A Point is its two floats and nothing else: 64 bits, with no header.
    ASSERT_TRUE(find("Point")->write(out, &box.min));
    EXPECT_EQ(out.get_bit_position(), 64u);
    // A Box writes min and then max, 128 more bits, so the stream now holds 192.
    ASSERT_TRUE(find("Box")->write(out, &box));
    EXPECT_EQ(out.get_bit_position(), 64u + 128u);

    bit_stream in(buffer, sizeof buffer);
    // The stream holds the first Point's x and y, then the Box's min.x, min.y, max.x and max.y,
    // each as a raw 32-bit word.
    const uint32_t expected[] = {bits_of(1.5f), bits_of(-2.0f), bits_of(1.5f), bits_of(-2.0f), bits_of(3.25f),
                                 bits_of(4.0f)};
    for(uint32_t bits : expected)
        EXPECT_EQ(in.read_integer(32), bits);

    fake_box copy;
    // Skips the first Point's 64 bits to read the Box back.
    in.set_bit_position(64);
    ASSERT_TRUE(find("Box")->read(in, &copy));
    EXPECT_EQ(copy.min.x, 1.5f);
    EXPECT_EQ(copy.min.y, -2.0f);
    EXPECT_EQ(copy.max.x, 3.25f);
    EXPECT_EQ(copy.max.y, 4.0f);
}

// Each case: an update mask, then the 32-bit words it must put on the stream
// in order (the most-derived class's fields first).
TEST_F(TypeDatabase, ObjectFieldsGoOutByMaskMostDerivedClassFirst)
{
    const fake_ship ship = sample_ship();
    const uint32_t position_words[] = {bits_of(10.25f), bits_of(-4.5f)};
    // Ship's fields that match the mask go out first, in registration order, then Item's. With
    // mask 16|2 that gives position, energy and armor, then health; with mask 1|2 it gives armor,
    // then id and health.
    struct
    {
        uint32_t mask;
        std::vector<uint32_t> words;
    } const cases[] = {
        {1u << 4, {position_words[0], position_words[1], 1234}},
        {(1u << 4) | (1u << 1), {position_words[0], position_words[1], 1234, bits_of(2.75f), bits_of(0.5f)}},
        {1u << 2, {3, 9}},
        {1u << 3, {}},
        {(1u << 0) | (1u << 1), {bits_of(2.75f), 7, bits_of(0.5f)}},
    };
    for(const auto& c : cases)
    {
        SCOPED_TRACE(c.mask);
        bit_stream out(buffer, sizeof buffer);
        // A return of 0 means no state failed to go out.
        EXPECT_EQ(find("Ship")->write_object_fields(out, &ship, c.mask), 0u);
        // These masks hold no bool, so each expected word accounts for exactly 32 bits.
        ASSERT_EQ(out.get_bit_position(), 32 * c.words.size());

        bit_stream in(buffer, sizeof buffer);
        for(uint32_t word : c.words)
            EXPECT_EQ(in.read_integer(32), word);
    }
}

TEST_F(TypeDatabase, ObjectFieldsReadBackIntoAFreshObject)
{
    const fake_ship ship = sample_ship();
    {
        bit_stream out(buffer, sizeof buffer);
        ASSERT_EQ(find("Ship")->write_object_fields(out, &ship, 1u << 4), 0u);
        bit_stream in(buffer, sizeof buffer);
        fake_ship fresh;
        // The reader must use the same mask as the writer, or the fields would be read in the
        // wrong order.
        ASSERT_TRUE(find("Ship")->read_object_fields(in, &fresh, 1u << 4));
        EXPECT_EQ(in.get_bit_position(), out.get_bit_position());
        EXPECT_EQ(fresh.position.x, 10.25f);
        EXPECT_EQ(fresh.position.y, -4.5f);
        EXPECT_EQ(fresh.energy, 1234u);
        EXPECT_EQ(fresh.team, 0u) << "states outside the mask stay as they were";
        EXPECT_EQ(fresh.health, 0.0f);
    }
    {
        bit_stream out(buffer, sizeof buffer);
        ASSERT_EQ(find("Ship")->write_object_fields(out, &ship, 0xFFFFFFFF), 0u);
        // The full mask writes id, health, team, colour, position (two words), energy and armor:
        // eight words. shielded adds 1 bit, giving 257.
        EXPECT_EQ(out.get_bit_position(), 32u * 8 + 1) << "eight 32-bit words and one bool";
        bit_stream in(buffer, sizeof buffer);
        fake_ship fresh;
        ASSERT_TRUE(find("Ship")->read_object_fields(in, &fresh, 0xFFFFFFFF));
        EXPECT_EQ(fresh.id, 7u);
        EXPECT_EQ(fresh.health, 0.5f);
        EXPECT_EQ(fresh.team, 3u);
        EXPECT_EQ(fresh.colour, 9u);
        EXPECT_EQ(fresh.position.x, 10.25f);
        EXPECT_EQ(fresh.energy, 1234u);
        EXPECT_TRUE(fresh.shielded);
        EXPECT_EQ(fresh.armor, 2.75f);
    }
}

TEST_F(TypeDatabase, WrittenFieldsAreLoggedWhileTheReplicationChannelIsOn)
{
    // Static, so the channel is looked up once by name; the test turns its enabled flag on and off
    // directly.
    static orvane::log_type_ref channel("replicant_connection");
    const fake_ship ship = sample_ship();
    test_support::log_lines sink;
    bit_stream quiet(buffer, sizeof buffer);
    find("Ship")->write_object_fields(quiet, &ship, 1u << 4);
    EXPECT_TRUE(sink.lines.empty()) << "the channel is off until switched on";

    channel.type->enabled = true;
    bit_stream out(buffer, sizeof buffer);
    find("Ship")->write_object_fields(out, &ship, (1u << 4) | (1u << 1));
    // Turned off again before checking, so later tests find the channel off.
    channel.type->enabled = false;
    // One line per written field, naming the field's state and name, in the order the fields went
    // out.
    EXPECT_EQ(sink.lines, (std::vector<std::string>{
                              "LOG:replicant_connection dirty state 4(position)",
                              "LOG:replicant_connection dirty state 4(energy)",
                              "LOG:replicant_connection dirty state 1(armor)",
                              "LOG:replicant_connection dirty state 1(health)",
                          }));
}

// Fields that do not fit are reported by their states; states whose fields
// all went out are not, so only the failed ones stay dirty.
TEST_F(TypeDatabase, FailedWritesReportTheirStates)
{
    const fake_ship ship = sample_ship();
    // team and colour fill 64 bits, and position needs 64 with only 8 left. State 2 got out whole,
    // so it is the only state missing from the returned mask.
    bit_stream out(buffer, 9); // 72 bits: team and colour, then 8 bits of the position
    const uint32_t mask = (1u << 1) | (1u << 2) | (1u << 4) | (1u << 5);
    EXPECT_EQ(find("Ship")->write_object_fields(out, &ship, mask), (1u << 1) | (1u << 4) | (1u << 5))
        << "the bool of state 5 did not go out either, though its codec reports success";
    EXPECT_TRUE(out.was_error_detected());

    bit_stream small(buffer, 4);
    // A 32-bit stream cannot hold the 128 bits a Box needs.
    EXPECT_FALSE(find("Box")->write(small, &ship.position)) << "a compound that does not fit fails";
}

// A truncated update, cut inside a plain field or inside a compound, fails
// the object's read instead of passing as complete; so does one whose only
// field is a bool, whose codec reads a missing bit as false and succeeds.
TEST_F(TypeDatabase, TruncatedUpdateFailsTheRead)
{
    const fake_ship ship = sample_ship();
    bit_stream out(buffer, sizeof buffer);
    ASSERT_EQ(find("Ship")->write_object_fields(out, &ship, 0xFFFFFFFF), 0u);
    // 257 bits with the full mask.
    const uint32_t complete = out.get_bit_position();

    // With the full mask the order is team, colour, position, energy, shielded, armor, id, health.
    // The cuts fall at nothing, inside team, inside position.x, inside position.y and one bit
    // short. The last case asks only for state 5's bool, from an empty stream.
    struct
    {
        uint32_t mask;
        uint32_t cut;
    } const cases[] = {{0xFFFFFFFF, 0},          {0xFFFFFFFF, 16}, {0xFFFFFFFF, 64 + 20},
                       {0xFFFFFFFF, 64 + 40},    {0xFFFFFFFF, complete - 1}, {1u << 5, 0}};
    for(const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << " cut at " << c.cut);
        bit_stream in(buffer, sizeof buffer);
        // Limits how many bits the reader may consume, cutting the update short.
        in.set_stream_bit_size(c.cut);
        fake_ship fresh;
        EXPECT_FALSE(find("Ship")->read_object_fields(in, &fresh, c.mask));
    }
}

// Each case builds a fresh context and database inside EXPECT_DEATH and expects the assertion text
// to match the message pattern.
TEST(TypeDatabaseDeathTest, RegistrationProtocolIsEnforced)
{
    struct
    {
        const char* what;
        std::function<void(type_database&)> misuse;
        const char* message;
    } const cases[] = {
        {"class name registered twice",
         [](type_database& db) {
             register_point(db);
             // A different record under a name that is already registered still dies, because the
             // check is on the name.
             db.begin_class("Point", get_global_type_record<fake_box>(), get_global_type_record<empty_type>(),
                            false);
         },
         "!_class_table.find\\(the_type->name\\)"},
        {"class opened inside another",
         [](type_database& db) {
             db.begin_class("Point", get_global_type_record<fake_point>(), get_global_type_record<empty_type>(),
                            false);
             db.begin_class("Box", get_global_type_record<fake_box>(), get_global_type_record<empty_type>(),
                            false);
         },
         "_current_class == 0"},
        {"field with no class open",
         [](type_database& db) { db.add_public_slot("x", 0, nullptr, nullptr, nullptr, nullptr, 0); },
         "add_public_slot.*_current_class != 0"},
        {"empty state with no class open", [](type_database& db) { db.add_empty_state(3); },
         "add_empty_state.*_current_class != 0"},
        {"class closed with none open", [](type_database& db) { db.end_class(); }, "end_class.*_current_class != 0"},
        {"compound of an unregistered type",
         [](type_database& db) {
             db.begin_class("Box", get_global_type_record<fake_box>(), get_global_type_record<empty_type>(),
                            false);
             // Point was never registered in this database, so the compound slot finds no type.
             db.add_compound_slot("min", member_at_zero(&fake_box::min), 0);
         },
         "compound_type != 0"},
        {"class index past the count", [](type_database& db) { db.get_indexed_class(0); },
         "index < get_indexed_class_count\\(\\)"},
    };
    for(const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Creating the database inside the statement gives each death case an empty database of
        // its own.
        EXPECT_DEATH(
            {
                context engine_context;
                type_database db(&engine_context);
                c.misuse(db);
            },
            c.message);
    }
}

// A class whose fields show every kind of type text the dump prints.
struct fake_sampler
{
    // Registered with offsets given by hand, not with member_at_zero; the dump prints the offsets
    // exactly as given.
    float speed = 0;
    bool armed = false;
    unsigned score = 0;
    int_ranged<-1, 15> team;
    enumeration<4u> mode;
    fake_point where;
    unit_float<6u> charge;
};

void register_sampler(type_database& db)
{
    // Super is fake_item, so the dump shows "Sampler : Item".
    db.begin_class("Sampler", get_global_type_record<fake_sampler>(), get_global_type_record<fake_item>(), true);
    db.add_public_slot("speed", 0, get_global_type_record<float>(), nullptr, nullptr, nullptr, 0);
    db.add_public_slot("armed", 4, get_global_type_record<bool>(), nullptr, nullptr, nullptr, 0);
    db.add_public_slot("score", 8, get_global_type_record<unsigned>(), nullptr, nullptr, nullptr, 0);
    // The dump's type text comes from the record: int_ranged<-1, 15> prints int{-1..15},
    // enumeration<4u> prints uint{0..3}, and unit_float<6u> prints nothing.
    db.add_public_slot("team", 12, get_global_type_record<int_ranged<-1, 15>>(), nullptr, nullptr, nullptr, 1);
    db.add_public_slot("mode", 16, get_global_type_record<enumeration<4u>>(), nullptr, nullptr, nullptr, 1);
    db.add_public_slot("where", 20, get_global_type_record<fake_point>(), nullptr, nullptr, nullptr, 2);
    db.add_public_slot("charge", 28, get_global_type_record<unit_float<6u>>(), nullptr, nullptr, nullptr, 2);
    // A null type record prints as <null> in the dump.
    db.add_public_slot("nothing", 32, nullptr, nullptr, nullptr, nullptr, 2);
    db.end_class();
}

TEST(TypeDatabaseDump, PrintsTheClassTableWithTheStatisticsThatExist)
{
    // Only Point, Item and Sampler are registered here, so three classes; Item's id is at offset
    // 12 because it comes after fake_object's members.
    const std::string head = "----- Class Table -----\n"
                             "3 classes registered.\n"
                             "class Point :  (%p)\n"
                             "  x - offset = 0 - type = %p  float32\n"
                             "  y - offset = 4 - type = %p  float32\n"
                             "class Item :  (%p)\n"
                             "  id - offset = 12 - type = %p  uint{0..4294967295}\n"
                             "  health - offset = 16 - type = %p  float32\n"
                             "class Sampler : Item (%p)\n";
    const std::string sampler_fields = "  speed - offset = 0 - type = %p  float32\n"
                                       "  armed - offset = 4 - type = %p  uint{0..1}\n"
                                       "  score - offset = 8 - type = %p  uint{0..4294967295}\n"
                                       "  team - offset = 12 - type = %p  int{-1..15}\n"
                                       "  mode - offset = 16 - type = %p  uint{0..3}\n"
                                       "  where - offset = 20 - type = %p  Point\n"
                                       "  charge - offset = 28 - type = %p  \n"
                                       "  nothing - offset = 32 - type = %p  <null>\n";
    struct
    {
        const char* what;
        // Averages are bits over count: 410 / 4 = 102.5, 200 / 2 = 100 and 31 / 3 = 10.3333. The
        // expected text has no partial line when there are no initial updates.
        uint32_t initial_count, initial_bits, partial_count, partial_bits;
        std::string statistics;
    } const cases[] = {
        {"no updates", 0, 0, 0, 0, ""},
        {"initial only", 4, 410, 0, 0, "  initial update count 4, avg initial bit size: 102.5\n"},
        {"partial only", 0, 0, 3, 30, ""},
        {"both", 2, 200, 3, 31,
         "  initial update count 2, avg initial bit size: 100\n"
         "  partial update count 3, avg partial update bit size: 10.3333\n"},
    };
    for(const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        context engine_context;
        type_database db(&engine_context);
        // The registration trace is captured and thrown away, so only the dump's output is
        // compared.
        testing::internal::CaptureStdout();
        register_point(db);
        register_item(db);
        register_sampler(db);
        type_rep* sampler = db.find_type("Sampler");
        sampler->initial_update_count = c.initial_count;
        sampler->initial_update_bits = c.initial_bits;
        sampler->partial_update_count = c.partial_count;
        sampler->partial_update_bits = c.partial_bits;
        fflush(stdout);
        testing::internal::GetCapturedStdout();

        testing::internal::CaptureStdout();
        db.dump();
        fflush(stdout);
        // The statistics lines sit between Sampler's header and its field lines.
        EXPECT_EQ(mask_pointers(testing::internal::GetCapturedStdout()), head + c.statistics + sampler_fields);
    }
}

} // namespace
