/*
 * Tests the growable array container and its fixed-size relatives: growth and capacity, element
 * order under insert and erase, copying and assignment, element access and the assertions that
 * guard it, and sorting. Capacity is never read from the array itself; capacity_of divides the
 * size the guarded heap records for the array's block by sizeof(T), so each test sees exactly how
 * many slots a step allocates. The ArrayOfCounted fixture zeroes the counted tallies before each
 * test and checks afterwards that every element built was destroyed, which catches leaks and
 * double destruction. make_array fills arrays by push_back, so their capacity follows the growth
 * rule: three values give capacity 3, four give 6.
 */
#include "core/array.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace orvane;

namespace
{
// Keeps a count of live instances, so every test can check that the array
// constructs exactly as many elements as it destroys.
struct counted
{
    // live rises in every constructor and falls in the destructor; defaults and copies count only
    // their own constructors, and assignment changes none of the three.
    static inline int live, defaults, copies;

    counted() : value(-1)
    {
        live++;
        defaults++;
    }
    counted(int value) : value(value) { live++; }
    counted(const counted& other) : value(other.value)
    {
        live++;
        copies++;
    }
    counted& operator=(const counted& other) = default;
    ~counted()
    {
        value = -999; // a destroyed element read later shows up as this
        live--;
    }

    // Compares by value so that contents() vectors can be checked with a single EXPECT_EQ.
    bool operator==(const counted& other) const { return value == other.value; }

    int value;
};

class ArrayOfCounted : public testing::Test
{
protected:
    // The tallies are static and shared by all tests, so each test starts them from zero.
    void SetUp() override { counted::live = counted::defaults = counted::copies = 0; }
    void TearDown() override { EXPECT_EQ(counted::live, 0) << "every constructed element is destroyed"; }
};

template <typename T, typename P>
std::vector<T> contents(const array<T, P>& a)
{
    // Copies the elements into a std::vector so that whole arrays can be compared in one
    // assertion.
    return std::vector<T>(a.begin(), a.end());
}

// The slots in the array's block, read from the guarded heap's record of it.
template <typename T, typename P>
uint64_t capacity_of(const array<T, P>& a)
{
    // An array without a block has a null begin, which counts as capacity 0.
    return a.begin() ? mem_get_alloc_ptr(const_cast<T*>(a.begin()))->size / sizeof(T) : 0;
}

template <typename T>
array<T> make_array(std::initializer_list<T> values)
{
    array<T> result;
    for(const T& value : values)
        result.push_back(value);
    return result;
}

int compare_ints(const void* a, const void* b)
{
    const int x = *static_cast<const int*>(a);
    const int y = *static_cast<const int*>(b);
    // Yields -1, 0 or 1 by comparing instead of subtracting, so extreme values cannot overflow.
    return (x > y) - (x < y);
}
} // namespace

// ---- Growth and capacity ----------------------------------------------------

TEST(ArrayGrowth, PushBackCapacitiesFollowTheHalfReserveRule)
{
    // Each push that finds the block full grows it to size + size/2: 1, then 2+1=3, 4+2=6, 7+3=10,
    // 11+5=16.
    const uint64_t after_each_push[] = {1, 3, 3, 6, 6, 6, 10, 10, 10, 10, 16};
    array<int> a;
    for(uint32_t i = 0; i < 11; i++)
    {
        a.push_back(int(i));
        ASSERT_EQ(capacity_of(a), after_each_push[i]) << "after push " << i + 1;
    }

    std::vector<uint64_t> distinct;
    array<std::string> s;
    // The same rule with a non-trivial element type goes on as 17+8=25, 26+13=39, 40+20=60,
    // 61+30=91, 92+46=138 and 139+69=208; distinct records each capacity once.
    for(int i = 0; i < 208; i++)
    {
        s.push_back(std::to_string(i));
        if(distinct.empty() || distinct.back() != capacity_of(s))
            distinct.push_back(capacity_of(s));
    }
    EXPECT_EQ(distinct, (std::vector<uint64_t>{1, 3, 6, 10, 16, 25, 39, 60, 91, 138, 208}));
    // The strings keep their values across all ten moves to a larger block.
    for(int i = 0; i < 208; i++)
        ASSERT_EQ(s[uint32_t(i)], std::to_string(i));
}

TEST(ArrayGrowth, GrowToIsRequiredPlusHalfAndNeverWraps)
{
    const struct
    {
        uint32_t required, expected;
    } cases[] = {{0, 0}, {1, 1}, {2, 3}, {7, 10}, {10, 15}, {2863311530u, 4294967295u}, {4294967295u, 4294967295u}};
    // The result is required plus half of it, rounded down; 2863311530 + 1431655765 is exactly
    // 4294967295, and a larger sum stops at 4294967295 instead of wrapping. The second argument
    // does not change any of these results.
    for(const auto& c : cases)
        EXPECT_EQ(array_half_reserve_grow_policy::grow_to(c.required, 12345), c.expected) << c.required;
    // Here shrink_to gives back its second argument.
    EXPECT_EQ(array_half_reserve_grow_policy::shrink_to(2, 99), 99u);
}

TEST_F(ArrayOfCounted, ResizeGrowsByHalfAndDefaultConstructsNewSlots)
{
    array<counted> a;
    // Capacity becomes 10 + 5 = 15, but only the 10 slots inside the new size are constructed; the
    // five spare slots stay empty.
    a.resize(10);
    EXPECT_EQ(a.size(), 10u);
    EXPECT_EQ(capacity_of(a), 15u);
    EXPECT_EQ(counted::defaults, 10);
    EXPECT_EQ(counted::live, 10);

    // Destroys the six elements past the new size without freeing the block.
    a.setSize(4);
    EXPECT_EQ(counted::live, 4);
    EXPECT_EQ(capacity_of(a), 15u) << "shrinking keeps the block";
    // Adds one default-constructed element in a slot the block already has.
    a.increment();
    EXPECT_EQ(a.size(), 5u);
    EXPECT_EQ(a.last().value, -1);

    array<unsigned int> u;
    // Trivial element types follow the same rule: 7 + 3 = 10.
    u.resize(7);
    EXPECT_EQ(capacity_of(u), 10u);
}

TEST(ArrayGrowth, ReserveAllocatesExactlyAndNeverShrinks)
{
    array<int> a;
    // reserve allocates exactly the slots asked for, adds no elements, and ignores any request
    // below the current capacity.
    a.reserve(8);
    EXPECT_EQ(capacity_of(a), 8u);
    EXPECT_EQ(a.size(), 0u);
    a.reserve(5);
    EXPECT_EQ(capacity_of(a), 8u);
    a.reserve(9);
    EXPECT_EQ(capacity_of(a), 9u);
}

TEST(ArrayGrowth, BlocksCarryTheArraysCallSite)
{
    array<int> trivial;
    trivial.push_back(1);
    array<std::string> elements;
    elements.push_back("x");
    // The growth paths for a trivial and a non-trivial type both record a call site inside
    // core/array.h, with a non-zero line, for the block.
    for(const void* block : {static_cast<const void*>(trivial.begin()), static_cast<const void*>(elements.begin())})
    {
        const char* file = mem_get_alloc_ptr(const_cast<void*>(block))->file;
        ASSERT_NE(file, nullptr);
        EXPECT_NE(strstr(file, "core/array.h"), nullptr) << file;
        EXPECT_GT(mem_get_alloc_ptr(const_cast<void*>(block))->line, 0u);
    }
}

// Removals keep the block; clear frees it and growth starts over from 1.
TEST_F(ArrayOfCounted, RemovalsKeepTheCapacityAndClearFreesTheBlock)
{
    const struct
    {
        const char* name;
        std::function<void(array<counted>&)> remove;
    } removals[] = {
        {"pop_back", [](array<counted>& a) { a.pop_back(); }},
        {"pop_front", [](array<counted>& a) { a.pop_front(); }},
        {"erase", [](array<counted>& a) { a.erase(1); }},
        {"erase_fast", [](array<counted>& a) { a.erase_fast(1u); }},
        {"resize", [](array<counted>& a) { a.resize(1); }},
    };
    // Four pushes give capacity 6 (1, 3, 3, 6); each removal must keep that block and leave
    // exactly as many live elements as the array reports.
    for(const auto& removal : removals)
    {
        array<counted> a;
        for(int i = 0; i < 4; i++)
            a.push_back(counted(i));
        const counted* block = a.begin();
        removal.remove(a);
        EXPECT_EQ(capacity_of(a), 6u) << removal.name;
        EXPECT_EQ(a.begin(), block) << removal.name;
        EXPECT_EQ(counted::live, int(a.size())) << removal.name;

        // clear frees the block, so begin and end become null and the next push starts growth over
        // at capacity 1.
        a.clear();
        EXPECT_EQ(capacity_of(a), 0u);
        EXPECT_EQ(a.begin(), nullptr);
        EXPECT_EQ(a.end(), nullptr);
        EXPECT_TRUE(a.is_empty());
        a.push_back(counted(5));
        EXPECT_EQ(capacity_of(a), 1u) << removal.name;
    }
}

// ---- Order of elements --------------------------------------------------------

TEST(ArrayOrder, EraseKeepsOrderEraseFastMovesTheLastIn)
{
    array<int> ints = make_array({10, 11, 12, 13});
    array<int> fast_ints = ints;
    ints.erase(1);
    // erase_fast moves the last element into the gap instead of shifting the tail, so removing
    // index 1 from 10, 11, 12, 13 gives 10, 13, 12.
    fast_ints.erase_fast(1u);
    EXPECT_EQ(contents(ints), (std::vector<int>{10, 12, 13}));
    EXPECT_EQ(contents(fast_ints), (std::vector<int>{10, 13, 12}));

    array<std::string> strings = make_array<std::string>({"a", "b", "c", "d"});
    array<std::string> fast_strings = strings;
    strings.erase(1);
    // The iterator overload gives the same result as the index overload.
    fast_strings.erase_fast(fast_strings.begin() + 1);
    EXPECT_EQ(contents(strings), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(contents(fast_strings), (std::vector<std::string>{"a", "d", "c"}));

    fast_strings.erase_fast(fast_strings.end() - 1);
    EXPECT_EQ(contents(fast_strings), (std::vector<std::string>{"a", "d"})) << "erasing the last just pops it";
    // pop_front removes index 0 and shifts the rest down, keeping their order.
    strings.pop_front();
    EXPECT_EQ(contents(strings), (std::vector<std::string>{"c", "d"}));
}

TEST(ArrayOrder, InsertShiftsTheTailUp)
{
    const struct
    {
        uint32_t index;
        std::vector<std::string> expected;
    } cases[] = {
        {0, {"new", "a", "b", "c"}},
        {1, {"a", "new", "b", "c"}},
        {3, {"a", "b", "c", "new"}},
    };
    for(const auto& c : cases)
    {
        array<std::string> a = make_array<std::string>({"a", "b", "c"});
        // insert returns the new element; index 0 puts it in front and an index equal to the size
        // appends it.
        EXPECT_EQ(a.insert(c.index, "new"), "new");
        EXPECT_EQ(contents(a), c.expected) << c.index;
    }

    array<int> ints = make_array({1, 2});
    // Trace: push_front gives 0, 1, 2; insert(3) appends a zero; insert(1) puts a zero between the
    // first 0 and 1.
    ints.push_front(0);
    ints.insert(3);
    ints.insert(1);
    EXPECT_EQ(contents(ints), (std::vector<int>{0, 0, 1, 2, 0})) << "insert(index) adds a value-initialised element";
}

// An element of the array itself is a valid argument, also when the block
// has to move to make room.
TEST_F(ArrayOfCounted, OwnElementsCanBeAppendedAndInserted)
{
    array<counted> full;
    full.push_back(counted(7));
    // One element in one slot, so the push below must grow the block while its argument still
    // refers into the old block.
    ASSERT_EQ(full.size(), capacity_of(full));
    full.push_back(full[0]);
    EXPECT_EQ(contents(full), (std::vector<counted>{7, 7}));

    array<int> outline = make_array({1, 2, 3});
    ASSERT_EQ(outline.size(), capacity_of(outline));
    // The trivial-type case: three pushes leave capacity 3, so this push grows the block.
    outline.push_back(outline.first());
    EXPECT_EQ(contents(outline), (std::vector<int>{1, 2, 3, 1}));

    array<counted> shifted;
    for(int i = 0; i < 3; i++)
        shifted.push_back(counted(i));
    shifted.insert(0, shifted[2]); // grows: 3 -> 6
    EXPECT_EQ(contents(shifted), (std::vector<counted>{2, 0, 1, 2}));
    shifted.insert(1, shifted.last()); // no growth, but the shift overwrites the source
    EXPECT_EQ(contents(shifted), (std::vector<counted>{2, 2, 0, 1, 2}));
    // The source lies below the insertion point, so the shift leaves it in place.
    shifted.insert(4, shifted[0]);
    EXPECT_EQ(contents(shifted), (std::vector<counted>{2, 2, 0, 1, 2, 2}));

    array<std::string> strings = make_array<std::string>({"first", "second"});
    // Two pushes leave capacity 3: this push fits, and the insert after it grows from 3 to 6 while
    // copying strings[2].
    strings.push_back(strings[1]);
    strings.insert(0, strings[2]);
    EXPECT_EQ(contents(strings), (std::vector<std::string>{"second", "first", "second", "second"}));
}

// ---- Copying and assignment -------------------------------------------------

TEST_F(ArrayOfCounted, CopyTakesExactlyTheSourceCount)
{
    array<counted> source;
    for(int i = 0; i < 11; i++)
        source.push_back(counted(i));
    source.resize(5);
    // Eleven pushes grow the block to 16 slots, and resize(5) keeps it.
    ASSERT_EQ(capacity_of(source), 16u);

    array<counted> copy(source);
    // The copy allocates the source's five elements, not its 16 slots.
    EXPECT_EQ(capacity_of(copy), 5u);
    EXPECT_EQ(contents(copy), contents(source));
    EXPECT_NE(copy.begin(), source.begin()) << "copies never share a block";

    const array<counted> empty;
    // Copying an empty array allocates no block.
    array<counted> empty_copy(empty);
    EXPECT_EQ(empty_copy.begin(), nullptr);
    EXPECT_EQ(capacity_of(empty_copy), 0u);
}

TEST_F(ArrayOfCounted, AssignmentKeepsALargeEnoughCapacity)
{
    array<counted> three;
    for(int i = 0; i < 3; i++)
        three.push_back(counted(i));

    array<counted> roomy;
    // A target whose capacity already fits the source keeps its block: 10 slots hold three, and
    // the old element is replaced.
    roomy.reserve(10);
    roomy.push_back(counted(99));
    roomy = three;
    EXPECT_EQ(capacity_of(roomy), 10u);
    EXPECT_EQ(contents(roomy), contents(three));

    array<counted> tight;
    tight.reserve(2);
    // Two slots are too few for three elements, so the target gets a new block of exactly 3.
    tight = three;
    EXPECT_EQ(capacity_of(tight), 3u);
    EXPECT_EQ(contents(tight), contents(three));

    // Assigning an empty array destroys the elements but keeps the 10-slot block.
    roomy = array<counted>();
    EXPECT_TRUE(roomy.is_empty());
    EXPECT_EQ(capacity_of(roomy), 10u);
}

TEST_F(ArrayOfCounted, SelfAssignmentChangesNothing)
{
    array<counted> a;
    for(int i = 0; i < 4; i++)
        a.push_back(counted(i));
    const counted* block = a.begin();
    const int copies_before = counted::copies;
    array<counted>& alias = a;
    // Assigning through a reference to the same array must neither copy an element nor change the
    // block.
    a = alias;
    EXPECT_EQ(counted::copies, copies_before);
    EXPECT_EQ(a.begin(), block);
    EXPECT_EQ(contents(a), (std::vector<counted>{0, 1, 2, 3}));

    array<int> ints = make_array({4, 5});
    array<int>& int_alias = ints;
    ints = int_alias;
    EXPECT_EQ(contents(ints), (std::vector<int>{4, 5}));
}

// A long mixed sequence never leaks or double-destroys an element.
TEST_F(ArrayOfCounted, EveryOperationBalancesConstructionAndDestruction)
{
    array<counted> a;
    array<counted> b;
    const std::function<void()> steps[] = {
        [&] { a.push_back(counted(1)); },
        [&] { a.insert(0, counted(2)); },
        [&] { a.resize(9); },
        [&] { a.erase(3); },
        [&] { a.erase_fast(a.begin() + 1); },
        [&] { b = a; },
        [&] { a.resize(2); },
        [&] { a = b; },
        [&] { a.insert(2); },
        [&] { b.clear(); },
        [&] { a.pop_back(); },
        [&] { a.pop_front(); },
        [&] { a.reserve(40); },
        [&] { b.push_back(a.last()); },
    };
    // After every step, live must equal both sizes added together; a mismatch names the step that
    // leaked or destroyed twice.
    for(size_t i = 0; i < std::size(steps); i++)
    {
        steps[i]();
        ASSERT_EQ(counted::live, int(a.size() + b.size())) << "after step " << i;
    }
}

// ---- Access -------------------------------------------------------------------

TEST(ArrayAccess, IndexZeroIsAcceptedOnAnEmptyArray)
{
    array<int> never_grew;
    // The non-const operator[] asserts only when a non-zero index is out of range, so index 0
    // passes on an array with no elements and yields the block pointer, here null.
    int& slot = never_grew[0];
    (void)slot; // never read: there is no element
    EXPECT_EQ(never_grew.begin(), nullptr);

    array<int> emptied = make_array({1, 2});
    emptied.clear();
    emptied.push_back(3);
    emptied.pop_back();
    // After a push and pop_back the block stays, and [0] returns its start even though the array
    // is empty.
    EXPECT_EQ(&emptied[0], emptied.begin()) << "an emptied array yields its block";

    array<std::string> strings;
    std::string& string_slot = strings[0];
    (void)string_slot;
}

TEST(ArrayAccess, ConstAndPlainAccessorsAgree)
{
    array<int> a = make_array({3, 1, 2});
    const array<int>& c = a;
    // Const and non-const accessors return the same addresses, so a write through one shows
    // through the other.
    EXPECT_EQ(&c[2], &a[2]);
    EXPECT_EQ(&c.last(), &a.last());
    EXPECT_EQ(&c.first(), a.begin());
    EXPECT_EQ(c.end() - c.begin(), 3);
    a[1] = 9;
    EXPECT_EQ(c[1], 9);
}

TEST(ArrayAccess, BrokenIndicesStopTheProgram)
{
    const struct
    {
        const char* name;
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {"[1] on empty", [] { array<int> a; (void)a[1]; }, "!index \\|\\| index < _public_size"},
        {"[count]", [] { array<int> a = make_array({1}); (void)a[1]; }, "!index \\|\\| index < _public_size"},
        {"const [0] on empty", [] { const array<int> a; (void)a[0]; }, "Assertion `index < _public_size'"},
        {"last on empty", [] { array<int> a; (void)a.last(); }, "_public_size >= 1"},
        {"pop_back on empty", [] { array<std::string> a; a.pop_back(); }, "_public_size >= 1"},
        {"erase at count", [] { array<int> a = make_array({1}); a.erase(1); }, "Assertion `index < _public_size'"},
        {"insert past count", [] { array<int> a = make_array({1}); a.insert(2, 5); }, "index <= _public_size"},
        {"erase_fast past end", [] { array<int> a = make_array({1, 2}); a.erase_fast(a.end()); }, "itr <= end\\(\\) - 1"},
        {"erase_fast on empty", [] { array<int> a; a.erase_fast(0u); }, "_public_size >= 1"},
        {"_resize below count", [] { array<int> a = make_array({1, 2}); a._resize(1); }, "size >= _public_size"},
    };
    // EXPECT_DEATH reads each message as a regular expression, so |, ( and ) are escaped. Unlike
    // the non-const one, the const operator[] asserts index < size even for 0.
    for(const auto& c : cases)
        EXPECT_DEATH(c.call(), c.message) << c.name;
}

// ---- Sorting ------------------------------------------------------------------

TEST(ArraySort, SortsWithTheGivenComparison)
{
    array<int> a = make_array({5, -2, 9, 0, 5});
    // sort takes a qsort-style comparison that returns negative, zero or positive.
    a.sort(compare_ints);
    EXPECT_EQ(contents(a), (std::vector<int>{-2, 0, 5, 5, 9}));

    array<int> empty;
    // Sorting an empty array allocates nothing.
    empty.sort(compare_ints);
    EXPECT_EQ(empty.begin(), nullptr);
}

// ---- Relatives ----------------------------------------------------------------

TEST(MaxSizedArray, HoldsMoreThanItsWireMaximumInMemory)
{
    max_sized_array<int, 10u> a;
    // The 10 in the type does not stop push_back: all eleven elements are stored.
    for(int i = 0; i < 11; i++)
        a.push_back(i);
    EXPECT_EQ(a.size(), 11u);
    max_sized_array<int, 10u> copy(a);
    EXPECT_EQ(contents(copy), contents(a));
    // A max_sized_array can be used through a reference to array<int>.
    array<int>& base = copy;
    EXPECT_EQ(base.last(), 10);
}

TEST_F(ArrayOfCounted, FixedArrayDefaultConstructsEveryElement)
{
    {
        fixed_array<counted, 3> f;
        // All three elements are built up front by the default constructor.
        EXPECT_EQ(counted::live, 3);
        f[2].value = 8;
        const fixed_array<counted, 3>& c = f;
        EXPECT_EQ(c[2].value, 8);
        EXPECT_EQ(c[0].value, -1);
        fixed_array<counted, 3> copy(f);
        EXPECT_EQ(copy[2].value, 8);
    }
    // Six bools take six bytes, because the elements sit inline and no count is stored.
    static_assert(sizeof(fixed_array<bool, 6>) == 6, "stored inline, no count");
}
