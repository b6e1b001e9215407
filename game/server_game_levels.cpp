// The server game's levels: reading a level file's lines, loading a level,
// the level list and the rotation through it.
#include "game/server_game.h"

#include "core/context.h"
#include "core/log.h"
#include "core/memory_functions.h"
#include "core/random_generator.h"
#include "core/type_database.h"
#include "game/client_ref.h"
#include "game/game_connection.h"
#include "game/game_object.h"
#include "game/game_services.h"
#include "game/game_type.h"
#include "game/intern.h"
#include "game/net_class_registry.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace orvane
{

namespace
{

// Whether the class is derived_from or descends from it.
bool descendsFrom(type_database::type_rep* rep, type_database::type_rep* derived_from)
{
    // The walk starts at rep itself, so a class counts as descending from itself. A null
    // derived_from never matches, so when a base type is not found, every class is refused.
    for(; rep; rep = rep->super)
        if(rep == derived_from)
            return true;
    return false;
}

} // namespace

// A line is tried first as a setting, then as an item of the game type, and only then as an object
// class. So a GridSize or BotsPerTeam line never reaches the game type. The caller must pass at
// least one word, because argv[0] is read first.
void ServerGame::processLevelLoadLine(int32_t argc, const char** argv)
{
    if(processSettingLine(argc, argv))
        return;
    GameType* const game_type = getGameType();
    if(game_type && game_type->processLevelItem(argc, argv))
        return;
    createLevelObject(argc, argv);
}

bool ServerGame::processSettingLine(int32_t argc, const char** argv)
{
    // A setting word with no value is still taken as handled and changes nothing.
    if(!strcasecmp(argv[0], "GridSize"))
    {
        if(argc >= 2)
            setGridSize(argv[1]);
        return true;
    }
    if(!strcasecmp(argv[0], "BotsPerTeam"))
    {
        if(argc >= 2)
            setBotsPerTeam(argv[1]);
        return true;
    }
    return false;
}

void ServerGame::setGridSize(const char* text)
{
    // Text that is no number gives 0, as it always has; only a size that no
    // coordinate can be multiplied by is refused.
    const double size = atof(text);
    // The check is on the float, not the double. For example, 1e300 is finite as a double but
    // becomes infinity as a float, so that line is refused.
    if(!std::isfinite(float(size)))
    {
        ORVANE_LOG("orvane_game", "GridSize %s is not a finite number; the line is ignored", text);
        return;
    }
    mGridSize = float(size);
}

// The number the text starts with, as it always has been read (0 for none),
// kept within 0..max_bots_per_team; text that is not all a whole number in
// range is said so.
void ServerGame::setBotsPerTeam(const char* text)
{
    // errno is cleared so that an ERANGE seen below can only come from this strtol. For example,
    // "12abc" keeps 12 and is logged as not a whole number, "-3" keeps 0 and is logged as out of
    // range, and a number past long's range gives ERANGE and keeps max_bots_per_team.
    errno = 0;
    char* end = nullptr;
    const long asked = strtol(text, &end, 10);
    const long kept = asked < 0 ? 0 : (asked > long(max_bots_per_team) ? long(max_bots_per_team) : asked);
    // Any trailing character, a space included, makes the text "not a whole number", even though
    // the leading number is still used.
    if(end == text || *end != '\0')
        ORVANE_LOG("orvane_game", "BotsPerTeam %s in level %s is not a whole number; using %ld", text,
                   mLevelFileLoading, kept);
    else if(kept != asked || errno == ERANGE)
        ORVANE_LOG("orvane_game", "BotsPerTeam %s in level %s is out of range 0..%u; using %ld", text,
                   mLevelFileLoading, max_bots_per_team, kept);
    mBotsPerTeam = uint32_t(kept);
}

void ServerGame::createLevelObject(int32_t argc, const char** argv)
{
    type_database* const db = gameServices().typeDatabase;
    type_database::type_rep* const rep = db ? db->find_type(argv[0]) : nullptr;
    type_database::type_rep* const game_object = db ? db->find_type(get_global_type_record<GameObject>()) : nullptr;
    // A line is refused when its class is unknown, does not descend from GameObject, has no
    // constructor, or has no level-file form in the net class registry.
    if(!rep || !descendsFrom(rep, game_object) || !rep->type->construct || !netClassHasLevelFileForm(argv[0]))
    {
        ORVANE_LOG("orvane_game", "Invalid object type in level file: %s", argv[0]);
        return;
    }
    // Once a game type exists, any later class that descends from GameType is refused, so a level
    // keeps its first game type.
    if(getGameType() && descendsFrom(rep, db->find_type(get_global_type_record<GameType>())))
    {
        ORVANE_LOG("orvane_game", "Second game type in level file: %s; the line is ignored", argv[0]);
        return;
    }
    void* const storage = mem_alloc_r(rep->type->size, __FILE__, __LINE__);
    GameObject* const object = static_cast<GameObject*>(rep->type->construct(storage));
    // The object joins the game before its arguments are read, so processArguments can use mGame.
    // Ship, for instance, scales its place by the game's grid size.
    object->addToGame(this);
    object->processArguments(argc - 1, argv + 1);
    if(gameServices().bots && gameServices().bots->botsEnabled())
        object->addBotObjective(this);
}

void ServerGame::addDefaultGameType()
{
    GameType* const game_type = new(__FILE__, __LINE__) GameType();
    game_type->addToGame(this);
    game_type->addDefaultTeam();
}

void ServerGame::loadLevel(const char* file_name)
{
    // Both settings are reset before the file is read, so a level without GridSize or BotsPerTeam
    // lines gets the defaults, not the previous level's values.
    mBotsPerTeam = gameServices().settings.defaultBotsPerTeam;
    mGridSize = default_grid_size;
    char path[max_path_length + 1];
    // mLevelFileLoading names the file only while it is being read; setBotsPerTeam's log lines use
    // it.
    mLevelFileLoading = file_name;
    if(levelFilePath(file_name, path, sizeof path))
        initLevelFromFile(path);
    else
        ORVANE_LOG("orvane_game", "Level name too long for a level file: %.40s...", file_name);
    mLevelFileLoading = "";
    // This also covers a name too long for a path. After this step getGameType is never null,
    // which validateLevel and logLevelStart rely on.
    if(!getGameType())
        addDefaultGameType();
    getGameType()->validateLevel(file_name);
}

// Names are split on single spaces, and empty words are skipped. For example, "a  b" adds "a" and
// "b". New names are appended to any existing list.
void ServerGame::setLevelList(const char* list)
{
    const uint32_t first_new = mLevelList.size();
    for(const char* name = list; *name;)
    {
        const char* end = name;
        while(*end && *end != ' ')
            end++;
        if(end > name)
            mLevelList.push_back(
                indexed_string(context::get_current()->get_string_table(), name, uint32_t(end - name)));
        name = *end ? end + 1 : end;
    }
    // Each new level is loaded once, just to read its name and type, and then everything it
    // created is torn down again.
    for(uint32_t i = first_new; i < mLevelList.size(); i++)
    {
        loadLevel(mLevelList[i].c_str());
        readLevelNameAndType();
        deleteAllObjects();
        mScoreboard.clear();
        mScopeAlwaysList.clear();
        ORVANE_LOG("orvane_game", "Added level %s of type %s", mLevelNames.last().c_str(), mLevelTypes.last().c_str());
    }
    if(mLevelList.is_empty())
        return;
    // Setting the index to the last level makes cycleLevel(-1) step past the end and wrap to 0.
    // For example, with 3 levels the index is set to 2, steps to 3, and wraps to 0, so play starts
    // at the first level.
    mCurrentLevelIndex = int32_t(mLevelList.size()) - 1;
    cycleLevel(-1);
}

void ServerGame::readLevelNameAndType()
{
    GameType* const game_type = getGameType();
    // One name and one type are pushed on each call, keeping mLevelNames and mLevelTypes the same
    // length.
    mLevelNames.push_back(game_type ? game_type->getLevelName() : indexed_string());
    mLevelTypes.push_back(game_type ? game_type->getGameTypeString() : indexed_string());
}

bool ServerGame::cycleLevel(int32_t index)
{
    if(mLevelList.is_empty())
    {
        ORVANE_LOG("orvane_game", "No level to load: the level list is empty");
        return false;
    }
    endLevel();
    // A negative index advances to the next level; any index out of range wraps to 0. For example,
    // with 3 levels, cycleLevel(7) loads level 0.
    if(index >= 0)
        mCurrentLevelIndex = index;
    else
        mCurrentLevelIndex++;
    if(mCurrentLevelIndex < 0 || uint32_t(mCurrentLevelIndex) >= mLevelList.size())
        mCurrentLevelIndex = 0;
    loadLevel(mLevelList[uint32_t(mCurrentLevelIndex)].c_str());
    logLevelStart();
    // The order matters: the bot system is set up on the new level, humans are placed, and
    // everyone is sent the board. Only then does balanceAIs add bots against the human counts.
    if(BotSystem* const bots = gameServices().bots)
        bots->initialize(this);
    rejoinClientsInRandomOrder();
    setupAllClientScoreboards();
    balanceAIs();
    return true;
}

// The operator's one sign of the rotation: which level is live from now on,
// as its file names itself now (the file is read again at every start).
void ServerGame::logLevelStart()
{
    const GameType* const game_type = getGameType();
    ORVANE_LOG("orvane_game", "Level %d of %u started: %s of type %s (%s)", mCurrentLevelIndex + 1,
               mLevelList.size(), game_type->getLevelName().c_str(), game_type->getGameTypeString().c_str(),
               mLevelList[uint32_t(mCurrentLevelIndex)].c_str());
}

void ServerGame::rejoinClientsInRandomOrder()
{
    // Until placed, a client is on no team of the new level: the team its
    // record kept would count it against that team, its own placement too.
    array<GameConnection*> waiting;
    for(GameConnection* connection = GameConnection::getClientList(); connection;
        connection = connection->getNextClient())
    {
        if(ClientRef* const record = connection->getClientRef())
            record->team = -1;
        waiting.push_back(connection);
    }
    // The random generator must be present. Each pass picks one waiting client by index and erases
    // it, so every client is placed exactly once.
    while(!waiting.is_empty())
    {
        random_generator* const random = gameServices().random;
        core_assert(random != nullptr);
        const uint32_t pick = random->random_integer() % waiting.size();
        GameConnection* const connection = waiting[pick];
        waiting.erase(pick);
        if(GameType* const game_type = getGameType())
            game_type->serverAddClient(connection, -1);
        // This pairs with reset_replicating in endLevel, so replication starts again only after
        // the client is placed.
        connection->activate_replicating();
    }
}

void ServerGame::endLevel()
{
    if(GameType* const game_type = getGameType())
        game_type->clearClientLoadouts();
    // Bots are removed before the objects are deleted, while the game type is still reachable for
    // removeClient to tell.
    removeAllBots();
    processDeleteList(0xFFFFFFFF);
    deleteAllObjects();
    mScopeAlwaysList.clear();
    for(GameConnection* connection = GameConnection::getClientList(); connection;
        connection = connection->getNextClient())
        connection->reset_replicating();
    mScoreboard.clear();
}

indexed_string ServerGame::getLevelName(int32_t index) const
{
    // An index outside the name list gives an empty string.
    if(index < 0 || uint32_t(index) >= mLevelNames.size())
        return indexed_string();
    return mLevelNames[uint32_t(index)];
}

} // namespace orvane
