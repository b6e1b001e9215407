// Filling the editor from a level file: which lines become items, teams and
// the game-type line, and which are set aside to be written back as read.

#include "ui/editor_user_interface.h"

#include "core/log.h"
#include "game/level_words.h"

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
    clearMessage();
    char path[max_path_length + 1];
    loadState = levelFilePath(name, path, sizeof path) ? readLevelFile(path) : LoadState::NameTooLong;
    editPath = path;
    if(loadState == LoadState::Cut)
        showMessageUntilInput("This level was cut short when read: saving it is refused");
    else if(loadState == LoadState::Unreadable)
        showMessageUntilInput("This level could not be read: saving it is refused");
    else if(loadState == LoadState::NameTooLong)
        showMessageUntilInput(
            format_string("The level name is too long (at most %u characters): saving it is refused",
                          max_path_length - uint32_t(strlen("levels/")))
                .c_str());
    else if(numberLinesKept > 0)
        showMessageUntilInput(format_string("%u lines with a number that is not finite, or a grid size not above 0, "
                                            "are kept as text, not as items",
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

// An item line: the keyword, the "$" words, the width and team its kind
// carries, then x y pairs. True when it became an item; a line with fewer
// words after its "$" words than its kind needs, too few vertices, or a
// number no item may hold stays a line of text.
bool EditorUserInterface::readItemLine(int32_t kind, int32_t argc, const char** argv)
{
    const GameItemRec& rec = gGameItemRecs[kind];
    WorldItem item;
    item.kind = kind;
    int32_t at = 1;
    for(; at < argc && beginsWithDollar(argv[at]); at++)
        item.extraArgs.push_back(string(argv[at]));
    // The words the kind needs after its "$" words: at least two, plus two
    // for a multi-vertex kind and one for a team (the width not counted).
    const int32_t needed = 2 + (rec.multiVertex ? 2 : 0) + (rec.hasTeam ? 1 : 0);
    if(argc - at < needed)
        return keptAsText(rec, argc, argv);
    bool finite = true;
    if(rec.hasWidth)
        finite = finiteNumber(argv[at++], item.width);
    if(rec.hasTeam)
        item.team = atoi(argv[at++]);
    for(; at + 1 < argc; at += 2)
    {
        vec2 v;
        finite = finiteNumber(argv[at], v.x) && finiteNumber(argv[at + 1], v.y) && finite;
        item.addVertex(v);
    }
    // A last word without its pair means nothing to the game; it is kept
    // to be written back.
    if(at < argc)
        item.unpairedArgs.push_back(string(argv[at]));
    if(!finite)
    {
        numberLinesKept++;
        return false;
    }
    if(item.vertices.size() < rec.minVertices)
        return keptAsText(rec, argc, argv);
    if(kind == ItemSpeedZone && item.vertices[0] == item.vertices[1])
        ORVANE_LOG("orvane_game", "%s: the zone's two points are one; the game launches it along +x",
                   LevelLineWords(argc, argv).c_str());
    items.push_back(item);
    return true;
}

// The game drops such a line (or takes it for something else): the
// designer learns why it is no item here. False.
bool EditorUserInterface::keptAsText(const GameItemRec& rec, int32_t argc, const char** argv)
{
    ORVANE_LOG("orvane_game", "%s: too few words or points for a %s; the line is kept as text, not as an item",
               LevelLineWords(argc, argv).c_str(), rec.name);
    return false;
}

void EditorUserInterface::processLevelLoadLine(int32_t argc, const char** argv)
{
    const int32_t kind = findGameItemKind(argv[0]);
    if(kind != -1)
    {
        if(readItemLine(kind, argc, argv))
            return;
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
