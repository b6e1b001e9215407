#pragma once
// The doors from the game world to what the application owns: the type
// database (also the level loader's class factory), the program's random
// generator, the settings the game reads, the bot system, the player of game
// sounds, the visual effects, the client's screens, the shared art, and the
// one client game and one server game of the process. The application fills them at start-up
// and whenever it creates or deletes a game; a door left null means "none
// here" (no bots, no client game, nothing shown), and tests fill them as they
// need. Main thread only.

#include "core/array.h"
#include "core/string.h"
#include "core/vector_math.h"
#include "notify_sockets/address.h"

#include <cstdint>

namespace orvane
{

class AITaskManager;
class ClientScreens;
class Game;
class GameConnection;
class GameEffects;
class GameSoundPlayer;
class GlobalResources;
class random_generator;
class ClientSession;
class GameObject;
class ServerBrowser;
class Ship;
class type_database;

// What the game reads of the application's settings.
struct GameSettings
{
    // The master server; "none" (host 0, port 0) when none is used.
    address masterAddress = address(named_address::none, 0);
    // The bot switch: while it is off no bot joins a game.
    bool botsEnabled = false;
    // Every level's bot target per team before its "BotsPerTeam" line.
    uint32_t defaultBotsPerTeam = 3;
    // Bot balancing raises the target to the largest human team.
    bool botsFillToLargestTeam = true;
    // A new bot's difficulty: 0 beginner, 1 intermediate, 2 advanced, 3
    // random.
    int32_t botDifficulty = 1;
    // Bots taunt after kills and deaths.
    bool botChat = false;
    // The bots write their trace lines (channel "orvane_ai").
    bool aiDebugLog = false;

    // Hosting: the server's name, the human players it admits and the level
    // files it rotates through, separated by blanks. The texts are the
    // application's, not copied; they outlive every game.
    const char* hostName = "";
    uint32_t maxPlayers = 128;
    const char* levelList = "";
    // A server without a local player (LAN query replies tell it).
    bool dedicated = false;
    // The password a joining client must give (compared ignoring case), and
    // the one that grants administrator rights (exact). Empty: none. Never
    // logged.
    string serverPassword;
    string adminPassword;

    // Joining: extra delay (ms) and share of packets dropped (0..1) on the
    // connection to the server, to try bad networks.
    uint32_t simulatedLag = 0;
    float simulatedLoss = 0.0f;
};

// Builds the walls of a point list (x, y pairs, world units) in a game: the
// barriers of the given width, or a void for a negative width; false (with a
// log line) when the list is refused. Filled by the game modes, which own
// the wall class.
using BarrierConstruction = bool (*)(Game* game, const array<float>& points, float width);

// The team tasks the game modes make from a level's objects; each names the
// object it is about (a flag, a turret or a force-field projector).
enum class AITeamTask : uint32_t
{
    CTFFlag,
    CTFFlagReturn,
    RetrieveFlag,
    BustInFlag,
    ZoneFlag,
    DestroyTurret,
    RepairTurret,
    RepairForceField,
};

// The personal tasks the game modes give a new bot ship beyond the base ones.
enum class AIShipTask : uint32_t
{
    EscortShip,
    RepairShip,
    GatherHunterFlags,
    OffensiveGamePoint,
};

// The bot system, as the game world drives it.
class BotSystem
{
public:
    virtual ~BotSystem() = default;
    // The bot switch: level objects get bot objectives only while it is on.
    virtual bool botsEnabled() = 0;
    // Once per server tick, after the socket is read.
    virtual void tick(float milliseconds) = 0;
    // After each level load, before the clients join it again.
    virtual void initialize(Game* game) = 0;

    // ---- What the game type asks of the bots; the defaults answer "none" ----
    // The bots' kill and death taunts are sent only while this is on.
    virtual bool botChatEnabled() { return false; }
    virtual void quickChatKilledSomeone(GameConnection* bot) {}
    virtual void quickChatDied(GameConnection* bot) {}
    // A new ship for a bot connection, made from its profile with the team,
    // the connection's ship colour and the position, marked a bot ship and
    // known to the bot system; not yet in a game. Null when none can be made.
    virtual Ship* makeBotShip(GameConnection* bot, int32_t team, const vec2& position) { return nullptr; }
    // Gives a new bot ship its first personal tasks: patrol, attack ship,
    // repair item.
    virtual void addBaseTasks(Ship* botShip) {}
    // Gives a bot of the ship's team the job of escorting, or of repairing,
    // that ship; false when no bot can take it.
    virtual bool sendEscort(Ship* ship) { return false; }
    virtual bool sendRepairer(Ship* ship) { return false; }
    // A team's task manager: made for each team of a level while the bots are
    // on, freed through freeTaskManager by the level's game type.
    virtual AITaskManager* makeTaskManager(int32_t team) { return nullptr; }
    virtual void freeTaskManager(AITaskManager* manager) {}
    virtual void assignmentFailed(AITaskManager* manager, Ship* ship) {}
    virtual void assignmentCompleted(AITaskManager* manager, Ship* ship) {}
    // The team's repairable objects are looked at again.
    virtual void updateRepairableTasks(AITaskManager* manager) {}

    // ---- What the game modes hand the bots --------------------------------------
    // A new task of the manager's team about target.
    virtual void addTeamTask(AITaskManager* manager, AITeamTask task, GameObject* target) {}
    // A new personal task of a bot ship.
    virtual void addShipTask(Ship* botShip, AIShipTask task) {}
    // A ship of the manager's team took, returned or scored with a flag.
    virtual void shipTookFlag(AITaskManager* manager, Ship* ship) {}
    virtual void shipReturnedFlag(AITaskManager* manager, Ship* ship) {}
    virtual void shipCapturedFlag(AITaskManager* manager, Ship* ship) {}
    // A bot ship of the manager's team was destroyed.
    virtual void onClientKilled(AITaskManager* manager, Ship* ship) {}

    // A new bot's connection: a game connection without a socket that is a
    // bot (isBotAI), takes no calls (canPostNetEvent is false) and carries
    // the name its bot chose; null when no bot can be made. The server game
    // that asked holds it from then on and frees it when the bot leaves.
    virtual GameConnection* newBotConnection() = 0;
};

struct GameServices
{
    type_database* typeDatabase = nullptr;
    // Every game draw (the clients' re-join order among them) comes from it,
    // so a journal replays them.
    random_generator* random = nullptr;
    GameSettings settings;
    BotSystem* bots = nullptr;
    // Where a client game runs: the server browser, and the player's session
    // as the master-server client reaches it.
    ServerBrowser* serverBrowser = nullptr;
    ClientSession* clientSession = nullptr;
    // Clients only.
    GameSoundPlayer* sounds = nullptr;
    GameEffects* effects = nullptr;
    ClientScreens* screens = nullptr;
    BarrierConstruction constructBarriers = nullptr;
    // The shared art the objects draw with, once it is loaded (clients
    // only); without it the objects draw no vector models.
    GlobalResources* art = nullptr;
    Game* clientGame = nullptr;
    Game* serverGame = nullptr;
};

GameServices& gameServices();

} // namespace orvane
