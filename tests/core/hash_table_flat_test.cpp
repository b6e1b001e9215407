#include "core/hash_table_flat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <vector>

using namespace orvane;

namespace
{
using table_type = hash_table_flat<uint32_t, int>;

// A key that counts its live copies, so the table's in-place construction and
// destruction can be checked for balance through growth and cluster repair.
struct counted_key
{
    static int live;
    uint32_t id;

    explicit counted_key(uint32_t i) : id(i) { live++; }
    counted_key(const counted_key& other) : id(other.id) { live++; }
    ~counted_key() { live--; }
    bool operator==(const counted_key& other) const { return id == other.id; }
};
int counted_key::live = 0;

uint32_t hash(const counted_key& key)
{
    return key.id;
}

// The array size, observed through a miss on a table that has an array.
uint32_t array_size(table_type& table)
{
    return table.find(0xFFFFFFFFu).index;
}

// The value stored under key, or -1 when the key is not found.
int value_of(table_type& table, uint32_t key)
{
    const table_type::pointer found = table.find(key);
    return found.is_valid() ? *found.value() : -1;
}
} // namespace

TEST(HashTableFlat, NeverInsertedTableFindsNothing)
{
    table_type table(0);
    const table_type::pointer found = table.find(7);
    EXPECT_FALSE(found.is_valid());
    EXPECT_EQ(found.index, 0u);
    EXPECT_EQ(found.value(), nullptr);
    EXPECT_FALSE(found.remove());
    EXPECT_FALSE(table.remove(7));

    table_type presized(11);
    EXPECT_FALSE(presized.find(7).is_valid());
    EXPECT_EQ(presized.find(7).index, 11u) << "a miss on an array gives its size";
}

TEST(HashTableFlat, GrowsThroughThePrimesKeepingAtMostHalfFull)
{
    // Size after each of the first twelve insertions from an empty table.
    const uint32_t expected_sizes[] = {5, 5, 11, 11, 11, 23, 23, 23, 23, 23, 23, 53};
    table_type table(0);
    for(uint32_t i = 0; i < std::size(expected_sizes); i++)
    {
        const table_type::pointer inserted = table.insert(i * 7, int(i));
        EXPECT_EQ(*inserted.value(), int(i));
        EXPECT_EQ(array_size(table), expected_sizes[i]) << "after insertion " << i + 1;
        for(uint32_t k = 0; k <= i; k++)
            ASSERT_EQ(value_of(table, k * 7), int(k)) << "lost key " << k * 7 << " while growing";
    }
}

TEST(HashTableFlat, RemovalRepairsTheProbeClusterIncludingAcrossTheEnd)
{
    // Three insertions make an array of 11. Positions are checked after one
    // removal; keys 10, 21, 32 all start at 10, so their cluster wraps to 0.
    struct removal_case
    {
        const char* name;
        std::vector<uint32_t> keys;
        uint32_t removed;
        std::map<uint32_t, uint32_t> expected_positions;
    };
    const removal_case cases[] = {
        {"head of cluster", {3, 14, 25}, 3, {{14, 3}, {25, 4}}},
        {"middle of cluster", {3, 14, 25}, 14, {{3, 3}, {25, 4}}},
        {"tail of cluster", {3, 14, 25}, 25, {{3, 3}, {14, 4}}},
        {"wrapped, head removed", {10, 21, 32}, 10, {{21, 10}, {32, 0}}},
        {"wrapped, middle removed", {10, 21, 32}, 21, {{10, 10}, {32, 0}}},
        {"wrapped into a later home", {10, 21, 0}, 10, {{21, 10}, {0, 0}}},
        {"home entry stays, later one wraps back", {10, 0, 21}, 10, {{0, 0}, {21, 10}}},
        {"absent key changes nothing", {3, 14, 25}, 36, {{3, 3}, {14, 4}, {25, 5}}},
    };
    for(const removal_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        table_type table(0);
        for(uint32_t key : c.keys)
            table.insert(key, int(key));
        ASSERT_EQ(array_size(table), 11u);
        EXPECT_EQ(table.remove(c.removed), c.expected_positions.size() < c.keys.size());
        EXPECT_FALSE(table.find(c.removed).is_valid());
        for(const auto& [key, position] : c.expected_positions)
        {
            EXPECT_EQ(value_of(table, key), int(key)) << "lost key " << key;
            EXPECT_EQ(table.find(key).index, position) << "key " << key;
        }
    }
}

TEST(HashTableFlat, DuplicateKeysAreSeparateEntriesFoundInProbeOrder)
{
    table_type table(0);
    table.insert(4, 1);
    table.insert(4, 2);
    EXPECT_EQ(value_of(table, 4), 1);
    EXPECT_TRUE(table.remove(4));
    EXPECT_EQ(value_of(table, 4), 2);
    EXPECT_TRUE(table.find(4).remove());
    EXPECT_FALSE(table.find(4).is_valid());
    EXPECT_FALSE(table.remove(4));
}

TEST(HashTableFlat, KeysAndValuesAreConstructedAndDestroyedInBalance)
{
    {
        hash_table_flat<counted_key, counted_key> table(0);
        for(uint32_t i = 0; i < 40; i++)
            table.insert(counted_key(i % 13 + 11 * (i % 3)), counted_key(i));
        EXPECT_EQ(counted_key::live, 80);
        for(uint32_t i = 0; i < 40; i += 2)
            EXPECT_TRUE(table.remove(counted_key(i % 13 + 11 * (i % 3))));
        EXPECT_EQ(counted_key::live, 40);
    }
    EXPECT_EQ(counted_key::live, 0);
}

// Random inserts and removals against a model of each key's values. Keys come
// from a small range (long clusters, duplicates, wrap-around) or the whole
// 32-bit range. After every step each key of the model must be found with one
// of its values, and removed keys must be gone; at the end every key must be
// removable exactly as often as the model holds it.
TEST(HashTableFlat, MatchesAMultimapModelUnderRandomInsertsAndRemovals)
{
    for(uint32_t seed : {1u, 2u, 3u})
    {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::map<uint32_t, std::multiset<int>> model;
        table_type table(0);
        for(int step = 0; step < 2000; step++)
        {
            const uint32_t key = random() % 2 ? random() % 64 : uint32_t(random());
            const bool insert = random() % 5 < 3;
            if(insert)
            {
                table.insert(key, step);
                model[key].insert(step);
            }
            else
            {
                const table_type::pointer found = table.find(key);
                // Read before the removal, which the pointer does not survive.
                const bool was_found = found.is_valid();
                const auto held = model.find(key);
                ASSERT_EQ(was_found, held != model.end()) << "key " << key;
                if(held != model.end())
                {
                    const auto value = held->second.find(*found.value());
                    ASSERT_NE(value, held->second.end()) << "found a value never stored under " << key;
                    held->second.erase(value);
                    if(held->second.empty())
                        model.erase(held);
                }
                ASSERT_EQ(table.remove(key), was_found);
            }
            for(const auto& [held_key, values] : model)
            {
                const table_type::pointer found = table.find(held_key);
                ASSERT_TRUE(found.is_valid()) << "lost key " << held_key << " at step " << step;
                ASSERT_EQ(values.count(*found.value()), 1u) << "key " << held_key;
            }
            if(!insert && !model.count(key))
            {
                ASSERT_FALSE(table.find(key).is_valid()) << "removed key " << key << " still found";
            }
        }
        for(const auto& [held_key, values] : model)
        {
            size_t removed = 0;
            while(table.remove(held_key))
                removed++;
            EXPECT_EQ(removed, values.size()) << "key " << held_key;
        }
    }
}
