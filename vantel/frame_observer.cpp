/*
 * The static starts null; a caller sets the observer through the returned reference.
 */
#include "vantel/frame_observer.h"

namespace orvane
{

FrameObserver*& frameObserver()
{
    static FrameObserver* observer = nullptr;
    return observer;
}

} // namespace orvane
