/*
 * Sets glibc's trim threshold and top pad to 64 MiB, so freed heap stays mapped.
 */
#include "platform/frame_heap.h"

#include <malloc.h>

namespace orvane
{

namespace
{
constexpr int kept_heap_bytes = 64 << 20;
} // namespace

void keepFreedHeapForFrames()
{
    mallopt(M_TRIM_THRESHOLD, kept_heap_bytes);
    mallopt(M_TOP_PAD, kept_heap_bytes);
}

} // namespace orvane
