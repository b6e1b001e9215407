#pragma once
// How the heap treats memory freed while frames are drawn. Mesa's software
// renderer takes fresh buffers for each frame's vertices and gives them
// back; by default glibc returns freed memory at the top of the heap to the
// system at once, so the next frame pays for new pages again (page faults
// and copies: up to tens of milliseconds a frame on the main thread, from
// one run to the next). A player's run keeps up to 64 MiB of freed heap
// instead. Called once, before the window opens; a dedicated run has no
// frames and keeps the default.

namespace orvane
{

void keepFreedHeapForFrames();

} // namespace orvane
