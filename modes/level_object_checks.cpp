#include "modes/level_object_checks.h"

#include "core/type_database.h"
#include "game/game_object.h"
#include "game/game_services.h"

#include <cerrno>
#include <cstdlib>

namespace orvane
{

const char* levelClassName(GameObject* object)
{
    type_database* const db = gameServices().typeDatabase;
    type_database::type_rep* const rep = db ? db->find_type(object->get_type_record()) : nullptr;
    return rep ? rep->name.c_str() : "object";
}

bool readLevelTeam(const char* text, int32_t& team)
{
    errno = 0;
    const long value = strtol(text, nullptr, 10);
    if(errno == ERANGE || value < -1 || value > 15)
        return false;
    team = int32_t(value);
    return true;
}

void removeFromLevel(GameObject* object)
{
    object->removeFromDatabase();
    object->disableCollision();
    object->deleteObject(0);
}

} // namespace orvane
