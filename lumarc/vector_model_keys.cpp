// Animation keys on model nodes: a field code names the field, its first
// letter the value type, and the node keeps one keyframe animation per
// animated field.
#include "core/log.h"
#include "lumarc/field_code.h"
#include "lumarc/keyframe_animation.h"
#include "lumarc/vector_model.h"

namespace orvane
{

namespace
{
// Adds the key to the animation of type T driving field, creating it (or
// replacing an interpolator of another type there) when there is none.
template<typename T>
void addTypedKey(InterpolatorSet& interpolators, void* field, float time, const void* value,
                 eTransitionType transition)
{
    auto* animation = dynamic_cast<KeyFrameAnimation<T>*>(interpolators.find(field));
    if(!animation)
    {
        animation = new(__FILE__, __LINE__) KeyFrameAnimation<T>(static_cast<T*>(field));
        interpolators.insert(animation, true);
    }
    animation->insertKey(KeyFrame<T>(*static_cast<const T*>(value), time, transition));
}

char typeLetter(uint32_t code)
{
    return char(code >> 24);
}

bool refuseKey(const VectorModel& node, uint32_t code, const char* why)
{
    ORVANE_LOG("vantel", "Animation key %s on model part \"%s\" ignored: %s", four_cc_text(code).chars,
               node.getName(), why);
    return false;
}
} // namespace

bool VectorModel::addKey(uint32_t code, float time, const void* value, eTransitionType transition)
{
    void* field = getFieldAddr(code);
    if(!field)
        return refuseKey(*this, code, "the part has no such field");
    switch(typeLetter(code))
    {
    case 'b':
        addTypedKey<bool>(interpolators, field, time, value, transition);
        return true;
    case 'c':
        addTypedKey<ColorI>(interpolators, field, time, value, transition);
        return true;
    case 'f':
        addTypedKey<float>(interpolators, field, time, value, transition);
        return true;
    case 'i':
        addTypedKey<int32_t>(interpolators, field, time, value, transition);
        return true;
    case 'p':
        addTypedKey<vec2>(interpolators, field, time, value, transition);
        return true;
    case 'u':
        addTypedKey<unsigned char>(interpolators, field, time, value, transition);
        return true;
    }
    return refuseKey(*this, code, "unknown value type");
}

bool VectorModel::addPointKey(uint32_t code, float time, const vec2& value, eTransitionType transition)
{
    if(typeLetter(code) != 'p')
        return refuseKey(*this, code, "not a point field");
    return addKey(code, time, &value, transition);
}

bool VectorModel::addColorKey(uint32_t code, float time, const ColorI& value, eTransitionType transition)
{
    if(typeLetter(code) != 'c')
        return refuseKey(*this, code, "not a colour field");
    return addKey(code, time, &value, transition);
}

bool VectorModel::addFloatKey(uint32_t code, float time, float value, eTransitionType transition)
{
    if(typeLetter(code) != 'f')
        return refuseKey(*this, code, "not a float field");
    return addKey(code, time, &value, transition);
}

} // namespace orvane
