#pragma once
// Told once a whole frame is drawn, before it is shown: how a test build's
// variant of the program reads frames back; the program itself never sets
// one. Main thread only.

namespace orvane
{

class FrameObserver
{
public:
    virtual void frameDrawn() = 0;

protected:
    ~FrameObserver() = default;
};

// The observer in force; null but in that variant.
FrameObserver*& frameObserver();

} // namespace orvane
