#pragma once
// Where the screens send their remote calls: the client game's connection to
// its server, only while that connection is established. Main thread only.

namespace orvane
{

class GameConnection;

// The established connection of the client game, or null (no client game, no
// connection, or one still connecting or already ended).
GameConnection* connectedServer();

} // namespace orvane
