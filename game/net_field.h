#pragma once
// The address a replicated member has in an object of its class placed at
// address 0, as type_database::add_public_slot takes it. Game classes have
// virtual functions, so their offsets are only conditionally supported by
// offsetof; the compilers this project uses give the layout's offset, which
// is what the type database reads and writes through. Include this only in
// the files that register fields: it silences that one warning for the rest
// of the file.

// The codecs of the field types the game registers.
#include "core/net_type_io.h"

#include <cstddef>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

#define ORVANE_NET_FIELD(Class, member) reinterpret_cast<decltype(Class::member)*>(offsetof(Class, member))
