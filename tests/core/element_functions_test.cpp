/*
 * Tests the element helpers. is_trivial_type marks scalars, pointers and opted-in types as
 * trivial, and classes as not. construct and destroy, over a range or a single slot, run
 * constructors and destructors in ascending address order for classes and write no byte for
 * trivial types. uninitialized_copy copy-constructs into raw slots. copy assigns onto live
 * elements and returns the destination advanced by the count. counted records every special-member
 * call and its address, and raw_slots gives aligned, unconstructed storage so those calls can be
 * seen.
 */
#include "core/element_functions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

using orvane::is_trivial_type;

namespace
{
// Counts its constructions, copies, assignments and destructions and records
// the address of every constructor and destructor run, in order.
struct counted
{
    // Counters shared by every counted, cleared in SetUp and again wherever a test must ignore how
    // its sources were built.
    static inline int defaults, copies, assigns, destructs;
    static inline std::vector<const counted*> constructed_at, destroyed_at;
    static void reset()
    {
        defaults = copies = assigns = destructs = 0;
        constructed_at.clear();
        destroyed_at.clear();
    }

    // Default-built elements hold -1, which tells them apart from copied values.
    counted() : value(-1)
    {
        defaults++;
        constructed_at.push_back(this);
    }
    counted(const counted& other) : value(other.value)
    {
        copies++;
        constructed_at.push_back(this);
    }
    // Assignment is counted but not recorded in constructed_at, since no new object begins here.
    counted& operator=(const counted& other)
    {
        value = other.value;
        assigns++;
        return *this;
    }
    ~counted()
    {
        destructs++;
        destroyed_at.push_back(this);
    }

    int value;
};

// Raw, uninitialised slots for n elements of T.
template <typename T, int n>
struct raw_slots
{
    // alignas(T) aligns the first slot; because sizeof(T) is a multiple of that alignment, every
    // later slot is aligned too.
    alignas(T) unsigned char bytes[n * sizeof(T)];
    // at(n) yields the one-past-the-end pointer used as a range end.
    T* at(int i) { return reinterpret_cast<T*>(bytes) + i; }
};

template <typename T>
std::vector<const T*> addresses(T* first, int n)
{
    std::vector<const T*> result;
    for(int i = 0; i < n; i++)
        result.push_back(first + i);
    return result;
}

class CountedElements : public testing::Test
{
protected:
    void SetUp() override { counted::reset(); }
};

// True exactly when is_trivial_type<T>::type is true_type.
template <typename T>
constexpr bool trivial_v = std::is_same_v<typename is_trivial_type<T>::type, true_type>;

// Like scalar_record, a struct holding one int; it counts as trivial only through the
// specialisation below.
template <int low, int high>
struct ranged_value
{
    int value;
};
} // namespace

// A value type of another header marks itself trivial the way ranged integers do.
template <int low, int high>
struct orvane::is_trivial_type<ranged_value<low, high>>
{
    using type = true_type;
};

TEST(ElementClassification, ScalarsAndPointersAreTrivialClassesAreNot)
{
    struct scalar_record
    {
        float x, y;
    };
    struct polymorphic
    {
        virtual ~polymorphic() = default;
    };
    static_assert(trivial_v<bool> && trivial_v<char> && trivial_v<int> && trivial_v<unsigned int> &&
                  trivial_v<float>);
    static_assert(trivial_v<void*> && trivial_v<char const*> && trivial_v<counted*> && trivial_v<counted**>);
    // Classes count as non-trivial even when they only hold floats.
    static_assert(!trivial_v<scalar_record> && !trivial_v<polymorphic> && !trivial_v<std::string>);
    static_assert(trivial_v<ranged_value<0, 999>> && trivial_v<ranged_value<-128000, 128000>>);
}

// Construction and destruction of trivial ranges leave every byte alone.
template <typename T>
void expect_trivial_range_untouched()
{
    raw_slots<T, 4> slots;
    // Every byte is set to 0xA5, so any write by construct or destroy shows up in the check.
    memset(slots.bytes, 0xA5, sizeof(slots.bytes));
    ::construct(slots.at(0), slots.at(4));
    ::destroy(slots.at(0), slots.at(4));
    for(unsigned char byte : slots.bytes)
        ASSERT_EQ(byte, 0xA5) << typeid(T).name();
}

TEST(ElementRanges, TrivialConstructAndDestroyWriteNothing)
{
    expect_trivial_range_untouched<int>();
    expect_trivial_range_untouched<float>();
    expect_trivial_range_untouched<bool>();
    expect_trivial_range_untouched<void*>();
    expect_trivial_range_untouched<char const*>();
    expect_trivial_range_untouched<counted*>();
    expect_trivial_range_untouched<ranged_value<0, 4096>>();
}

TEST_F(CountedElements, ClassRangesConstructAndDestroyEachElementInAscendingOrder)
{
    raw_slots<counted, 5> slots;
    ::construct(slots.at(0), slots.at(5));
    EXPECT_EQ(counted::defaults, 5);
    EXPECT_EQ(counted::constructed_at, addresses<counted>(slots.at(0), 5));
    ::destroy(slots.at(0), slots.at(5));
    EXPECT_EQ(counted::destructs, 5);
    EXPECT_EQ(counted::destroyed_at, addresses<counted>(slots.at(0), 5));

    ::construct(slots.at(2), slots.at(2));
    ::destroy(slots.at(2), slots.at(2));
    EXPECT_EQ(counted::defaults, 5) << "an empty range does nothing";
    EXPECT_EQ(counted::destructs, 5);
}

TEST_F(CountedElements, DestroyingPointerElementsLeavesTheTargetsAlive)
{
    counted target;
    counted* pointers[3] = {&target, &target, &target};
    ::destroy(&pointers[0], &pointers[3]);
    ::destroy(&pointers[0]);
    EXPECT_EQ(counted::destructs, 0);
}

TEST_F(CountedElements, SingleElementFormsConstructCopyAndDestroyInPlace)
{
    raw_slots<counted, 2> slots;
    // Single-slot construct returns the slot's address, now holding a live object.
    counted* made = ::construct(slots.at(0));
    EXPECT_EQ(made, slots.at(0));
    made->value = 42;
    counted* copy = ::construct(slots.at(1), *made);
    EXPECT_EQ(copy, slots.at(1));
    EXPECT_EQ(copy->value, 42);
    ::destroy(made);
    ::destroy(copy);
    EXPECT_EQ(counted::defaults, 1);
    EXPECT_EQ(counted::copies, 1);
    EXPECT_EQ(counted::destructs, 2);
}

TEST(ElementSingle, DefaultConstructionUsesDefaultArguments)
{
    struct with_defaults
    {
        explicit with_defaults(int a = 5, float b = 0.25f) : a(a), b(b) {}
        int a;
        float b;
    };
    raw_slots<with_defaults, 1> slot;
    // Building in place must call the explicit default constructor, so both defaults, 5 and 0.25,
    // arrive.
    with_defaults* made = ::construct(slot.at(0));
    EXPECT_EQ(made->a, 5);
    EXPECT_EQ(made->b, 0.25f);
    ::destroy(made);
}

TEST(ElementSingle, DestroyThroughPolymorphicBaseRunsTheDerivedDestructor)
{
    static int derived_destructs = 0;
    struct base
    {
        virtual ~base() = default;
    };
    struct derived : base
    {
        ~derived() override { derived_destructs++; }
        std::string payload = "kept on the heap";
    };
    raw_slots<derived, 1> slot;
    // Destroying through a base pointer must go through the virtual destructor, so derived's
    // destructor and its std::string member both run.
    base* object = ::construct(slot.at(0));
    ::destroy(object);
    EXPECT_EQ(derived_destructs, 1);
}

TEST_F(CountedElements, UninitializedCopyCopyConstructsFromAConstSource)
{
    counted source[3];
    for(int i = 0; i < 3; i++)
        source[i].value = 10 + i;
    const counted* const_source = source;
    raw_slots<counted, 3> slots;
    // Reset after building source, so only the copy's own calls are counted.
    counted::reset();
    orvane::uninitialized_copy(const_source, const_source + 3, slots.at(0));
    EXPECT_EQ(counted::copies, 3);
    EXPECT_EQ(counted::assigns, 0);
    EXPECT_EQ(counted::constructed_at, addresses<counted>(slots.at(0), 3));
    for(int i = 0; i < 3; i++)
        EXPECT_EQ(slots.at(i)->value, 10 + i);
    ::destroy(slots.at(0), slots.at(3));
}

TEST(ElementRanges, TrivialUninitializedCopyMovesTheBytes)
{
    const float source[3] = {1.5f, -2.0f, 3.25f};
    float dest[3] = {};
    orvane::uninitialized_copy(source, source + 3, dest);
    EXPECT_EQ(memcmp(source, dest, sizeof(source)), 0);
    // An empty range must not touch the null destination.
    orvane::uninitialized_copy(source, source, static_cast<float*>(nullptr));
}

TEST(ElementRanges, CopyReturnsTheDestinationAdvancedByTheCount)
{
    for(int n : {0, 1, 4})
    {
        // The arrays are rebuilt for each n, so an earlier round leaves nothing behind.
        int ints[4] = {1, 2, 3, 4};
        int int_dest[4] = {};
        EXPECT_EQ(orvane::copy(ints, ints + n, int_dest), int_dest + n) << n;
        // std::string takes the class path, while the ints take the trivial one.
        std::string strings[4] = {"a", "b", "c", "d"};
        std::string string_dest[4];
        EXPECT_EQ(orvane::copy(strings, strings + n, string_dest), string_dest + n) << n;
        for(int i = 0; i < n; i++)
        {
            EXPECT_EQ(int_dest[i], ints[i]);
            EXPECT_EQ(string_dest[i], strings[i]);
        }
    }
    int* none = nullptr;
    EXPECT_EQ(orvane::copy(none, none, none), nullptr) << "an empty range moves no bytes";
}

TEST_F(CountedElements, ClassCopyAssignsOntoLiveElements)
{
    counted source[2];
    counted dest[2];
    source[0].value = 7;
    source[1].value = 8;
    // Reset after both arrays are built, so only the copy's calls count.
    counted::reset();
    orvane::copy(source, source + 2, dest);
    EXPECT_EQ(counted::assigns, 2);
    // Copying onto live elements assigns only: no construction or destruction.
    EXPECT_EQ(counted::copies + counted::defaults + counted::destructs, 0);
    EXPECT_EQ(dest[0].value, 7);
    EXPECT_EQ(dest[1].value, 8);
}

// Shifting a tail down by one (as erase does) works on both paths.
TEST(ElementRanges, CopyShiftsATailDownByOne)
{
    int ints[5] = {0, 1, 2, 3, 4};
    // Moving [2,5) to 1 gives 0,2,3,4 in the first four slots; the last slot keeps its 4.
    orvane::copy(ints + 2, ints + 5, ints + 1);
    EXPECT_EQ(std::vector<int>(ints, ints + 4), (std::vector<int>{0, 2, 3, 4}));

    // The long text keeps its characters outside the string object, so shifting it tests real
    // reassignment rather than a small in-place buffer.
    std::string strings[5] = {"zero", "one", "two", "three", "a longer text than any short-string buffer"};
    orvane::copy(strings + 2, strings + 5, strings + 1);
    EXPECT_EQ(std::vector<std::string>(strings, strings + 4),
              (std::vector<std::string>{"zero", "two", "three", "a longer text than any short-string buffer"}));
}

TEST(ElementRanges, TrivialCopyMayOverlapUpward)
{
    int ints[5] = {0, 1, 2, 3, 4};
    // Copying [0,4) to index 1 overlaps upward; a byte move must give 0,0,1,2,3, not 0 repeated
    // into every slot.
    orvane::copy(ints, ints + 4, ints + 1);
    EXPECT_EQ(std::vector<int>(ints, ints + 5), (std::vector<int>{0, 0, 1, 2, 3}));
}
