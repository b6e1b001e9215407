#pragma once
// The session entry points: start-up hosts a game and shut-down ends it.
//
// The hosted game is the process's one server game, held by the game's door
// (gameServices().serverGame) from hostGame until endGame, which deletes it.
// Main thread only, with the engine context current.

#include "notify_sockets/address.h"

namespace orvane
{

// Creates the server game on bind_address with the settings' player limit
// and host name, makes it the process's server game and gives it the
// settings' level list, which loads the first level. When the address cannot
// be bound, logs it, leaves no server game and returns false. Hosting while
// a game is hosted is a programming error. A game that is not dedicated is
// for its host to play in: the host joins it once the client side exists.
bool hostGame(bool dedicated, const address& bind_address);

// Deletes the server game, if there is one (its remote players are told the
// game is over), and clears the door.
void endGame();

} // namespace orvane
