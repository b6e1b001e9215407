#pragma once
// The run's settings. There is no settings file: every setting starts from
// the defaults below and only the command line changes them, during
// start-up (see command_line.h); the game reads the ones it needs through
// its door (publishGameSettings).
//
// Lifetime: part of the application's journal object, for the whole run.
// Main thread only.

#include "core/string.h"
#include "notify_sockets/address.h"

#include <cstdint>

namespace orvane
{

struct GameSettings;

// The 17 levels a server rotates through unless -levels names others.
constexpr const char* default_level_list =
    "hunters1.txt retrieve1.txt retrieve2.txt retrieve3.txt football1.txt football2.txt football3.txt "
    "football4.txt football5.txt rabbit1.txt soccer1.txt ctf1.txt ctf2.txt ctf3.txt ctf4.txt hunters2.txt "
    "zm1.txt ";

// No master server is asked unless -master names one ("none" names none).
constexpr const char* default_master_server = "none";
constexpr uint16_t default_game_port = 28000;

struct OrvaneSettings
{
    // The server's name, shown in server lists.
    string hostName = "Orvane Core Game";
    // Human players a hosted server admits.
    int32_t maxPlayers = 128;
    // Extra delay (ms) and share of packets dropped (0..1) on the
    // connection to a joined server, to try bad networks.
    int32_t simulatedLag = 0;
    float simulatedLoss = 0.0f;
    // A server without a window or a local player.
    bool dedicated = false;
    string masterServerAddressText = default_master_server;
    // Empty text: no password. With no administrator password nobody can
    // gain administrator rights.
    string serverPassword;
    string adminPassword;
    // Parsed from masterServerAddressText during start-up.
    address masterServerAddress;
    address connectAddress;
    // Where a hosted game listens; any interface, port 28000 by default.
    address bindAddress = address(named_address::any, default_game_port);
    // Level file names, separated by blanks.
    string levelList = default_level_list;
    // Bots join hosted games only while this is on.
    bool botsEnabled = false;
    // 0 beginner, 1 intermediate, 2 advanced, 3 random.
    int32_t botDifficulty = 1;
    int32_t defaultBotsPerTeam = 3;
    bool botsFillToLargestTeam = true;
    // Bots taunt after kills and deaths.
    bool botChat = false;
    // The bots' trace lines; start-up also switches their channel
    // "orvane_ai" on.
    bool aiDebugLog = false;
    // Game time per real time.
    float timeScale = 1.0f;
};

// Copies what the game reads into its settings. The texts are not copied:
// they stay valid while settings lives and its texts do not change.
void publishGameSettings(const OrvaneSettings& settings, GameSettings& game);

} // namespace orvane
