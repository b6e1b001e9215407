/*
 * Copies the user's settings into the game's GameSettings, one field at a time, and casts the
 * integer counts and the simulated lag to uint32_t. hostName and levelList are passed as c_str()
 * text rather than as string objects; the other fields are assigned directly.
 */
#include "platform/settings.h"

#include "game/game_services.h"

namespace orvane
{

void publishGameSettings(const OrvaneSettings& settings, GameSettings& game)
{
    game.masterAddress = settings.masterServerAddress;
    game.botsEnabled = settings.botsEnabled;
    game.defaultBotsPerTeam = uint32_t(settings.defaultBotsPerTeam);
    game.botsFillToLargestTeam = settings.botsFillToLargestTeam;
    game.botDifficulty = settings.botDifficulty;
    game.botChat = settings.botChat;
    game.aiDebugLog = settings.aiDebugLog;
    game.hostName = settings.hostName.c_str();
    game.maxPlayers = uint32_t(settings.maxPlayers);
    game.levelList = settings.levelList.c_str();
    game.dedicated = settings.dedicated;
    game.serverPassword = settings.serverPassword;
    game.adminPassword = settings.adminPassword;
    game.simulatedLag = uint32_t(settings.simulatedLag);
    game.simulatedLoss = settings.simulatedLoss;
}

} // namespace orvane
