/*
 * Keeps the clock rules in the base class and passes the set's clock calls on to its members, each
 * of which applies its own flags. The set owns its members and deletes them when it is destroyed.
 */
#include "lumarc/interpolator.h"

namespace orvane
{

Interpolator::Interpolator() : _curTime(0), _startTime(0), _endTime(1), _flags(0) {}

Interpolator::~Interpolator() = default;

void Interpolator::advanceTime(float step)
{
    if(!isActive())
        return;
    const float previous = _curTime;
    _curTime += step;
    // The time has already moved when a held or stopped interpolator skips update, so it keeps
    // counting.
    if(_flags.test(FlagHoldBeforeStart) && _curTime < _startTime)
        return;
    if(_flags.test(FlagStopAfterEnd) && previous > _endTime)
        return;
    update();
}

void Interpolator::setTime(float time)
{
    if(!isActive())
        return;
    _curTime = time;
    update();
}

void Interpolator::update() {}

void* Interpolator::getHandle() const
{
    return nullptr;
}

InterpolatorSet::~InterpolatorSet()
{
    for(Interpolator* member : _members)
        delete member;
}

Interpolator* InterpolatorSet::find(void* address) const
{
    // Searching from the last makes the most recently inserted member win when two drive one
    // address.
    for(uint32_t i = _members.size(); i-- > 0;)
        if(_members[i]->getHandle() == address)
            return _members[i];
    return nullptr;
}

void* InterpolatorSet::insert(Interpolator* interpolator, bool replace)
{
    void* address = interpolator->getHandle();
    if(replace)
    {
        // Only the first member driving the same address is removed.
        for(uint32_t i = 0; i < _members.size(); i++)
        {
            if(_members[i]->getHandle() != address)
                continue;
            delete _members[i];
            _members.erase_fast(i);
            break;
        }
    }
    _members.push_back(interpolator);
    return address;
}

void InterpolatorSet::advanceTime(float step) const
{
    for(uint32_t i = _members.size(); i-- > 0;)
        _members[i]->advanceTime(step);
}

void InterpolatorSet::setTime(float time) const
{
    for(uint32_t i = _members.size(); i-- > 0;)
        _members[i]->setTime(time);
}

} // namespace orvane
