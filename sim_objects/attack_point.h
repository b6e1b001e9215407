#pragma once
// AttackPoint: an invisible marker. When a level starts, the bots collect
// the position of every attack point and hand the list to every engineered
// object, which keeps those it can be attacked or repaired from. It never
// collides and is never sent to clients.
//
// Level line: "AttackPoint x y" (grid units), as every item.
//
// Lifetime: per level. Main thread only.

#include "game/item.h"

namespace orvane
{

class AttackPoint : public Item
{
public:
    AttackPoint();

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);
};

} // namespace orvane
