#pragma once
// The command line's options, read into the settings at start-up.
//
// Reading: each argument is taken together with the one behind it, its
// value, whether the option uses a value or not (only -window takes none and
// steps back by one); option names ignore case. A value is taken whatever it
// looks like, so an option whose value is missing swallows the next option;
// an option that expects an address or a number then fails on it.
//
//   -server [address]      host a game and play in it
//   -connect [address]     join the game at the address
//   -dedicated [address]   host a game without a window or a local player
//   -master address        the master server
//   -loss fraction         share of packets dropped, 0 to 1
//   -lag milliseconds      extra delay on the connection, 0 to 10000
//   -name name             the player's name
//   -password text         the server's password
//   -adminpassword text    the administrators' password
//   -levels "a.txt b.txt"  the level files, separated by blanks
//   -hostname text         the server's name
//   -maxplayers count      human players admitted, 1 to 128
//   -window                start in a window
//   -edit file             open the level editor on the file
//   -bots count            bots on, count bots per team (0 to 16; 0: bots
//                          only even up the teams)
//   -botskill level        0 beginner, 1 intermediate, 2 advanced, 3 random
//   -botfill 0|1           raise the bots per team to the largest human team
//   -botchat 0|1           bots taunt after kills and deaths
//   -botlog 0|1            the bots' trace lines (channel "orvane_ai")
//
// The optional addresses default to the settings' (a host binds any
// interface on port 28000). An address is "[IP:]host[:port]", the host being
// any, localhost, broadcast, a dotted quad or a name the resolver knows; text
// that cannot be a host name is refused before any lookup.
//
// A bad address or number, an out-of-range number, a missing required value
// or a blank level list is an error: it is logged on "orvane_game" naming
// the option, and reading stops. An unknown option is ignored, with a log
// line, together with the argument behind it. An empty password counts as
// none (a warning says so): an empty administrator password must not let
// everyone in. The text of a password never reaches the log.

#include "core/array.h"
#include "core/string.h"
#include "notify_sockets/address.h"

namespace orvane
{

struct OrvaneSettings;

// What the options ask of start-up beyond the settings; lives only while
// start-up runs.
struct StartupFlags
{
    bool hosting = false;
    bool listenServer = false;
    bool joining = false;
    bool client = true;
    bool nameGiven = false;
    bool edit = false;
    // -window: the start-in-fullscreen choice is cleared.
    bool windowed = false;
    string playerName;
    string editName;
};

constexpr int32_t max_simulated_lag = 10000;
// A server's client records travel in arrays of at most 128.
constexpr int32_t max_max_players = 128;

// Reads arguments (the command line without the program path and the journal
// options) into settings and flags. False at the first error.
bool readCommandLine(const array<string>& arguments, OrvaneSettings& settings, StartupFlags& flags);

// Parses an address of the command line strictly: the text's form is checked
// (a port, when given, is 0 to 65535 in digits only) before the host is
// looked up. False, with a log line naming option, for a bad one; out is then
// unchanged.
bool readAddressOption(const char* option, const char* text, address& out);
// The -master value: "none" (any case) means no master server, host 0 and
// port 0; anything else is read as readAddressOption reads it.
bool readMasterServerOption(const char* text, address& out);

// Whether the argument is an option whose value is a password.
bool isPasswordOption(const char* argument);

} // namespace orvane
