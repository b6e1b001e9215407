/*
 * Tests the interned string table. indexed_string values made against a table share one node per
 * exact text, carry an id that case variants share, are reference counted, and give their node
 * back to the table that made them when the last holder goes. The fixture gives each test a table
 * over its own page allocator. Other tests cover the case-folding hash, the cut of long texts, the
 * cache keyed by static address, a dictionary keyed by indexed_string and the table a context
 * owns.
 */
#include "core/context.h"
#include "core/dictionary.h"
#include "core/indexed_string.h"
#include "core/page_allocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace orvane;

namespace
{
using table = indexed_string::table;

// A table over its own pages; every page must be back when the test ends.
struct IndexedString : testing::Test
{
    // Declared before strings, so it is built first and destroyed last; the table takes its
    // address.
    page_allocator pages;
    table strings{&pages};

    indexed_string intern(const char* text) { return indexed_string(&strings, text); }
};

TEST(IndexedStringHash, LowersCapitalsAndWidensHighBytesAsSigned)
{
    struct case_
    {
        const char* text;
        uint32_t hash;
    };
    // "A" hashes the same as "a", so capitals are folded before the rotate-and-xor; the empty text
    // hashes to 0.
    const case_ cases[] = {
        {"", 0},
        {"a", 0x61},
        {"A", 0x61},
        {"ab", 0x672},        // rotate-left(0x61, 4) ^ 0x62
        {"\xC0", 0xFFFFFFC0}, // a byte above 0x7F counts as negative
        {"\xC0z", 0xFFFFFC75}, // rotate-left(0xFFFFFFC0, 4) ^ 0x7A
    };
    for(const case_& c : cases)
        EXPECT_EQ(table::hash_string_no_case(c.text, uint32_t(strlen(c.text))), c.hash) << c.text;
}

TEST(IndexedStringHash, CompareTellsExactCaseOnlyAndDifferentTexts)
{
    struct case_
    {
        const char* text;
        const char* node_text;
        uint32_t result;
    };
    // _compare_strings gives 2 for an exact match, 1 for a match up to case only, and 0 otherwise.
    // A length difference either way gives 0, and '[' and '{' differ by the same bit as two cases
    // of a letter but are not folded.
    const case_ cases[] = {
        {"Ship", "Ship", 2}, {"SHIP", "Ship", 1}, {"Shi", "Ship", 0},
        {"Ships", "Ship", 0}, {"Shop", "Ship", 0}, {"[ship", "{ship", 0},
    };
    for(const case_& c : cases)
        EXPECT_EQ(table::_compare_strings(c.text, uint32_t(strlen(c.text)), c.node_text), c.result)
            << c.text << " against " << c.node_text;
}

TEST_F(IndexedString, EmptyTextsAreTheUncountedNullNode)
{
    // The null node's count is read before and after, so the test can see that making, copying and
    // assigning empty values never changes it.
    const int32_t start_count = table::_get_null_node()->ref_count;
    const indexed_string empty;
    // A null text, a zero length over non-empty text and the default constructor all give the same
    // empty value.
    const indexed_string forms[] = {intern(""), intern(nullptr), indexed_string(&strings, "Ship", 0), empty};
    for(const indexed_string& s : forms)
    {
        EXPECT_STREQ(s.c_str(), "");
        EXPECT_EQ(s.hash(), 0u);
        EXPECT_EQ(s, empty);
    }
    indexed_string assigned = intern("Ship");
    assigned = empty;
    EXPECT_EQ(assigned, empty);
    EXPECT_EQ(table::_get_null_node()->ref_count, start_count) << "copies of the empty string are not counted";
}

TEST_F(IndexedString, CaseVariantsShareAnIdButNotANode)
{
    const indexed_string ship = intern("Ship");
    const indexed_string again = intern("Ship");
    const indexed_string lower = intern("ship");
    const indexed_string shield = intern("Shield");

    EXPECT_EQ(ship, again);
    // Equal c_str pointers show that both values hold the same node rather than two copies.
    EXPECT_EQ(ship.c_str(), again.c_str()) << "one node per exact text";
    EXPECT_EQ(ship.hash(), 1u) << "the first text gets id 1";
    EXPECT_EQ(shield.hash(), 2u) << "the next text without a case twin gets id 2";

    EXPECT_NE(ship, lower);
    EXPECT_STREQ(lower.c_str(), "ship") << "a node keeps its exact text";
    // Case variants share the id that hash returns. compare with false folds case; compare with
    // true demands the exact text.
    EXPECT_EQ(ship.hash(), lower.hash());
    EXPECT_TRUE(ship.compare(lower, false));
    EXPECT_FALSE(ship.compare(lower, true));
    EXPECT_FALSE(ship.compare(shield, false));
}

TEST_F(IndexedString, CopiesAndAssignmentsShareTheNode)
{
    indexed_string name = intern("Ship");
    const indexed_string copy(name);
    const indexed_string& same = name;
    // Assigning a value to itself must keep its text readable afterwards.
    name = same;
    EXPECT_STREQ(name.c_str(), "Ship");
    name = intern("Turret");
    EXPECT_STREQ(name.c_str(), "Turret");
    EXPECT_STREQ(copy.c_str(), "Ship") << "assignment leaves the other holders alone";
    EXPECT_EQ(copy, intern("Ship"));
}

TEST_F(IndexedString, LongTextsAreCutTo1512Characters)
{
    // The two texts agree for their first 1600 characters, which is past the 1512 that are kept,
    // so they intern to one node.
    const std::string long_text(2000, 'x');
    std::string other = long_text;
    other[1600] = 'y';

    const indexed_string cut = intern(long_text.c_str());
    EXPECT_EQ(strlen(cut.c_str()), table::max_length);
    EXPECT_EQ(std::string(cut.c_str()), long_text.substr(0, table::max_length));
    EXPECT_EQ(cut, intern(other.c_str())) << "only the first 1512 characters count";
    // An explicit length of 1800 is cut to max_length as well.
    EXPECT_EQ(cut, indexed_string(&strings, long_text.c_str(), 1800));
}

TEST_F(IndexedString, TextEndsAtItsFirstZeroByte)
{
    const indexed_string plain = intern("ab");
    // The length of 5 covers the zero byte, but the text stops there, so this is the node for
    // "ab".
    const indexed_string with_zero(&strings, "ab\0cd", 5);
    EXPECT_EQ(with_zero, plain);
    EXPECT_EQ(indexed_string(&strings, "ab\0cd", 5), with_zero) << "the same bytes find the same node";
}

TEST_F(IndexedString, ReleasedTextIsInternedAgainWithANewId)
{
    uint32_t first_id;
    {
        const indexed_string ship = intern("Ship");
        first_id = ship.hash();
    }
    // The last holder of "Ship" went at the end of the block above, so "SHIP" gets a fresh id and
    // not the released one.
    const indexed_string upper = intern("SHIP");
    EXPECT_NE(upper.hash(), first_id) << "ids are never reused";
    {
        // "Ship" is interned again while "SHIP" lives, so it takes its case twin's id.
        const indexed_string ship = intern("Ship");
        EXPECT_EQ(ship.hash(), upper.hash());
    }
    EXPECT_EQ(intern("Ship").hash(), upper.hash()) << "interned again while a case variant lives: its id";
}

TEST_F(IndexedString, GrowthKeepsEveryName)
{
    // Crosses the growths at the 3rd and 6th node and several more; after
    // every insertion each earlier name must still find its own node.
    std::vector<indexed_string> names;
    std::vector<uint32_t> ids;
    for(int i = 0; i < 60; i++)
    {
        names.push_back(intern(("name" + std::to_string(i)).c_str()));
        ids.push_back(names.back().hash());
        // Interning a text already present returns its node, so equality here shows the lookup
        // still reaches the original node.
        for(int j = 0; j <= i; j++)
        {
            const indexed_string again = intern(("name" + std::to_string(j)).c_str());
            ASSERT_EQ(again, names[j]) << "name" << j << " lost after inserting name" << i;
        }
    }
    for(int i = 0; i < 60; i++)
        EXPECT_EQ(ids[i], uint32_t(i + 1));

    // Every node can still be unlinked from the grown table.
    names.clear();
    // Ids 1 to 60 are taken and ids are not reused, so id 61 shows the table no longer held name0.
    EXPECT_EQ(intern("name0").hash(), 61u) << "all names were removed";
}

TEST_F(IndexedString, NodesReturnToTheTableThatMadeThem)
{
    page_allocator other_pages;
    // A second table over its own pages; both tables intern "Ship" on their own.
    table other(&other_pages);
    const indexed_string here = intern("Ship");
    uint32_t there_id;
    {
        const indexed_string there(&other, "Ship");
        there_id = there.hash();
        const indexed_string keep_there(&other, "Turret");
        EXPECT_EQ(indexed_string(&other, "Turret"), keep_there);
    }
    EXPECT_EQ(intern("Ship"), here) << "releasing the other table's node left this one in place";
    // A new id from the other table shows that its "Ship" node was removed from it.
    EXPECT_NE(indexed_string(&other, "Ship").hash(), there_id) << "the other table removed its own node";
}

TEST_F(IndexedString, ReleasingACountedNodeStopsTheProgram)
{
    const indexed_string ship = intern("Ship");
    // ship still holds the node, so its count is above zero and the assertion in
    // node_reference_to_zero stops the program.
    table::node* const held = strings.insert("Ship", 4);
    EXPECT_DEATH(table::node_reference_to_zero(held), "the_node->ref_count == 0");
}

TEST_F(IndexedString, StaticMapCachesByAddressAndFindsEqualTexts)
{
    static const char literal[] = "Ship";
    static const char same_text[] = "Ship";
    uint32_t id;
    {
        // The map is scoped, so its references go when it is destroyed.
        static_to_indexed_string_map map(&strings);
        const indexed_string first = map.get(literal);
        EXPECT_EQ(map.get(literal), first);
        // A different address with equal text finds the same node, through the text rather than
        // the cached address.
        EXPECT_EQ(map.get(same_text), first) << "another address with the same text";
        EXPECT_STREQ(first.c_str(), "Ship");
        id = first.hash();
    }
    // The map held the only references left.
    EXPECT_NE(intern("Ship").hash(), id);

    static_to_indexed_string_map map(&strings);
    id = map.get(literal).hash();
    EXPECT_EQ(intern("Ship").hash(), id) << "the cache keeps the node in the table";
}

TEST_F(IndexedString, DictionaryFindsByExactNameInInsertionOrder)
{
    dictionary<int> fields;
    // An empty dictionary finds nothing before the first insertion.
    EXPECT_FALSE(fields.table.find(intern("Ship")).is_valid());
    const char* const names[] = {"Ship", "Turret", "Mine", "Flag", "Team", "Zone"};
    int value = 0;
    for(const char* name : names)
        fields.table.insert(intern(name), value++);

    for(int i = 0; i < 6; i++)
    {
        const auto found = fields.table.find(intern(names[i]));
        ASSERT_TRUE(found.is_valid()) << names[i];
        EXPECT_EQ(*found.value(), i);
        EXPECT_EQ(found.index, uint32_t(i)) << "items stay in insertion order";
    }
    EXPECT_FALSE(fields.table.find(intern("SHIP")).is_valid()) << "a case variant is another name";
}

TEST(IndexedStringContext, ContextOwnsTheTable)
{
    context engine;
    // The context has to be current on this thread before get_current returns it.
    engine.set_current_on_thread();
    {
        indexed_string::table* const strings = context::get_current()->get_string_table();
        const indexed_string ship(strings, "Ship");
        // get_reference_pointer on a string's text gives the table that owns its block, which must
        // be the context's table.
        EXPECT_EQ(small_block_allocator<table>::get_reference_pointer(ship.c_str()), strings);
    }
    // Destroying the context checks that every page came back.
}
} // namespace
