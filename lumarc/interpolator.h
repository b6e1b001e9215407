#pragma once
// Interpolator: a clock that drives one value in memory. Moving the clock
// (setTime, advanceTime) makes update() write the value for the new time;
// the base class drives nothing. InterpolatorSet holds the interpolators of
// one model node, at most one per driven value, and moves them all.
//
// Times are in milliseconds. Main thread only.

#include "core/array.h"
#include "core/bit_set.h"

#include <utility>

namespace orvane
{

class Interpolator
{
public:
    enum : uint32_t
    {
        // Follows time changes; an inactive interpolator ignores them.
        FlagActive = 0x1,
        // advanceTime does not update while the time is before the start time.
        FlagHoldBeforeStart = 0x2,
        // advanceTime does not update once the time before the step was past
        // the end time (the step that crosses the end still updates).
        FlagStopAfterEnd = 0x4,
    };

    // Time 0, start 0, end 1, no flags (inactive).
    Interpolator();
    virtual ~Interpolator();
    Interpolator(const Interpolator&) = delete;
    Interpolator& operator=(const Interpolator&) = delete;

    // Adds step to the time and updates, under the active, hold-before-start
    // and stop-after-end flags.
    virtual void advanceTime(float step);
    // Sets the time and updates, when active.
    virtual void setTime(float time);
    // Writes the driven value for the current time; the base drives nothing.
    virtual void update();
    // The address of the driven value; null for the base.
    virtual void* getHandle() const;

    void setActive(bool active) { _flags.set(FlagActive, active); }
    bool isActive() const { return _flags.test(FlagActive); }
    void setHoldBeforeStart(bool hold) { _flags.set(FlagHoldBeforeStart, hold); }
    void setStopAfterEnd(bool stop) { _flags.set(FlagStopAfterEnd, stop); }
    void setTimeRange(float start, float end)
    {
        _startTime = start;
        _endTime = end;
    }
    float getCurTime() const { return _curTime; }

protected:
    float _curTime;
    float _startTime;
    float _endTime;
    bit_set _flags;
};

// Owns its members; moves them from the last to the first. Its own clock is
// not used: setTime and advanceTime act on the members only, also when called
// through an Interpolator pointer, and can be called on a const set (a model
// node sets its animation's time while it draws).
class InterpolatorSet : public Interpolator
{
public:
    InterpolatorSet() = default;
    ~InterpolatorSet() override;

    // The member driving address, searched from the last to the first; null
    // when none does.
    Interpolator* find(void* address) const;
    // Takes ownership of interpolator and appends it. With replace, the member
    // driving the same value is destroyed first and the last member takes its
    // slot. Returns the driven address.
    void* insert(Interpolator* interpolator, bool replace);

    virtual void advanceTime(float step) const;
    virtual void setTime(float time) const;
    void advanceTime(float step) override { std::as_const(*this).advanceTime(step); }
    void setTime(float time) override { std::as_const(*this).setTime(time); }

    uint32_t size() const { return _members.size(); }

private:
    array<Interpolator*> _members;
};

} // namespace orvane
