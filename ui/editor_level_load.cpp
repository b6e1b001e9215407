// Filling the editor from a level file: which lines become items, teams and
// the game-type line, and which are set aside to be written back as read.

#include "ui/editor_user_interface.h"

#include "core/log.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace orvane
{

namespace
{

bool beginsWithDollar(const char* token)
{
    return token[0] == '$';
}

bool endsWithGameType(const char* keyword)
{
    const size_t length = strlen(keyword);
    return length >= 8 && !strcmp(keyword + length - 8, "GameType");
}

// A number as the level reader takes it; false for one that is not finite
// ("nan", "inf", 1e39 as a float), which no item may hold.
bool finiteNumber(const char* token, float& value)
{
    value = float(atof(token));
    return std::isfinite(value);
}

} // namespace

void EditorUserInterface::setEditName(const char* name)
{
    gridSize = default_grid_size;
    gameTypeName = "";
    gameTypeArgs.clear();
    items.clear();
    teams.clear();
    extraLines.clear();
    newWall = WorldItem();
    numberLinesKept = 0;
    message = "";
    messageTimeLeft = 0;
    char path[max_path_length + 1];
    loadState = levelFilePath(name, path, sizeof path) ? readLevelFile(path) : LoadState::NameTooLong;
    editPath = path;
    if(loadState == LoadState::Cut)
        showMessage("This level was cut short when read: saving it is refused");
    else if(loadState == LoadState::Unreadable)
        showMessage("This level could not be read: saving it is refused");
    else if(loadState == LoadState::NameTooLong)
        showMessage(format_string("The level name is too long (at most %u characters): saving it is refused",
                                  max_path_length - uint32_t(strlen("levels/")))
                        .c_str());
    else if(numberLinesKept > 0)
        showMessage(format_string("%u lines with a number that is not finite, or a grid size not above 0, are kept "
                                  "as text, not as items",
                                  numberLinesKept)
                        .c_str());

    if(teams.is_empty())
        teams.push_back(Team{"Blue", Color(0, 0, 1)});
    pan = vec2(0, 0);
    zoom = 100;
    dragSelecting = creatingWall = false;
    scrollUp = scrollDown = scrollLeft = scrollRight = zoomIn = zoomOut = false;
    currentTeam = 0;
    editName = name;
    undoItems = items;
    rememberSavedLevel();
}

EditorUserInterface::LoadState EditorUserInterface::readLevelFile(const char* path)
{
    switch(initLevelFromFile(path))
    {
    case FileStatus::Read:
        return levelWasCut() ? LoadState::Cut : LoadState::Saveable;
    case FileStatus::Missing:
        return LoadState::Saveable;
    case FileStatus::Unreadable:
        break;
    }
    return LoadState::Unreadable;
}

void EditorUserInterface::processLevelLoadLine(int32_t argc, const char** argv)
{
    const int32_t kind = findGameItemKind(argv[0]);
    if(kind != -1)
    {
        const GameItemRec& rec = gGameItemRecs[kind];
        const int32_t needed = 3 + (rec.multiVertex ? 2 : 0) + (rec.hasTeam ? 1 : 0);
        if(argc >= needed)
        {
            WorldItem item;
            item.kind = kind;
            bool finite = true;
            int32_t at = 1;
            for(; at < argc && beginsWithDollar(argv[at]); at++)
                item.extraArgs.push_back(string(argv[at]));
            if(rec.hasWidth && at < argc)
                finite = finiteNumber(argv[at++], item.width);
            if(rec.hasTeam && at < argc)
                item.team = atoi(argv[at++]);
            for(; at + 1 < argc; at += 2)
            {
                vec2 v;
                finite = finiteNumber(argv[at], v.x) && finiteNumber(argv[at + 1], v.y) && finite;
                item.addVertex(v);
            }
            // A line that yields too few vertices, or a number no item may
            // hold, stays text, written back as read.
            if(item.vertices.size() >= rec.minVertices && finite)
            {
                items.push_back(item);
                return;
            }
            numberLinesKept += finite ? 0 : 1;
        }
    }
    else if(endsWithGameType(argv[0]))
    {
        gameTypeName.set(argv[0], uint32_t(strlen(argv[0]) - 8));
        for(int32_t i = 1; i < argc; i++)
            gameTypeArgs.push_back(string(argv[i]));
        return;
    }
    else if(!strcasecmp(argv[0], "Team") && argc >= 5)
    {
        // Every line the server takes for a team is one here, in its place:
        // kept as text, it would be written after the others and the teams'
        // numbers would change.
        Team team{argv[1], Color(float(atof(argv[2])), float(atof(argv[3])), float(atof(argv[4])))};
        for(int32_t i = 5; i < argc; i++)
            team.extraArgs.push_back(string(argv[i]));
        teams.push_back(team);
        return;
    }

    // The grid size line is kept as text either way; a size the editor
    // cannot draw or snap with (not finite, not above 0) is not used.
    if(!strcmp(argv[0], "GridSize") && argc == 2)
    {
        float grid = 0;
        if(finiteNumber(argv[1], grid) && grid > 0)
            gridSize = grid;
        else
            numberLinesKept++;
    }
    array<string> line;
    for(int32_t i = 0; i < argc; i++)
        line.push_back(string(argv[i]));
    extraLines.push_back(line);
}

} // namespace orvane
