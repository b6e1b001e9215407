// The game connection's messages: the server tells one player a line of text
// with a colour and a sound, or who destroyed whom; the client shows it.
#include "game/game_connection.h"

#include "core/log.h"
#include "game/client_screens.h"
#include "game/game.h"
#include "game/game_services.h"
#include "game/game_sound.h"
#include "game/game_type.h"
#include "game/intern.h"

#include <cstdio>
#include <cstring>

namespace orvane
{

namespace
{

// Kill lines use this fixed colour instead of a row of the colour table.
const Color kill_color(1, 1, 0.8f);

// Appends up to the room left; returns false once the output is full.
bool append(char* output, uint32_t capacity, uint32_t& length, const char* text)
{
    for(; *text; text++)
    {
        // One byte stays free for the terminator. With capacity 4 and length 2, one character is
        // copied, then 3 + 1 >= 4 stops the copy.
        if(length + 1 >= capacity)
            return false;
        output[length++] = *text;
    }
    // Returns true only when the whole text fit.
    return true;
}

// The text of placeholder kind (e, s or i) N, or null when it names nothing.
const char* placeholderText(char kind, uint32_t n, const array<indexed_string>* eArgs, const array<string>* sArgs,
                            const array<int32_t>* iArgs, char (&number)[16])
{
    switch(kind)
    {
    case 'e':
        // A missing list or an index past its end gives an empty string, so the placeholder
        // vanishes from the output.
        return eArgs && n < eArgs->size() ? (*eArgs)[n].c_str() : "";
    case 's':
        return sArgs && n < sArgs->size() ? (*sArgs)[n].c_str() : "";
    case 'i':
        if(!iArgs || n >= iArgs->size())
            return "";
        // The digits are written into the caller's buffer, which is used before the next call
        // overwrites it.
        snprintf(number, sizeof number, "%d", int((*iArgs)[n]));
        return number;
    default:
        // Null for an unknown kind tells the caller to copy the '%' as plain text.
        return nullptr;
    }
}

} // namespace

void GameConnection::formatOutputString(char* output, uint32_t capacity, const char* format,
                                        const array<indexed_string>* eArgs, const array<string>* sArgs,
                                        const array<int32_t>* iArgs)
{
    // With no room even for the terminator, nothing is written.
    if(capacity == 0)
        return;
    uint32_t length = 0;
    char number[16];
    for(const char* walk = format; *walk; walk++)
    {
        const char* text = nullptr;
        // Only one digit is read, so each kind reaches indexes 0 to 9. Checking walk[1] first
        // keeps walk[2] from being read past the terminator.
        if(walk[0] == '%' && walk[1] && walk[2] >= '0' && walk[2] <= '9')
            text = placeholderText(walk[1], uint32_t(walk[2] - '0'), eArgs, sArgs, iArgs, number);
        const char single[2] = {*walk, 0};
        // Skips the kind and the digit; the loop's own step passes the '%'. Example: "%e0 left"
        // with the e-list {"Ann"} gives "Ann left", while "%x0" stays "%x0".
        if(text)
            walk += 2;
        else
            text = single;
        // Once the buffer is full, the rest of the format is dropped, so a long message is cut.
        if(!append(output, capacity, length, text))
            break;
    }
    // Here length is at most capacity - 1, so the terminator always fits.
    output[length] = 0;
}

void GameConnection::showMessage(uint32_t color, uint32_t sound, const char* text)
{
    // Colour and sound come over the network. Values past either table are dropped rather than
    // shown.
    if(color >= MessageColorCount || sound >= SFXRowCount)
    {
        if(allowRefusalLog())
                ORVANE_LOG("orvane_net", "%s: message with colour %u and sound %u has no row; dropped",
                       get_remote_address().to_string().c_str(), color, sound);
        return;
    }
    if(ClientScreens* const screens = gameServices().screens)
        screens->displayMessage(color, sound, text);
}

void GameConnection::rpc_s2cDisplayMessageESI(MessageColorValue color, MessageSoundValue sound,
                                              const indexed_string& format, const array<indexed_string>& eArgs,
                                              const array<string>& sArgs, const array<int32_t>& iArgs)
{
    char text[message_capacity];
    // Each of the three lists fills only its own placeholder kind.
    formatOutputString(text, sizeof text, format.c_str(), &eArgs, &sArgs, &iArgs);
    showMessage(uint32_t(int(color)), uint32_t(int(sound)), text);
}

// The server's notice that the player's team has no spawn point goes to the
// game type's overlay, not the message area.
void GameConnection::rpc_s2cDisplayMessageE(MessageColorValue color, MessageSoundValue sound,
                                            const indexed_string& format, const array<indexed_string>& eArgs)
{
    char text[message_capacity];
    formatOutputString(text, sizeof text, format.c_str(), &eArgs, nullptr, nullptr);
    // The check compares the format, not the formatted text, so the arguments cannot change the
    // match.
    if(!strcmp(format.c_str(), GameType::no_spawn_point_notice))
    {
        Game* const game = gameServices().clientGame;
        if(GameType* const game_type = game ? game->getGameType() : nullptr)
            game_type->showNoSpawnPointNotice(text);
        return;
    }
    showMessage(uint32_t(int(color)), uint32_t(int(sound)), text);
}

void GameConnection::rpc_s2cDisplayMessage(MessageColorValue color, MessageSoundValue sound,
                                           const indexed_string& message)
{
    char text[message_capacity];
    // Copying through "%s" shows any '%' in the message as it is, and never reads it as a format.
    snprintf(text, sizeof text, "%s", message.c_str());
    showMessage(uint32_t(int(color)), uint32_t(int(sound)), text);
}

void GameConnection::rpc_s2cKillMessage(const indexed_string& victim, const indexed_string& killer)
{
    char text[message_capacity];
    // The killer is named first, then the victim.
    snprintf(text, sizeof text, "%s krizzed %s", killer.c_str(), victim.c_str());
    if(ClientScreens* const screens = gameServices().screens)
        screens->displayColoredMessage(kill_color, text);
}

void GameConnection::sendMessage(uint32_t color, uint32_t sound, const char* message)
{
    // When the connection cannot post events, nothing is queued and the message is lost.
    if(canPostNetEvent())
        call(&GameConnection::rpc_s2cDisplayMessage, MessageColorValue(int(color)), MessageSoundValue(int(sound)),
             intern(message));
}

void GameConnection::sendMessageE(uint32_t color, uint32_t sound, const char* format,
                                  const array<indexed_string>& eArgs)
{
    // The format goes out unformatted with its arguments, and each client fills in the
    // placeholders itself.
    if(canPostNetEvent())
        call(&GameConnection::rpc_s2cDisplayMessageE, MessageColorValue(int(color)), MessageSoundValue(int(sound)),
             intern(format), eArgs);
}

} // namespace orvane
