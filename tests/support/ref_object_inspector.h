#pragma once
// Reads a reference-counted object's private count and weak-list links, for
// tests that check them. The objects name this class their friend.

#include "core/ref_object.h"

#include <cstdint>

namespace orvane
{
struct ref_object_inspector
{
    static int32_t count(const ref_object& object) { return object._ref_count; }
    static const safe_object_ref* head(const ref_object& object) { return object._safe_ref_head; }
    static const safe_object_ref* prev(const safe_object_ref& node) { return node._prev; }
    static const safe_object_ref* next(const safe_object_ref& node) { return node._next; }
};
} // namespace orvane
