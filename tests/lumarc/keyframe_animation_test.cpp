// Interpolator clocks, interpolator sets and keyframe tracks; tracks are
// checked against a direct search of their keys for random times.
#include "lumarc/keyframe_animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace orvane;

namespace
{
// Counts its updates and records the order in which a set reaches it.
class counting_interpolator : public Interpolator
{
public:
    // The handle is the identity that InterpolatorSet::find and a replacing insert match on;
    // `order` and `destroyed` are optional and may be shared by several instances, so one vector
    // records the order a set reaches its members and one counter tallies deletions.
    counting_interpolator(void* handle, std::vector<void*>* order = nullptr, int* destroyed = nullptr)
        : _handle(handle), _order(order), _destroyed(destroyed)
    {
        // Activated at construction so that setTime and advanceTime reach update;
        // InactiveIgnoresTime shows that an inactive interpolator ignores time.
        setActive(true);
    }
    // The counter lets a test see when a set deletes a member, both on replacement and when the
    // set itself is destroyed.
    ~counting_interpolator() override
    {
        if(_destroyed)
            ++*_destroyed;
    }
    // Each call adds one to `updates`, and appends the handle when an order vector was given, so a
    // shared vector shows the sequence in which a set visits its members.
    void update() override
    {
        updates++;
        if(_order)
            _order->push_back(_handle);
    }
    // Returns the address given at construction; the tests compare it against the addresses of
    // local variables.
    void* getHandle() const override { return _handle; }

    // Public so that a test can reset it just before the step it measures.
    int updates = 0;

private:
    void* _handle;
    std::vector<void*>* _order;
    int* _destroyed;
};

template<typename T>
KeyFrame<T> key(T value, float time, eTransitionType curve = TransitionLinear)
{
    return KeyFrame<T>(value, time, curve);
}

// The value of a track at t by a plain search over every key.
template<typename T>
T direct_value(const std::vector<KeyFrame<T>>& keys, float t)
{
    // Expects keys sorted by strictly increasing time and not empty. NaN and both infinities give
    // the first key, as TimesThatAreNotFiniteGiveTheFirstKey expects of the track.
    if(!std::isfinite(t) || t <= keys.front().time)
        return keys.front().value;
    if(t >= keys.back().time)
        return keys.back().value;
    size_t k = 0;
    // t lies strictly between the first and last key times here, so the scan stops before k + 1
    // runs past the end. At an inner key's exact time, the segment that ends there matches first.
    while(!(keys[k].time <= t && t <= keys[k + 1].time))
        k++;
    // Keys at 100 and 300 with t 150 give u = 50 / 200 = 0.25.
    const float u = (t - keys[k].time) / (keys[k + 1].time - keys[k].time);
    // The segment eases with the curve of its first key, keys[k].
    return Tween(keys[k].transition, u, keys[k].value, keys[k + 1].value);
}
} // namespace

TEST(Interpolator, AdvanceTimeFollowsItsFlags)
{
    struct row
    {
        bool hold_before_start;
        bool stop_after_end;
        float from;
        float step;
        bool updates;
    };
    // Start 10, end 20.
    const row rows[] = {
        {false, false, 0, 5, true},  {true, false, 0, 5, false},   {true, false, 5, 5, true},
        {true, false, 5, 10, true},  {false, true, 15, 10, true},  // the step crossing the end updates
        {false, true, 25, 1, false}, {false, true, 20, 1, true},   // only a time past the end stops
        {true, true, 25, -20, false},
    };
    for(const row& r : rows)
    {
        // A fresh clock for each row, so no flag or time carries over from the row before.
        counting_interpolator clock(nullptr);
        clock.setTimeRange(10, 20);
        clock.setHoldBeforeStart(r.hold_before_start);
        clock.setStopAfterEnd(r.stop_after_end);
        clock.setTime(r.from);
        // setTime may itself update, so the count is reset and only advanceTime is measured.
        clock.updates = 0;
        clock.advanceTime(r.step);
        // Time moves by the full step whatever the flags are; the flags only decide whether update
        // runs.
        EXPECT_EQ(clock.getCurTime(), r.from + r.step);
        EXPECT_EQ(clock.updates, r.updates ? 1 : 0)
            << "hold " << r.hold_before_start << " stop " << r.stop_after_end << " from " << r.from;
    }
}

TEST(Interpolator, InactiveIgnoresTime)
{
    float field = 42;
    KeyFrameAnimation<float> animation(&field);
    animation.insertKey(key(1.0f, 0));
    animation.setActive(false);
    // While inactive, neither setTime nor advanceTime moves the clock from 0 or writes the target.
    animation.setTime(5);
    animation.advanceTime(5);
    EXPECT_EQ(field, 42);
    EXPECT_EQ(animation.getCurTime(), 0);
    animation.setActive(true);
    // Once reactivated, setTime writes the single key's value to the target.
    animation.setTime(5);
    EXPECT_EQ(field, 1);
}

TEST(InterpolatorSet, FindsReplacesAndMovesItsMembers)
{
    int a, b, c;
    std::vector<void*> order;
    int destroyed = 0;
    {
        InterpolatorSet set;
        // insert returns the handle of the interpolator it took in.
        EXPECT_EQ(set.insert(new counting_interpolator(&a, &order, &destroyed), false), &a);
        set.insert(new counting_interpolator(&b, &order, &destroyed), false);
        set.insert(new counting_interpolator(&c, &order, &destroyed), false);
        EXPECT_EQ(set.find(&b)->getHandle(), &b);
        // A handle that no member has gives nullptr.
        EXPECT_EQ(set.find(&destroyed), nullptr);

        // Members move from the last to the first.
        set.setTime(3);
        EXPECT_EQ(order, (std::vector<void*>{&c, &b, &a}));

        // Replacing a's interpolator destroys it; the last member, c, takes
        // its slot and the new one goes to the end.
        set.insert(new counting_interpolator(&a, &order, &destroyed), true);
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(set.size(), 3u);
        order.clear();
        // After replacement the slots hold c, b and the new a; going from the last slot to the
        // first gives a, b, c.
        set.advanceTime(1);
        EXPECT_EQ(order, (std::vector<void*>{&a, &b, &c}));

        // Also through the base class, the set moves its members, not itself.
        order.clear();
        static_cast<Interpolator&>(set).setTime(9);
        // Three entries: each member is updated once, and the set itself adds none.
        EXPECT_EQ(order.size(), 3u);
    }
    // Four deletions: the replaced one, plus the three members the set deletes when it goes out of
    // scope.
    EXPECT_EQ(destroyed, 4);
}

TEST(InterpolatorSet, FindSearchesFromTheLastMember)
{
    int field;
    InterpolatorSet set;
    // Inserting with false keeps both members even though they share a handle.
    set.insert(new counting_interpolator(&field), false);
    Interpolator* second = new counting_interpolator(&field);
    set.insert(second, false);
    EXPECT_EQ(set.find(&field), second);
}

TEST(KeyFrameAnimation, FollowsItsKeys)
{
    float field = -1;
    KeyFrameAnimation<float> animation(&field);
    animation.setTime(100);
    EXPECT_EQ(field, -1); // no keys: nothing written

    // With one key, a time before, at or after it all give that key's value.
    animation.insertKey(key(3.0f, 50));
    for(float t : {-10.0f, 50.0f, 500.0f})
    {
        animation.setTime(t);
        EXPECT_EQ(field, 3) << "one key at t " << t;
    }

    KeyFrameAnimation<float> linear(&field);
    linear.insertKey(key(0.0f, 0));
    linear.insertKey(key(1.0f, 700));
    // 350 is half of 700, so it gives 0.5; times outside 0..700 hold the end keys' values.
    const std::pair<float, float> cases[] = {{350, 0.5f}, {-50, 0}, {800, 1}, {0, 0}, {700, 1}};
    for(auto [t, expected] : cases)
    {
        linear.setTime(t);
        EXPECT_FLOAT_EQ(field, expected) << "t " << t;
    }
}

TEST(KeyFrameAnimation, KeysStaySortedAndEqualTimesReplace)
{
    float field;
    KeyFrameAnimation<float> animation(&field);
    animation.insertKey(key(7.0f, 700));
    animation.insertKey(key(0.0f, 0));
    animation.insertKey(key(3.5f, 350));
    // Same time as the first key at 700: its value and curve replace the old key's instead of
    // adding a fourth key.
    animation.insertKey(key(9.0f, 700, TransitionEaseInQuad));
    const auto& keys = animation.getKeys();
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].time, 0);
    EXPECT_EQ(keys[1].time, 350);
    EXPECT_EQ(keys[2].time, 700);
    EXPECT_EQ(keys[2].value, 9);
    EXPECT_EQ(keys[2].transition, TransitionEaseInQuad);
}

TEST(KeyFrameAnimation, EachSegmentEasesWithTheCurveOfItsFirstKey)
{
    float field;
    KeyFrameAnimation<float> animation(&field);
    animation.insertKey(key(0.0f, 0, TransitionEaseInQuad));
    animation.insertKey(key(1.0f, 100, TransitionLinear));
    animation.insertKey(key(3.0f, 200, TransitionEaseOutQuad));
    // u = 0.5 in the first segment; the ease-in quad of key 0 gives 0.5² = 0.25.
    animation.setTime(50);
    EXPECT_FLOAT_EQ(field, 0.25f);
    // The linear segment from 1 to 3 at u = 0.5 gives 2.
    animation.setTime(150);
    EXPECT_FLOAT_EQ(field, 2.0f);
    animation.setTime(100); // an inner key's time gives that key's value
    EXPECT_FLOAT_EQ(field, 1.0f);
}

TEST(KeyFrameAnimation, JumpsAnywhereAndMatchesADirectSearch)
{
    // A fixed seed makes the keys and the walk repeat on every run.
    std::mt19937 random(27);
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<KeyFrame<float>> keys;
    float field;
    KeyFrameAnimation<float> animation(&field);
    float time = 0;
    for(int i = 0; i < 40; i++)
    {
        // Each key is at least 1 later than the one before, so keys are distinct and sorted, as
        // direct_value needs, and no insert replaces another.
        time += 1 + 50 * unit(random);
        // random() here calls the mt19937 itself, giving each key a random curve.
        keys.push_back(key(200 * unit(random) - 100, time, eTransitionType(random() % 27)));
        animation.insertKey(keys.back());
    }
    // Small steps both ways (the cached segment walks a step or two), then
    // jumps between the ends.
    float t = keys.front().time - 10;
    for(int i = 0; i < 3000; i++)
    {
        // At i = 499, 1499 and 2499 t jumps to just after the first key; at 999, 1999 and 2999 it
        // jumps to just before the last key. Other steps fall in [-14, 16).
        if(i % 500 == 499)
            t = i % 1000 == 499 ? keys.front().time + 1 : keys.back().time - 1;
        else
            t += 30 * unit(random) - 14;
        animation.setTime(t);
        // Exact equality: the track must choose the same segment and u as the direct search.
        EXPECT_EQ(field, direct_value(keys, t)) << "t " << t;
    }
}

TEST(KeyFrameAnimation, TimesThatAreNotFiniteGiveTheFirstKey)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    vec2 field;
    KeyFrameAnimation<vec2> animation(&field);
    animation.insertKey(key(vec2(1, 1), 0));
    animation.insertKey(key(vec2(2, 2), 10));
    animation.insertKey(key(vec2(3, 3), 20));
    for(float t : {nan, infinity, -infinity})
    {
        animation.setTime(30); // the cached segment at the last key
        // Positive infinity also gives the first key, not the last.
        animation.setTime(t);
        EXPECT_EQ(field, vec2(1, 1)) << "t " << t;
    }
}

TEST(KeyFrameAnimation, DrivesEveryValueKind)
{
    ColorI colour;
    KeyFrameAnimation<ColorI> colours(&colour);
    colours.insertKey(key(ColorI(0, 0, 0, 0), 0, TransitionEaseInQuad));
    colours.insertKey(key(ColorI(200, 100, 50, 255), 100));
    colours.setTime(50);
    EXPECT_EQ(colour.r, 100);
    EXPECT_EQ(colour.a, 127);

    int count;
    KeyFrameAnimation<int> counts(&count);
    counts.insertKey(key(5, 0));
    counts.insertKey(key(-5, 100));
    // Linear from 5 to -5 gives -0.5 at t 55, and the int target holds 0.
    counts.setTime(55);
    EXPECT_EQ(count, 0);

    unsigned char alpha;
    KeyFrameAnimation<unsigned char> alphas(&alpha);
    alphas.insertKey(key((unsigned char)250, 0, TransitionEaseOutBack));
    alphas.insertKey(key((unsigned char)255, 100));
    // Near its end the back-ease overshoots past the last key, yet the stored byte is 255 and does
    // not wrap around.
    alphas.setTime(80);
    EXPECT_EQ(alpha, 255);

    // On as soon as the curve leaves the first key; off only at the last.
    bool visible;
    KeyFrameAnimation<bool> visibility(&visible);
    visibility.insertKey(key(false, 0, TransitionEaseInQuad));
    visibility.insertKey(key(true, 100, TransitionEaseInQuad));
    visibility.insertKey(key(false, 200));
    visibility.setTime(0);
    EXPECT_FALSE(visible);
    // At t 1 the ease-in is only just above zero, but the bool is already true.
    visibility.setTime(1);
    EXPECT_TRUE(visible);
    visibility.setTime(199);
    EXPECT_TRUE(visible);
    visibility.setTime(200);
    EXPECT_FALSE(visible);
}
