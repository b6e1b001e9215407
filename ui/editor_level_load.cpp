// Filling the editor from a level file: which lines become items, teams and
// the game-type line, and which are set aside to be written back as read.

#include "ui/editor_user_interface.h"

#include "core/log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    char path[256];
    snprintf(path, sizeof path, "levels/%s", name);
    switch(initLevelFromFile(path))
    {
    case FileStatus::Read:
        loadState = levelWasCut() ? LoadState::Cut : LoadState::Saveable;
        break;
    case FileStatus::Missing:
        loadState = LoadState::Saveable;
        break;
    case FileStatus::Unreadable:
        loadState = LoadState::Unreadable;
        break;
    }
    if(loadState == LoadState::Cut)
        showMessage("This level was cut short when read: saving it is refused");
    else if(loadState == LoadState::Unreadable)
        showMessage("This level could not be read: saving it is refused");

    if(teams.is_empty())
        teams.push_back(Team{"Blue", Color(0, 0, 1)});
    pan = vec2(0, 0);
    zoom = 100;
    dragSelecting = creatingWall = false;
    scrollUp = scrollDown = scrollLeft = scrollRight = zoomIn = zoomOut = false;
    currentTeam = 0;
    editName = name;
    undoItems = items;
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
            int32_t at = 1;
            for(; at < argc && beginsWithDollar(argv[at]); at++)
                item.extraArgs.push_back(string(argv[at]));
            if(rec.hasWidth && at < argc)
                item.width = float(atof(argv[at++]));
            if(rec.hasTeam && at < argc)
                item.team = atoi(argv[at++]);
            for(; at + 1 < argc; at += 2)
                item.addVertex(vec2(float(atof(argv[at])), float(atof(argv[at + 1]))));
            // A line that yields too few vertices stays text, written back as read.
            if(item.vertices.size() >= rec.minVertices)
            {
                items.push_back(item);
                return;
            }
        }
    }
    else if(endsWithGameType(argv[0]))
    {
        gameTypeName.set(argv[0], uint32_t(strlen(argv[0]) - 8));
        for(int32_t i = 1; i < argc; i++)
            gameTypeArgs.push_back(string(argv[i]));
        return;
    }
    else if(!strcmp(argv[0], "Team") && argc == 5)
    {
        teams.push_back(Team{argv[1], Color(float(atof(argv[2])), float(atof(argv[3])), float(atof(argv[4])))});
        return;
    }

    if(!strcmp(argv[0], "GridSize") && argc == 2)
        gridSize = float(atof(argv[1]));
    array<string> line;
    for(int32_t i = 0; i < argc; i++)
        line.push_back(string(argv[i]));
    extraLines.push_back(line);
}

} // namespace orvane
