#pragma once
// The client game's connection to its server as the screens look at it:
// where they send their remote calls (only while established), and whether
// a game is on at all (any connection, even one still connecting). Main
// thread only.

#include <cstdint>

namespace orvane
{

class GameConnection;

// The established connection of the client game, or null (no client game, no
// connection, or one still connecting or already ended).
GameConnection* connectedServer();

// The session's connection to its server, established or not; null without
// a session or a connection.
GameConnection* connectionToServer();

// The client game's clock (ms), which the screens animate by; 0 without a
// client game.
uint32_t clientGameTime();

} // namespace orvane
