#include "sim_objects/attack_point.h"

#include "core/type_database.h"

namespace orvane
{

AttackPoint::AttackPoint() : Item(vec2(), false, 1, 1)
{
    // Only the bots' set-up looks for it.
    mObjectTypeMask = AttackPointType;
}

void AttackPoint::register_class(type_database& db)
{
    db.begin_class("AttackPoint", get_global_type_record<AttackPoint>(), get_global_type_record<Item>(), true);
    db.end_class();
}

} // namespace orvane
