// Administrator calls: gaining the rights, kicking a player or moving one to
// another team, and changing the level. Every notice goes to every client.
#include "game/game_connection.h"

#include "core/log.h"
#include "game/game_net_interface.h"
#include "game/game_services.h"
#include "game/game_type.h"
#include "game/server_game.h"

#include <cstring>

namespace orvane
{

namespace
{
constexpr uint32_t admin_color = 4;
constexpr uint32_t admin_sound = 36;
constexpr uint32_t level_change_color = 5;
constexpr uint32_t level_change_sound = 1;
enum : uint32_t
{
    ActionKick = 0,
    ActionChangeTeam = 1,
};
} // namespace

void GameConnection::rpc_c2sAdminPassword(const string& password)
{
    // A wrong password gets no answer; the text is never logged. The operator
    // sees who tried and who holds the rights.
    const string& expected = gameServices().settings.adminPassword;
    if(!expected.c_str()[0] || strcmp(password.c_str(), expected.c_str()) != 0)
    {
        if(allowRefusalLog())
            ORVANE_LOG("orvane_game", "%s - client \"%s\" gave a wrong administrator password",
                       get_remote_address().to_string().c_str(), mClientName.c_str());
        return;
    }
    mIsAdmin = true;
    ORVANE_LOG("orvane_game", "%s - client \"%s\" is an administrator", get_remote_address().to_string().c_str(),
               mClientName.c_str());
    sendMessage(admin_color, admin_sound, "Administrator access granted.");
    if(canPostNetEvent())
        call(&GameConnection::rpc_s2cSetIsAdmin);
}

void GameConnection::rpc_s2cSetIsAdmin()
{
    mIsAdmin = true;
}

void GameConnection::sendToEveryClient(uint32_t color, uint32_t sound, const char* format,
                                       const array<indexed_string>& eArgs)
{
    for(GameConnection* client = getClientList(); client; client = client->getNextClient())
        client->sendMessageE(color, sound, format, eArgs);
}

void GameConnection::rpc_c2sAdminPlayerAction(const indexed_string& name, uint32_t action)
{
    if(!mIsAdmin)
        return;
    GameConnection* const target = findClient(name);
    if(!target)
        return;
    const char* notice = nullptr;
    if(action == ActionKick)
    {
        if(target->isAdmin())
        {
            sendMessage(admin_color, admin_sound, "Administrators cannot be kicked.");
            return;
        }
        ORVANE_LOG("orvane_game", "%s kicked %s from the game", mClientName.c_str(), name.c_str());
        kickClient(target);
        notice = "%e0 was kicked from the game by %e1.";
    }
    else if(action == ActionChangeTeam)
    {
        ServerGame* const server = getServerGame();
        if(GameType* const game_type = server ? server->getGameType() : nullptr)
            game_type->changeClientTeam(target, -1);
        ORVANE_LOG("orvane_game", "%s changed the team of %s", mClientName.c_str(), name.c_str());
        notice = "%e0 was team changed by %e1.";
    }
    else
        return;
    array<indexed_string> names;
    names.push_back(name);
    names.push_back(mClientName);
    sendToEveryClient(admin_color, admin_sound, notice, names);
}

// A kicked player leaves the game at once. A bot has no host to ban and no
// connection to end: it is removed as bot balancing removes one.
void GameConnection::kickClient(GameConnection* target)
{
    ServerGame* const server = getServerGame();
    if(target->isBotAI())
    {
        if(server)
            server->removeBot(target);
        return;
    }
    if(server)
        server->getNetInterface()->banHost(target->get_remote_address(), kick_ban_ms);
    target->disconnectFromServer(kick_reason);
}

void GameConnection::rpc_c2sRequestLevelChange(int32_t index)
{
    ServerGame* const server = getServerGame();
    if(!mIsAdmin || !server)
        return;
    // Only a level that loads is announced, by the name it loaded under (an
    // index outside the list loads the next or the first level).
    if(!server->cycleLevel(index))
        return;
    array<indexed_string> names;
    names.push_back(mClientName);
    names.push_back(server->getCurrentLevelName());
    ORVANE_LOG("orvane_game", "%s changed the level to %s", mClientName.c_str(), names[1].c_str());
    sendToEveryClient(level_change_color, level_change_sound, "%e0 changed the level to %e1.", names);
}

} // namespace orvane
