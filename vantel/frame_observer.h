#pragma once
// Told where a frame stands while it is drawn: once the game's scene has
// reached the window through the surface deformer (before anything is drawn
// over it), and once the whole frame is drawn, before it is shown. How a
// test build's variant of the program reads frames back; the program itself
// never sets one. Main thread only.

namespace orvane
{

class FrameObserver
{
public:
    virtual void sceneShown() = 0;
    virtual void frameDrawn() = 0;

protected:
    ~FrameObserver() = default;
};

// The observer in force; null but in that variant.
FrameObserver*& frameObserver();

} // namespace orvane
