#pragma once
// The session entry points: start-up and the screens host a game, join one
// and end them.
//
// The hosted game is the process's one server game, held by the game's door
// (gameServices().serverGame) from hostGame until endGame, which deletes it.
// A played game is the client game's connection to a server, held through
// the client session's door; the client game itself lives for the whole run
// and is never ended here. Main thread only, with the engine context
// current.

#include "core/ref_object.h"
#include "notify_sockets/address.h"

#include <cstdint>

namespace orvane
{

class GameConnection;

// The name a player who gave none plays under.
constexpr const char* default_player_name = "Playa";

// Creates the server game on bind_address with the settings' player limit
// and host name, makes it the process's server game and gives it the
// settings' level list, which loads the first level. When the address cannot
// be bound, logs it, leaves no server game and returns false (the caller
// tells the player: hostFailureText). A game still
// hosted, played or being joined is ended first (endGame): the program holds
// one game at a time. A game that is not dedicated is for its host to play
// in: the host joins it through the server's first bound interface address
// (127.0.0.1 on a machine without another interface), which needs the
// client game.
bool hostGame(bool dedicated, const address& bind_address);

// What the player reads when hostGame failed on bind_address, in text
// (capacity bytes, always terminated).
void hostFailureText(char* text, uint32_t capacity, const address& bind_address);

// Joins a game, which needs the client game and its session. Through the
// master, when the client game has a link to one, the master is asked to
// arrange a connection to the server it knows by serverId; otherwise a new
// connection to the server at address is started. A connection to a server
// held before (a game played or an attempt to join one) ends first, while a
// hosted game stays for its other players. Then the in-game screen shows, or
// the main menu, saying why, when the connection could not even be started.
void joinGame(const address& server, uint32_t serverId, bool throughMaster);

// A new connection to a server for the player: named after the player
// (default_player_name without a name), with the simulated loss and lag of
// the settings, and made the client game's connection to its server. The
// step that joining and an arranged connection share; the caller starts
// connecting it.
ref_ptr<GameConnection> makeConnectionToServer();

// Ends the games of this program: a pending arranged connection is
// cancelled, the client game's connection to its server ends with an empty
// reason and is forgotten, and the server game, if there is one, is deleted
// (its remote players are told the game is over) and the door cleared.
void endGame();

} // namespace orvane
