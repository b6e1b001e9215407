#include "core/hash_table_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

using namespace orvane;

namespace
{
using table_type = hash_table_array<uint32_t, int>;
using item = std::pair<uint32_t, int>;

// A value that counts its live copies.
struct counted_value
{
    static int live;
    counted_value() { live++; }
    counted_value(const counted_value&) { live++; }
    ~counted_value() { live--; }
};
int counted_value::live = 0;

// The bucket count, observed through a miss on a table that has a block.
uint32_t bucket_count(const table_type& table)
{
    return table.find(0xFFFFFFFFu).index;
}

// Checks the block against the expected items: item i has index i and the
// expected key and value; every node sits in the chain of its bucket, and
// every chain is sorted by ascending index and holds exactly the items.
void expect_matches(const table_type& table, const std::vector<item>& expected)
{
    ASSERT_EQ(table.size(), expected.size());
    std::vector<item> iterated;
    for(table_type::pointer p = table.first(); p.is_valid(); ++p)
        iterated.emplace_back(p.table->items()[p.index]->key, *p.value());
    ASSERT_EQ(iterated, expected) << "item order";

    table_type::table* block = table.first().table;
    if(block->table_size == 0)
        return;
    ASSERT_LT(block->count, block->table_size);
    uint32_t chained = 0;
    for(uint32_t b = 0; b < block->table_size; b++)
    {
        for(table_type::node* n = block->buckets[b]; n != nullptr; n = n->next)
        {
            chained++;
            ASSERT_EQ(n->bucket, b);
            ASSERT_EQ(n->bucket, n->hash % block->table_size);
            ASSERT_LT(n->index, block->count);
            ASSERT_EQ(block->items()[n->index], n) << "item " << n->index << " does not know its position";
            if(n->next != nullptr)
            {
                ASSERT_LT(n->index, n->next->index) << "chain " << b << " out of item order";
            }
        }
    }
    ASSERT_EQ(chained, block->count);
}

// find must give the first item, in item order, that has the key, and must
// miss every key of [0, key_limit) that no item has.
void expect_findable(const table_type& table, const std::vector<item>& expected, uint32_t key_limit)
{
    for(uint32_t key = 0; key < key_limit; key++)
    {
        uint32_t first = 0;
        while(first < expected.size() && expected[first].first != key)
            first++;
        const table_type::pointer found = table.find(key);
        if(first == expected.size())
        {
            ASSERT_FALSE(found.is_valid()) << "key " << key << " found but absent";
        }
        else
        {
            ASSERT_EQ(found.index, first) << "key " << key;
        }
    }
}

void append_all(table_type& table, std::vector<item>& model, std::initializer_list<item> items)
{
    for(const item& i : items)
    {
        table.insert(i.first, i.second);
        model.push_back(i);
    }
}
} // namespace

TEST(HashTableArray, NeverInsertedTableFindsNothing)
{
    table_type table;
    const table_type::pointer found = table.find(5);
    EXPECT_FALSE(found.is_valid());
    EXPECT_EQ(found.index, 0u);
    EXPECT_EQ(found.value(), nullptr);
    EXPECT_FALSE(table.first().is_valid());
    EXPECT_EQ(table.size(), 0u);
}

TEST(HashTableArray, EmptyTablesShareOneStaticBlockThatIsNeverFreed)
{
    table_type::table* shared;
    {
        table_type a;
        table_type b;
        shared = a.first().table;
        EXPECT_EQ(b.first().table, shared);
    }
    table_type c;
    EXPECT_EQ(c.first().table, shared);
    EXPECT_EQ(shared->table_size, 0u);
    EXPECT_EQ(shared->count, 0u);
}

TEST(HashTableArray, KeepsOrderThroughRemovalAndPositionedInsertion)
{
    table_type table;
    std::vector<item> model;
    append_all(table, model, {{10, 0}, {20, 1}, {30, 2}, {40, 3}, {50, 4}});
    expect_matches(table, model);

    table.find(20).remove();
    model.erase(model.begin() + 1);
    expect_matches(table, model);

    const table_type::pointer first = table.insert(60, 5, 0);
    EXPECT_EQ(first.index, 0u);
    model.insert(model.begin(), item{60, 5});
    expect_matches(table, model);

    // A position equal to or above the new count leaves the item last.
    for(uint32_t position : {6u, 100u, 0xFFFFFFFFu})
    {
        const table_type::pointer last = table.insert(position, 7, position);
        EXPECT_EQ(last.index, table.size() - 1);
        model.push_back(item{position, 7});
        expect_matches(table, model);
    }
    expect_findable(table, model, 128);
}

TEST(HashTableArray, GrowingKeepsOrderAndEveryKeyFindable)
{
    table_type table;
    std::vector<item> model;
    // Keys 0, 5, 10, 15 share bucket 0 of 5 and spread over 11 buckets.
    append_all(table, model, {{15, 0}, {0, 1}, {10, 2}, {5, 3}});
    EXPECT_EQ(bucket_count(table), 5u);
    expect_matches(table, model);
    append_all(table, model, {{20, 4}});
    EXPECT_EQ(bucket_count(table), 11u) << "grows when count + 1 reaches the size";
    expect_matches(table, model);
    expect_findable(table, model, 32);
    append_all(table, model, {{1, 5}, {2, 6}, {3, 7}, {4, 8}, {6, 9}, {7, 10}});
    EXPECT_EQ(bucket_count(table), 23u);
    expect_matches(table, model);
    expect_findable(table, model, 32);
}

TEST(HashTableArray, DestroysEveryItemAndItsBlock)
{
    {
        hash_table_array<uint32_t, counted_value> table;
        for(uint32_t i = 0; i < 30; i++)
            table.insert(i % 7, counted_value());
        table.first().remove();
        EXPECT_EQ(counted_value::live, 29);
    }
    EXPECT_EQ(counted_value::live, 0);
}

// Random appends, positioned inserts, removals and moves against a vector of
// items. Keys come from a small range so that chains are long and keys repeat.
// After every step the order, the block invariants and every lookup are
// checked.
TEST(HashTableArray, MatchesAVectorModelUnderRandomEdits)
{
    for(uint32_t seed : {11u, 12u, 13u})
    {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        table_type table;
        std::vector<item> model;
        for(int step = 0; step < 1500; step++)
        {
            const uint32_t key = random() % 40;
            const uint32_t count = table.size();
            const uint32_t operation = count == 0 ? 0 : random() % 8;
            if(operation < 3)
            {
                table.insert(key, step);
                model.emplace_back(key, step);
            }
            else if(operation < 5)
            {
                const uint32_t position = random() % (count + 2);
                const table_type::pointer placed = table.insert(key, step, position);
                const uint32_t final_position = position < count + 1 ? position : count;
                ASSERT_EQ(placed.index, final_position);
                model.insert(model.begin() + final_position, item{key, step});
            }
            else if(operation < 7)
            {
                const uint32_t index = random() % count;
                table[index].remove();
                model.erase(model.begin() + index);
            }
            else
            {
                const uint32_t from = random() % count;
                const uint32_t to = random() % (count + 1);
                table[from].set_index(to);
                if(to < count)
                {
                    const item moved = model[from];
                    model.erase(model.begin() + from);
                    model.insert(model.begin() + to, moved);
                }
            }
            ASSERT_NO_FATAL_FAILURE(expect_matches(table, model)) << "step " << step;
            ASSERT_NO_FATAL_FAILURE(expect_findable(table, model, 48)) << "step " << step;
        }
    }
}

TEST(HashTableArrayDeathTest, RefusesPointersPastTheLastItem)
{
    table_type table;
    table.insert(1, 1);
    EXPECT_DEATH(table[1].remove(), "Assertion `index < count' failed");
    EXPECT_DEATH(table[1].set_index(0), "Assertion `item_index < count' failed");
}
