/*
 * Turns level-line words into checked values. Each reader writes its output only after the whole
 * read has succeeded, so a failed read leaves the caller's value unchanged. LevelLineText rebuilds
 * a line for log messages from the object's registered class name and its words.
 */
#include "sim_objects/level_words.h"

#include "core/type_database.h"
#include "game/game.h"
#include "game/game_object.h"
#include "game/game_services.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orvane
{

bool readLevelTeam(const char* word, int32_t& team)
{
    const int32_t value = levelInteger(word);
    // For example, 16 is outside TeamIndex's range, so it is refused and team keeps its old value.
    if(!GameObject::TeamIndex::in_range(value))
        return false;
    team = value;
    return true;
}

bool readLevelPoint(const char* x, const char* y, Game* game, vec2& point)
{
    const double grid_size = game ? game->getGridSize() : Game::default_grid_size;
    // For example, the words "2" and "-1.5" with a grid size of 100 give (200, -150).
    const vec2 read(float(atof(x) * grid_size), float(atof(y) * grid_size));
    if(!read.isFinite())
        return false;
    point = read;
    return true;
}

bool readLevelPoints(int32_t count, const char** words, Game* game, array<vec2>& points)
{
    array<vec2> read;
    // i points at the second word of each pair. With count 5 the pairs are words 0-1 and 2-3, and
    // word 4 is skipped.
    for(int32_t i = 1; i < count; i += 2)
    {
        vec2 point;
        if(!readLevelPoint(words[i - 1], words[i], game, point))
            return false;
        read.push_back(point);
    }
    points = read;
    return true;
}

LevelLineText::LevelLineText(GameObject* object, int32_t argc, const char** argv)
{
    type_database* const db = gameServices().typeDatabase;
    type_database::type_rep* const rep = db ? db->find_type(object->get_type_record()) : nullptr;
    // With no type database or an unknown type, the name falls back to "object".
    int written = snprintf(mText, sizeof mText, "%s", rep ? rep->name.c_str() : "object");
    uint32_t length = written > 0 ? uint32_t(written) : 0;
    // snprintf truncates a word that does not fit and returns the full length it wanted, which
    // pushes length to the buffer's end and stops the loop.
    for(int32_t i = 0; i < argc && length + 1 < sizeof mText; i++)
    {
        written = snprintf(mText + length, sizeof mText - length, " %s", argv[i]);
        length += written > 0 ? uint32_t(written) : 0;
    }
}

} // namespace orvane
