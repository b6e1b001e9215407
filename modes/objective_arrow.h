#pragma once
// ObjectiveArrow: one arrow of a flag mode's heads-up overlay, as the mode
// chooses it on the client; the overlay draws each one toward its target.

#include "core/color.h"

namespace orvane
{

class GameObject;

struct ObjectiveArrow
{
    // A flag, a carrier or a zone of the client game; valid for the frame.
    GameObject* target = nullptr;
    Color color;
    // 0..1.
    float alpha = 1.0f;
};

} // namespace orvane
