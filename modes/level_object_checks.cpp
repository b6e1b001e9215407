/*
 * Provides helpers for mode objects: a readable class name for log lines, and removal of an object
 * from the level.
 */
#include "modes/level_object_checks.h"

#include "core/type_database.h"
#include "game/game_object.h"
#include "game/game_services.h"

namespace orvane
{

const char* levelClassName(GameObject* object)
{
    type_database* const db = gameServices().typeDatabase;
    type_database::type_rep* const rep = db ? db->find_type(object->get_type_record()) : nullptr;
    // Returns "object" when there is no type database or the type is not registered there.
    return rep ? rep->name.c_str() : "object";
}

void removeFromLevel(GameObject* object)
{
    // The object leaves the grid and stops colliding at once; deleteObject(0) defers the deletion
    // itself.
    object->removeFromDatabase();
    object->disableCollision();
    object->deleteObject(0);
}

} // namespace orvane
