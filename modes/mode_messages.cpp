/*
 * Builds the server's announcement calls for the modes. Each call is prepared once as a functor
 * and posted to every connection on the game type's scoreboard. announce and announceIn send a
 * formatted message whose %e arguments are filled from interned names. announceText sends plain
 * text. teamName supplies the team names those messages use.
 */
#include "modes/mode_messages.h"

#include "core/array.h"
#include "game/game_connection.h"
#include "game/game_type.h"
#include "game/intern.h"
#include "game/scoreboard.h"

namespace orvane
{

void announce(GameType* gameType, ModeSound sound, const char* format, std::initializer_list<indexed_string> names)
{
    // The mode colour is fixed here, and the sound is widened from its ModeSound row to a plain
    // sound number.
    announceIn(gameType, mode_message_color, sound, format, names);
}

void announceIn(GameType* gameType, uint32_t color, uint32_t sound, const char* format,
                std::initializer_list<indexed_string> names)
{
    // The brace list is copied into an array because the display call carries its arguments as an
    // array.
    array<indexed_string> arguments;
    for(const indexed_string& name : names)
        arguments.push_back(name);
    // The functor is prepared once and the same ref_ptr is posted to every client, so the format
    // string is interned only once per announcement.
    ref_ptr<functor> call = GameConnection::call_prepare(
        &GameConnection::rpc_s2cDisplayMessageE, GameConnection::MessageColorValue(int(color)),
        GameConnection::MessageSoundValue(int(sound)), intern(format), arguments);
    gameType->getScoreboard().postRPCToAll(call);
}

void announceText(GameType* gameType, uint32_t color, uint32_t sound, const char* text)
{
    ref_ptr<functor> call = GameConnection::call_prepare(
        &GameConnection::rpc_s2cDisplayMessage, GameConnection::MessageColorValue(int(color)),
        GameConnection::MessageSoundValue(int(sound)), intern(text));
    gameType->getScoreboard().postRPCToAll(call);
}

// An empty indexed_string stands in for a missing team, and the message still goes out with that
// argument empty.
indexed_string teamName(GameType* gameType, int32_t team)
{
    Team* const found = gameType->getScoreboard().findTeam(team);
    return found ? found->name : indexed_string();
}

} // namespace orvane
