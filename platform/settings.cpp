#include "platform/settings.h"

#include "game/game_services.h"

namespace orvane
{

namespace
{

const char* password_or_none(const string& password)
{
    return password.length() != 0 ? password.c_str() : nullptr;
}

} // namespace

void publishGameSettings(const OrvaneSettings& settings, GameSettings& game)
{
    game.masterAddress = settings.masterServerAddress;
    game.defaultBotsPerTeam = uint32_t(settings.defaultBotsPerTeam);
    game.botsFillToLargestTeam = settings.botsFillToLargestTeam;
    game.hostName = settings.hostName.c_str();
    game.maxPlayers = uint32_t(settings.maxPlayers);
    game.levelList = settings.levelList.c_str();
    game.dedicated = settings.dedicated;
    game.serverPassword = password_or_none(settings.serverPassword);
    game.adminPassword = password_or_none(settings.adminPassword);
    game.simulatedLag = uint32_t(settings.simulatedLag);
    game.simulatedLoss = settings.simulatedLoss;
}

} // namespace orvane
