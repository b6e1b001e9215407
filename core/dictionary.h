#pragma once
// An ordered table keyed by interned names: items keep their insertion order
// and are found by exact name (the same interned node); the name's id is the
// hash. Users work on `table` directly. Like every indexed_string, the keys
// must be gone before the engine context whose string table made them.

#include "core/hash_table_array.h"
#include "core/indexed_string.h"

namespace orvane
{

template <class T> class dictionary
{
public:
    dictionary() = default;
    ~dictionary() = default;
    dictionary(const dictionary&) = delete;
    dictionary& operator=(const dictionary&) = delete;

    hash_table_array<indexed_string, T> table;
};

} // namespace orvane
