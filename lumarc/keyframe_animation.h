#pragma once
// Keyframe animation of one value: time-ordered keys, and an interpolator
// that writes into the driven value the eased value between the two keys
// around the current time. Each segment eases with the curve of the key that
// begins it. Instances exist for vec2, ColorI, float, int, unsigned char and
// bool, the value types of the model fields.

#include "core/array.h"
#include "lumarc/interpolator.h"
#include "lumarc/tween.h"

#include <cmath>

namespace orvane
{

template<typename T>
struct KeyFrame
{
    T value;
    float time; // milliseconds
    eTransitionType transition; // the curve towards the next key

    KeyFrame() : value(), time(0), transition(TransitionLinear) {}
    KeyFrame(const T& value_, float time_, eTransitionType transition_)
        : value(value_), time(time_), transition(transition_)
    {
    }
};

template<typename T>
class KeyFrameAnimation : public Interpolator
{
public:
    // Drives the T at handle, which must outlive the animation. Active at
    // once, with no keys.
    explicit KeyFrameAnimation(T* handle) : _handle(handle), _lastIndex(0) { setActive(true); }

    // Keeps the keys sorted by time; a key at the time of an existing key
    // replaces it (value and curve).
    void insertKey(const KeyFrame<T>& key)
    {
        for(uint32_t i = 0; i < _keys.size(); i++)
        {
            if(_keys[i].time == key.time)
            {
                _keys[i] = key;
                return;
            }
            if(_keys[i].time > key.time)
            {
                _keys.insert(i, key);
                return;
            }
        }
        _keys.push_back(key);
    }

    // Before or at the first key the value is the first key's, at or after
    // the last the last key's; a time that is not finite counts as before
    // the first. No keys: nothing is written.
    void update() override
    {
        const uint32_t count = _keys.size();
        if(count == 0)
            return;
        const float t = _curTime;
        if(!std::isfinite(t) || t <= _keys[0].time)
        {
            *_handle = _keys[0].value;
            _lastIndex = 0;
            return;
        }
        if(t >= _keys[count - 1].time)
        {
            *_handle = _keys[count - 1].value;
            _lastIndex = int(count - 1);
            return;
        }
        const uint32_t k = findSegment(t);
        const KeyFrame<T>& from = _keys[k];
        const KeyFrame<T>& to = _keys[k + 1];
        const float fraction = (t - from.time) / (to.time - from.time);
        *_handle = Tween(from.transition, fraction, from.value, to.value);
    }

    void* getHandle() const override { return _handle; }

    const array<KeyFrame<T>>& getKeys() const { return _keys; }

private:
    // The key beginning the segment that holds t, strictly between the first
    // and the last key's times, walked from the last segment used: down while
    // the key is after t, then up while the next key is before t.
    uint32_t findSegment(float t)
    {
        const int last_segment = int(_keys.size()) - 2;
        int k = _lastIndex < last_segment ? _lastIndex : last_segment;
        while(k > 0 && _keys[k].time > t)
            k--;
        while(k < last_segment && _keys[k + 1].time < t)
            k++;
        _lastIndex = k;
        return uint32_t(k);
    }

    array<KeyFrame<T>> _keys; // ascending times, no two equal
    T* _handle;
    int _lastIndex; // the key that began the last segment evaluated
};

} // namespace orvane
