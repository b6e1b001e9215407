// The connect request: what a joining client sends (the server password, its
// name and ship colour) and the server's checks before it accepts.
//
//   after the call layer's count:
//     password   text of at most 255 characters (8-bit length, then bytes)
//     name       text of at most 255 characters
//     colour     ranged 0..4 (3 bits)
//
// A refusal travels back as its text and a terminating zero.
#include "game/game_connection.h"

#include "core/log.h"
#include "game/client_screens.h"
#include "game/game_net_interface.h"
#include "game/game_services.h"
#include "game/server_game.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace orvane
{

namespace
{

// The name as the server keeps it: its first 30 characters, without spaces
// at either end, every byte outside 32..126 made "X" (DEL among them: the
// stroke font would draw it as a glyph).
void cleanName(const char* requested, char (&cleaned)[GameConnection::max_client_name + 1])
{
    char cut[GameConnection::max_client_name + 1];
    snprintf(cut, sizeof cut, "%s", requested);
    const char* start = cut;
    while(*start == ' ')
        start++;
    size_t length = strlen(start);
    while(length > 0 && start[length - 1] == ' ')
        length--;
    for(size_t i = 0; i < length; i++)
    {
        const unsigned char c = static_cast<unsigned char>(start[i]);
        cleaned[i] = c < 32 || c >= 127 ? 'X' : char(c);
    }
    cleaned[length] = 0;
}

} // namespace

void GameConnection::write_connect_request(bit_stream& stream)
{
    ControlObjectConnection::write_connect_request(stream);
    ClientScreens* const screens = gameServices().screens;
    stream.write_c_str(screens ? screens->getServerPassword(get_remote_address()) : "", max_request_text);
    stream.write_c_str(mClientName.c_str(), max_request_text);
    stream.write_ranged_uint32(mClientShipColor < 5 ? mClientShipColor : 0, 0, 4);
}

bool GameConnection::refuse(bit_stream& response, const char* reason)
{
    response.write_bytes(reason, uint32_t(strlen(reason)) + 1);
    return false;
}

// Every refusal is logged once, through the manager's budget when the
// manager is the game's.
void GameConnection::logRefusedRequest(const address& remote, const char* reason)
{
    if(GameNetInterface* const manager = dynamic_cast<GameNetInterface*>(get_interface()))
        manager->log_refused_request(remote, reason);
    else
        ORVANE_LOG("orvane_net", "%s - connect request refused: %s", remote.to_string().c_str(), reason);
}

bool GameConnection::read_connect_request(const address& remote, bit_stream& request, bit_stream& response)
{
    // The call layer refuses, without a text, a peer whose remote calls are
    // not these: another version of the game.
    if(!ControlObjectConnection::read_connect_request(remote, request, response))
    {
        logRefusedRequest(remote, "its call count is not this server's (another version of the game?)");
        return false;
    }
    ServerGame* const server = getServerGame();
    if(!server)
    {
        logRefusedRequest(remote, "no game is hosted here");
        return false;
    }
    // A full server refuses before it looks at the password.
    if(server->isFull())
    {
        logRefusedRequest(remote, "the server is full");
        return refuse(response, full_refusal);
    }
    return readPasswordAndName(remote, request, response);
}

bool GameConnection::readPasswordAndName(const address& remote, bit_stream& request, bit_stream& response)
{
    char password[max_request_text + 1];
    char name[max_request_text + 1];
    request.read_c_str(password, max_request_text);
    request.read_c_str(name, max_request_text);
    // Stored as sent; the ship colour lookup treats 5 to 7 as colour 0.
    mClientShipColor = request.read_ranged_uint32(0, 4);
    if(request.was_error_detected())
    {
        logRefusedRequest(remote, "it ran short");
        return false;
    }
    const string& expected = gameServices().settings.serverPassword;
    const bool wrong_password = expected.c_str()[0] && strcasecmp(password, expected.c_str()) != 0;
    memset(password, 0, sizeof password);
    if(wrong_password)
    {
        logRefusedRequest(remote, "wrong password");
        return refuse(response, password_refusal);
    }
    storeUniqueName(name);
    return true;
}

// The cleaned name, or with ".0", ".1", ... the first that no client bears.
void GameConnection::storeUniqueName(const char* requested)
{
    char cleaned[max_client_name + 1];
    cleanName(requested, cleaned);
    char candidate[max_client_name + 16];
    snprintf(candidate, sizeof candidate, "%s", cleaned);
    for(uint32_t counter = 0;; counter++)
    {
        setClientName(candidate);
        if(!findClient(mClientName))
            return;
        snprintf(candidate, sizeof candidate, "%s.%u", cleaned, counter);
    }
}

} // namespace orvane
