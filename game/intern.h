#pragma once
// Interning of the game's own texts (names, formats) in the calling thread's
// engine context, which must be current.

#include "core/context.h"
#include "core/indexed_string.h"

namespace orvane
{

inline indexed_string intern(const char* text)
{
    return indexed_string(context::get_current()->get_string_table(), text);
}

} // namespace orvane
