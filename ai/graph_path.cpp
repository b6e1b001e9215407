/*
 * Reads a GraphPath from its level line: the constructor marks it with its own type mask, and
 * processArguments stores the points and refreshes the extent.
 */
#include "ai/graph_path.h"

#include "core/log.h"
#include "core/type_database.h"
#include "sim_objects/level_words.h"

namespace orvane
{

GraphPath::GraphPath() : Item(vec2(), false, 1, 1)
{
    // Only the bots' level start looks for it.
    mObjectTypeMask = GraphPathType;
}

void GraphPath::register_class(type_database& db)
{
    db.begin_class("GraphPath", get_global_type_record<GraphPath>(), get_global_type_record<Item>(), true);
    db.end_class();
}

void GraphPath::processArguments(int32_t argc, const char** argv)
{
    // Fewer than two words leave the path without points and its extent untouched.
    if(argc < 2)
        return;
    if(!readLevelPoints(argc, argv, mGame, mPoints))
        ORVANE_LOG("orvane_game", "%s: a coordinate is not a finite number; the path keeps no points",
                   LevelLineText(this, argc, argv).c_str());
    updateExtent();
}

} // namespace orvane
