// The game type's part of a level file on the server: the game-type line's
// arguments, the nine keywords it claims, and the check of the level's teams
// once the file is read.
//
// Keywords (any letter case; "words" counts the keyword):
//   Team name r g b          5+   a team (at most max_teams)
//   FlagHomePoint x y        3+   a flag home point (grid units)
//   Spawn team x y           4+   a spawn point of a team listed before
//   BarrierMaker w x y ...   2+   a wall of width w (world units)
//   Void x y ...             1+   an open region cut out of the rock
//   LevelName, LevelDescription, GameTypeString, InstructionString  2+
// A keyword line with too few words is not taken and goes on to the class
// lookup. Numbers read as atof/atoi do (a word without a number is 0); a
// coordinate or width that is not a finite number refuses its line.
#include "game/game_type.h"

#include "core/log.h"
#include "core/type_database.h"
#include "game/client_ref.h"
#include "game/game.h"
#include "game/game_services.h"
#include "game/intern.h"
#include "game/level_words.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace orvane
{

namespace
{

// A grid coordinate in world units, multiplied in double and stored as float.
float worldCoordinate(const char* text, float gridSize)
{
    return float(atof(text) * double(gridSize));
}

} // namespace

// ---- The game-type line ---------------------------------------------------------------

void GameType::processArguments(int32_t argc, const char** argv)
{
    if(argc >= 1)
    {
        const double ms = atof(argv[0]) * 60.0 * 1000.0;
        if(std::isnan(ms))
            ORVANE_LOG("orvane_game", "Game time %s is not a number; the match keeps %u ms", argv[0],
                       mGameTimer.getCurrent());
        else
            mGameTimer.reset(ms <= 0 ? 0 : (ms >= double(UINT32_MAX) ? UINT32_MAX : uint32_t(ms)));
    }
    if(argc >= 2)
        mScoreLimit = levelInteger(argv[1]);
}

// ---- The keywords -----------------------------------------------------------------------

bool GameType::processLevelItem(int32_t argc, const char** argv)
{
    struct Keyword
    {
        const char* name;
        int32_t wordsNeeded;
        void (GameType::*read)(int32_t argc, const char** argv);
        indexed_string GameType::*text;
    };
    static const Keyword keywords[] = {
        {"Team", 5, &GameType::readTeam, nullptr},
        {"FlagHomePoint", 3, &GameType::readFlagHomePoint, nullptr},
        {"Spawn", 4, &GameType::readSpawn, nullptr},
        {"BarrierMaker", 2, &GameType::readBarrierMaker, nullptr},
        {"Void", 1, &GameType::readVoid, nullptr},
        {"LevelName", 2, nullptr, &GameType::mLevelName},
        {"LevelDescription", 2, nullptr, &GameType::mLevelDescription},
        {"GameTypeString", 2, nullptr, &GameType::mGameTypeString},
        {"InstructionString", 2, nullptr, &GameType::mInstructionString},
    };
    for(const Keyword& keyword : keywords)
    {
        if(strcasecmp(argv[0], keyword.name) != 0)
            continue;
        if(argc < keyword.wordsNeeded)
            return false;
        if(keyword.read)
            (this->*keyword.read)(argc, argv);
        else
            this->*keyword.text = intern(argv[1]);
        return true;
    }
    return false;
}

void GameType::readTeam(int32_t argc, const char** argv)
{
    if(getScoreboard().teamCount() >= max_teams)
    {
        ORVANE_LOG("orvane_game", "%s: a level has at most %u teams; the line is ignored",
                   LevelLineWords(argc, argv).c_str(), max_teams);
        return;
    }
    Team team;
    team.name = intern(argv[1]);
    team.color = Color(float(atof(argv[2])), float(atof(argv[3])), float(atof(argv[4])));
    addTeam(team);
}

void GameType::addDefaultTeam()
{
    Team team;
    team.name = intern("Foo!");
    team.color = Color(1, 0, 0);
    team.spawnPoints.push_back(vec2(0, 0));
    addTeam(team);
}

// Appends the team, and its bots' task manager while the bots are on.
void GameType::addTeam(const Team& team)
{
    Scoreboard& scoreboard = getScoreboard();
    const int32_t index = int32_t(scoreboard.teamCount());
    scoreboard.addTeam(team);
    BotSystem* const bots = gameServices().bots;
    if(bots && bots->botsEnabled())
        mBotTaskManagers.push_back(bots->makeTaskManager(index));
}

void GameType::readFlagHomePoint(int32_t argc, const char** argv)
{
    const vec2 point(worldCoordinate(argv[1], mGame->getGridSize()), worldCoordinate(argv[2], mGame->getGridSize()));
    if(!point.isFinite())
    {
        ORVANE_LOG("orvane_game", "%s: a coordinate is not a finite number; the line is ignored",
                   LevelLineWords(argc, argv).c_str());
        return;
    }
    mFlagHomePoints.push_back(point);
}

void GameType::readSpawn(int32_t argc, const char** argv)
{
    const int32_t team = levelInteger(argv[1]);
    const vec2 point(worldCoordinate(argv[2], mGame->getGridSize()), worldCoordinate(argv[3], mGame->getGridSize()));
    Team* const found = getScoreboard().findTeam(team);
    if(!point.isFinite())
        ORVANE_LOG("orvane_game", "%s: a coordinate is not a finite number; the line is ignored",
                   LevelLineWords(argc, argv).c_str());
    else if(!found)
        ORVANE_LOG("orvane_game", "%s: no team %d is listed before it; the line is ignored",
                   LevelLineWords(argc, argv).c_str(), team);
    else
        found->spawnPoints.push_back(point);
}

void GameType::readBarrierMaker(int32_t argc, const char** argv)
{
    const double width = atof(argv[1]);
    if(!(width >= 0) || !std::isfinite(float(width)))
    {
        ORVANE_LOG("orvane_game", "%s: a wall's width must be a finite number of 0 or more; the line is ignored",
                   LevelLineWords(argc, argv).c_str());
        return;
    }
    BarrierRec record;
    record.width = float(width);
    if(readWallPoints(argc - 2, argv + 2, record.points, argc, argv) && hasTwoPoints(record, argc, argv) &&
       buildWalls(record))
        mBarriers.push_back(record);
}

void GameType::readVoid(int32_t argc, const char** argv)
{
    BarrierRec record;
    record.width = -1;
    if(readWallPoints(argc - 1, argv + 1, record.points, argc, argv) && hasTwoPoints(record, argc, argv) &&
       buildWalls(record))
        mVoids.push_back(record);
}

// A wall or void of one point (or none) has no edge to build: false, with a
// log line naming the line.
bool GameType::hasTwoPoints(const BarrierRec& record, int32_t argc, const char** argv)
{
    if(record.points.size() >= 4)
        return true;
    ORVANE_LOG("orvane_game", "%s: a wall line needs at least two points; the line is ignored",
               LevelLineWords(argc, argv).c_str());
    return false;
}

// The coordinates of a wall line into points; false, with a log line naming
// the whole line, when one is not a finite number.
bool GameType::readWallPoints(int32_t count, const char** words, array<float>& points, int32_t argc,
                              const char** argv)
{
    for(int32_t i = 0; i < count; i++)
    {
        const float coordinate = worldCoordinate(words[i], mGame->getGridSize());
        if(!std::isfinite(coordinate))
        {
            ORVANE_LOG("orvane_game", "%s: a coordinate is not a finite number; the line is ignored",
                       LevelLineWords(argc, argv).c_str());
            return false;
        }
        points.push_back(coordinate);
    }
    return true;
}

// The wall objects belong to the modes' layer; a game built without it keeps
// the records (clients are still sent them) but has no walls of its own.
// False when the walls refused the line: it is not kept either.
bool GameType::buildWalls(const BarrierRec& record)
{
    BarrierConstruction const construct = gameServices().constructBarriers;
    return !construct || construct(mGame, record.points, record.width);
}

// ---- The level's teams once the file is read ----------------------------------------------

void GameType::validateLevel(const char* file_name)
{
    if(!mGame)
        return;
    Scoreboard& scoreboard = getScoreboard();
    if(scoreboard.teamCount() == 0)
    {
        ORVANE_LOG("orvane_game", "Level %s has no team; it gets the team \"Foo!\"", file_name);
        addDefaultTeam();
    }
    for(uint32_t i = 0; i < scoreboard.teamCount(); i++)
        if(scoreboard.getTeam(i).spawnPoints.is_empty())
            ORVANE_LOG("orvane_game", "Level %s: team %s has no spawn point; its players get no ship", file_name,
                       scoreboard.getTeam(i).name.c_str());
    removeObjectsOfMissingTeams(file_name);
}

// An object of a team the level does not have would index past the team
// list wherever its team is looked up; it leaves the level at once.
void GameType::removeObjectsOfMissingTeams(const char* file_name)
{
    const int32_t teams = int32_t(getScoreboard().teamCount());
    type_database* const db = gameServices().typeDatabase;
    // deleteObject only queues, so the list holds still.
    for(GameObject* object : mGame->getGameObjectList())
    {
        const int32_t team = object->getTeam();
        if(object == this || object->isDeleted() || (team >= -1 && team < teams))
            continue;
        type_database::type_rep* const rep = db ? db->find_type(object->get_type_record()) : nullptr;
        ORVANE_LOG("orvane_game", "Level %s: %s of team %d removed; the level has no team %d", file_name,
                   rep ? rep->name.c_str() : "object", team, team);
        object->removeFromDatabase();
        object->disableCollision();
        object->deleteObject(0);
    }
}

} // namespace orvane
