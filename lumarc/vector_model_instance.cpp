// VectorModelInstance: one playback of a model, its clock and its draw.
#include "core/core_assert.h"
#include "lumarc/vector_model.h"

namespace orvane
{

VectorModelInstance::VectorModelInstance(VectorModel* model_) : model(model_) {}

void VectorModelInstance::start(float start, float end, uint32_t mode)
{
    startTime = start;
    endTime = end;
    currentTime = start;
    // Replaces all flags, so a restart always runs forward and drops the previous mode; if a
    // caller passes both modes, PlayPingPong wins over PlayLoop in advanceTime.
    playFlags = PlayActive | PlayForward | mode;
}

void VectorModelInstance::animateLoop(float start, float end)
{
    this->start(start, end, PlayLoop);
}

void VectorModelInstance::animatePingPong(float start, float end)
{
    this->start(start, end, PlayPingPong);
}

void VectorModelInstance::advanceTime(float step)
{
    if(!playFlags.test(PlayActive))
        return;
    const bool forward = playFlags.test(PlayForward);
    currentTime += forward ? step : -step;
    // Example with loop 0..1: at 0.9 a step of 0.2 gives 1.1, which reaches the end and is set
    // back to 0, dropping the 0.1 overshoot; backward play ends at startTime instead.
    const bool reachedEnd = forward ? currentTime >= endTime : currentTime <= startTime;
    if(!reachedEnd)
        return;
    const float end = forward ? endTime : startTime;
    if(playFlags.test(PlayPingPong))
    {
        playFlags.set(PlayForward, !forward);
        currentTime = end;
    }
    else if(playFlags.test(PlayLoop))
        currentTime = forward ? startTime : endTime;
    else
    {
        playFlags.clear(PlayActive);
        currentTime = end;
    }
}

void VectorModelInstance::render(canvas& C)
{
    core_assert(model && "an instance draws its model: make instances with VectorModel::createInstance");
    // Sets the model to this instance's clock right before drawing, then draws with placement as
    // the root's parent transform.
    model->setTime(currentTime);
    model->render(C, &placement);
}

} // namespace orvane
