/*
 * Tests for reading the command line: readCommandLine fills an OrvaneSettings and a StartupFlags
 * from an argument list, readMasterServerOption turns a master server text into an address, and
 * publishGameSettings copies what was read into the GameSettings the game uses. Every test goes
 * through read, which starts from default-constructed settings and flags, so each result is the
 * defaults plus the options given. Accepted runs are checked field by field. Refused runs are
 * checked by the error line captured with LogLines, because a refusal only reports ok as false.
 */
#include "platform/command_line.h"

#include "game/game_services.h"
#include "platform/settings.h"
#include "tests/platform/platform_test_support.h"

#include <functional>

using namespace orvane;
using platform_test::arguments;
using platform_test::LogLines;

namespace
{

// The outcome of one readCommandLine call: the settings and flags as it left them and whether it
// accepted the arguments.
struct Read
{
    OrvaneSettings settings;
    StartupFlags flags;
    bool ok = false;
};

// Wraps the list with platform_test::arguments and hands readCommandLine fresh settings and flags.
// The Read is returned whether or not the arguments were accepted, so error tests can still
// inspect it.
Read read(const std::vector<std::string>& list)
{
    Read result;
    result.ok = readCommandLine(arguments(list), result.settings, result.flags);
    return result;
}

// Parses an address literal for comparisons. A literal that fails to parse is reported with its
// text through EXPECT_TRUE but does not stop the test, and the address is still returned.
address parsed(const char* text)
{
    address out;
    EXPECT_TRUE(out.set(text, false, 0)) << text;
    return out;
}

} // namespace

// With an empty argument list every default is checked: a client run of up to 128 players with no
// lag or loss, bound to any address on port 28000, with no connect address.
TEST(Settings, ARunWithoutOptionsHasTheDefaults)
{
    const Read run = read({});
    ASSERT_TRUE(run.ok);
    const OrvaneSettings& s = run.settings;
    EXPECT_STREQ(s.hostName.c_str(), "Orvane Core Game");
    EXPECT_EQ(s.maxPlayers, 128);
    EXPECT_EQ(s.simulatedLag, 0);
    EXPECT_EQ(s.simulatedLoss, 0.0f);
    EXPECT_FALSE(s.dedicated);
    EXPECT_TRUE(s.bindAddress == address(named_address::any, 28000));
    EXPECT_TRUE(s.connectAddress == address(named_address::none, 0));
    // The default level list is one space-separated string that ends with a space, and it is
    // compared character for character.
    EXPECT_STREQ(s.levelList.c_str(),
                 "hunters1.txt retrieve1.txt retrieve2.txt retrieve3.txt football1.txt football2.txt "
                 "football3.txt football4.txt football5.txt rabbit1.txt soccer1.txt ctf1.txt ctf2.txt ctf3.txt "
                 "ctf4.txt hunters2.txt zm1.txt ");
    EXPECT_EQ(s.serverPassword.length(), 0u);
    EXPECT_EQ(s.adminPassword.length(), 0u);
    EXPECT_EQ(s.botDifficulty, 1);
    EXPECT_EQ(s.defaultBotsPerTeam, 3);
    EXPECT_TRUE(s.botsFillToLargestTeam);
    EXPECT_FALSE(s.botsEnabled || s.botChat || s.aiDebugLog);
    EXPECT_EQ(s.timeScale, 1.0f);
    // Without options, client is the only start-up flag that is set.
    EXPECT_TRUE(run.flags.client);
    EXPECT_FALSE(run.flags.hosting || run.flags.joining || run.flags.nameGiven || run.flags.edit);
}

// The default master text is the word "none", not an empty string, and "none" in any case parses
// to the none address.
TEST(CommandLine, NoMasterServerIsAskedUnlessOneIsNamed)
{
    const Read run = read({});
    ASSERT_TRUE(run.ok);
    EXPECT_STREQ(run.settings.masterServerAddressText.c_str(), "none");
    for(const char* text : {"none", "NONE"})
    {
        // Starting from a real address shows that "none" replaces a value already set instead of
        // leaving it in place.
        address master = parsed("127.0.0.1:29001");
        EXPECT_TRUE(readMasterServerOption(text, master)) << text;
        EXPECT_TRUE(master == address(named_address::none, 0)) << text;
    }
    address master;
    EXPECT_TRUE(readMasterServerOption("IP:127.0.0.1:29002", master));
    EXPECT_TRUE(master == parsed("127.0.0.1:29002"));
    // A host followed by a colon with no port is refused.
    EXPECT_FALSE(readMasterServerOption("nowhere:", master));
}

// Every argument takes the one behind it as its value; only -window takes
// none. Names ignore case.
TEST(CommandLine, OptionsAreReadInPairs)
{
    // A row pairs an argument list with a check that runs on the Read it produces.
    struct Row
    {
        std::vector<std::string> args;
        std::function<void(const Read&)> check;
    };
    const Row rows[] = {
        {{"-connect"},
         [](const Read& r) {
             // -connect as the last argument, with nothing behind it, is still accepted: joining
             // is set and the connect address stays none.
             EXPECT_TRUE(r.flags.joining);
             EXPECT_TRUE(r.settings.connectAddress == address(named_address::none, 0));
         }},
        {{"-password", "-name", "Bob"},
         [](const Read& r) {
             // -password takes "-name" as its value, so the player name is never set.
             EXPECT_STREQ(r.settings.serverPassword.c_str(), "-name");
             EXPECT_FALSE(r.flags.nameGiven);
         }},
        {{"-window", "-name", "Bob"},
         [](const Read& r) {
             // -window takes no value, so "-name" right behind it is still read as an option with
             // Bob as its value.
             EXPECT_TRUE(r.flags.windowed);
             EXPECT_TRUE(r.flags.nameGiven);
             EXPECT_STREQ(r.flags.playerName.c_str(), "Bob");
         }},
        {{"-WINDOW", "-NaMe", "Bob"}, [](const Read& r) { EXPECT_STREQ(r.flags.playerName.c_str(), "Bob"); }},
        {{"-edit", "t1.txt", "-server"},
         [](const Read& r) {
             // -server as the last argument is accepted without an address and makes a listen
             // server that also edits t1.txt.
             EXPECT_TRUE(r.flags.edit && r.flags.hosting && r.flags.listenServer);
             EXPECT_STREQ(r.flags.editName.c_str(), "t1.txt");
         }},
        {{"-server", "IP:127.0.0.1:28002", "-connect", "10.0.0.1:28000"},
         [](const Read& r) {
             // Hosting and joining can both be set in one run, each with its own address.
             EXPECT_TRUE(r.flags.hosting && r.flags.joining);
             EXPECT_TRUE(r.settings.bindAddress == parsed("127.0.0.1:28002"));
             EXPECT_TRUE(r.settings.connectAddress == parsed("10.0.0.1:28000"));
         }},
        {{"-dedicated", "IP:any:28001"},
         [](const Read& r) {
             // -dedicated clears the client flag. The value "IP:any:28001" gives the any address
             // with port 28001.
             EXPECT_FALSE(r.flags.client);
             EXPECT_TRUE(r.flags.hosting && r.settings.dedicated);
             EXPECT_TRUE(r.settings.bindAddress == address(named_address::any, 28001));
         }},
        {{"-maxplayers", "16", "-lag", "250", "-loss", "0.25", "-hostname", "LAN 50%", "-levels", "a.txt b.txt",
          "-master", "IP:127.0.0.1:29002", "-adminpassword", "adm"},
         [](const Read& r) {
             // Text values are kept verbatim, including spaces and the % sign. The -master text is
             // stored as typed in masterServerAddressText.
             EXPECT_EQ(r.settings.maxPlayers, 16);
             EXPECT_EQ(r.settings.simulatedLag, 250);
             EXPECT_EQ(r.settings.simulatedLoss, 0.25f);
             EXPECT_STREQ(r.settings.hostName.c_str(), "LAN 50%");
             EXPECT_STREQ(r.settings.levelList.c_str(), "a.txt b.txt");
             EXPECT_STREQ(r.settings.masterServerAddressText.c_str(), "IP:127.0.0.1:29002");
             EXPECT_STREQ(r.settings.adminPassword.c_str(), "adm");
         }},
        {{"-bogus", "-maxplayers", "-hostname", "X"},
         [](const Read& r) {
             // -bogus is unknown, so it and "-maxplayers" behind it are both skipped. maxplayers
             // keeps its default of 128, and -hostname X is read normally.
             EXPECT_EQ(r.settings.maxPlayers, 128);
             EXPECT_STREQ(r.settings.hostName.c_str(), "X");
         }},
    };
    for(const Row& row : rows)
    {
        // Labels any failure with the row's arguments.
        SCOPED_TRACE(testing::PrintToString(row.args));
        const Read run = read(row.args);
        // ASSERT ends the whole test at the first row that is refused.
        ASSERT_TRUE(run.ok);
        row.check(run);
    }
}

// A bad address or number, a value out of range, a missing value or an
// empty level list stops start-up with a line naming the option.
TEST(CommandLine, BadValuesAreErrorsNamingTheOption)
{
    // A row pairs an argument list with text that must appear in the log.
    struct Row
    {
        std::vector<std::string> args;
        const char* error;
    };
    // The rows cover these ranges: maxplayers 1 to 128 and lag 0 to 10000, both whole numbers;
    // loss 0 to 1. A leading space, trailing letters, overflow, nan or an empty value is refused.
    // The first row shows that a value which looks like an option is still taken as the value.
    const Row rows[] = {
        {{"-dedicated", "-levels", "x.txt"}, "Error: -dedicated: \"-levels\" is not an address"},
        {{"-server", "IP:any:99999"}, "Error: -server: \"IP:any:99999\""},
        {{"-connect", "IP::28000"}, "Error: -connect"},
        {{"-connect", "localhost:28a"}, "Error: -connect"},
        {{"-dedicated", "any 1"}, "Error: -dedicated"},
        {{"-maxplayers", "abc"}, "Error: -maxplayers: \"abc\" is not a whole number from 1 to 128"},
        {{"-maxplayers", "0"}, "Error: -maxplayers"},
        {{"-maxplayers", "129"}, "Error: -maxplayers"},
        {{"-maxplayers", "12x"}, "Error: -maxplayers"},
        {{"-maxplayers", " 12"}, "Error: -maxplayers"},
        {{"-maxplayers", "99999999999999999999"}, "Error: -maxplayers"},
        {{"-lag", "-1"}, "Error: -lag: \"-1\" is not a whole number from 0 to 10000"},
        {{"-lag", "10001"}, "Error: -lag"},
        {{"-loss", "5"}, "Error: -loss: \"5\" is not a number from 0 to 1"},
        {{"-loss", "nan"}, "Error: -loss"},
        {{"-loss", "-0.1"}, "Error: -loss"},
        {{"-loss", ""}, "Error: -loss"},
        {{"-levels", " \t "}, "Error: -levels names no level file"},
        {{"-hostname"}, "Error: -hostname needs a value"},
        {{"-name", "Bob", "-edit"}, "Error: -edit needs a value"},
    };
    for(const Row& row : rows)
    {
        SCOPED_TRACE(testing::PrintToString(row.args));
        LogLines log;
        // Each row must be refused, and its error must be among the lines this row's LogLines
        // captured.
        EXPECT_FALSE(read(row.args).ok);
        EXPECT_TRUE(log.has(row.error)) << log.all();
    }
}

// The bot options: one whole number each; -bots switches the bots on.
TEST(CommandLine, BotOptions)
{
    // A row expects either an error or the six bot settings after a successful read.
    struct Row
    {
        std::vector<std::string> args;
        const char* error; // null: read
        bool enabled;
        int32_t perTeam;
        int32_t skill;
        bool fill;
        bool chat;
        bool log;
    };
    // -bots takes 0 to 16 and turns bots on even at 0. skill takes 0 to 3, and fill, chat and log
    // take 0 or 1. -botskill and -botfill alone leave bots off. Names ignore case.
    const Row rows[] = {
        {{}, nullptr, false, 3, 1, true, false, false},
        {{"-bots", "0"}, nullptr, true, 0, 1, true, false, false},
        {{"-BOTS", "16", "-botskill", "3", "-botfill", "0", "-botchat", "1", "-botlog", "1"},
         nullptr, true, 16, 3, false, true, true},
        {{"-botskill", "0", "-botfill", "1"}, nullptr, false, 3, 0, true, false, false},
        {{"-bots", "17"}, "Error: -bots: \"17\" is not a whole number from 0 to 16", false, 0, 0, false, false, false},
        {{"-bots", "-1"}, "Error: -bots", false, 0, 0, false, false, false},
        {{"-bots", "two"}, "Error: -bots: \"two\"", false, 0, 0, false, false, false},
        {{"-bots", "2.5"}, "Error: -bots", false, 0, 0, false, false, false},
        {{"-botskill", "4"}, "Error: -botskill: \"4\" is not a whole number from 0 to 3", false, 0, 0, false, false, false},
        {{"-botfill", "yes"}, "Error: -botfill: \"yes\" is not a whole number from 0 to 1", false, 0, 0, false, false, false},
        {{"-botchat", "2"}, "Error: -botchat", false, 0, 0, false, false, false},
        {{"-botlog", ""}, "Error: -botlog", false, 0, 0, false, false, false},
        {{"-bots", "-dedicated"}, "Error: -bots: \"-dedicated\"", false, 0, 0, false, false, false},
        {{"-levels", "a.txt", "-botskill"}, "Error: -botskill needs a value", false, 0, 0, false, false, false},
    };
    for(const Row& row : rows)
    {
        SCOPED_TRACE(testing::PrintToString(row.args));
        LogLines log;
        const Read run = read(row.args);
        // Error rows stop here, so their zero fields are never compared.
        if(row.error)
        {
            EXPECT_FALSE(run.ok);
            EXPECT_TRUE(log.has(row.error)) << log.all();
            continue;
        }
        ASSERT_TRUE(run.ok) << log.all();
        EXPECT_EQ(run.settings.botsEnabled, row.enabled);
        EXPECT_EQ(run.settings.defaultBotsPerTeam, row.perTeam);
        EXPECT_EQ(run.settings.botDifficulty, row.skill);
        EXPECT_EQ(run.settings.botsFillToLargestTeam, row.fill);
        EXPECT_EQ(run.settings.botChat, row.chat);
        EXPECT_EQ(run.settings.aiDebugLog, row.log);

        // The same values must arrive in GameSettings. The per-team count is unsigned there, hence
        // the uint32_t cast.
        GameSettings game;
        publishGameSettings(run.settings, game);
        EXPECT_EQ(game.botsEnabled, row.enabled);
        EXPECT_EQ(game.defaultBotsPerTeam, uint32_t(row.perTeam));
        EXPECT_EQ(game.botDifficulty, row.skill);
        EXPECT_EQ(game.botsFillToLargestTeam, row.fill);
        EXPECT_EQ(game.botChat, row.chat);
        EXPECT_EQ(game.aiDebugLog, row.log);
    }
}

// An empty -adminpassword leaves no password and logs a warning. The -password value reaches
// GameSettings but must not appear in any log line.
TEST(CommandLine, AnEmptyPasswordIsNoPasswordAndTheTextOfAPasswordIsNeverLogged)
{
    LogLines log;
    const Read run = read({"-adminpassword", "", "-password", "s3cret", "-levels", "x.txt"});
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.settings.adminPassword.length(), 0u);
    EXPECT_TRUE(log.has("Warning: -adminpassword is empty: no password is set"));

    GameSettings game;
    publishGameSettings(run.settings, game);
    EXPECT_EQ(game.adminPassword.length(), 0u);
    EXPECT_STREQ(game.serverPassword.c_str(), "s3cret");
    EXPECT_FALSE(log.has("s3cret"));
}

// "-dedicated" is swallowed as the value of the unknown -fullscreen, so the run stays a client.
TEST(CommandLine, UnknownOptionsAreIgnoredWithTheArgumentBehindThem)
{
    LogLines log;
    const Read run = read({"-fullscreen", "-dedicated"});
    ASSERT_TRUE(run.ok);
    EXPECT_TRUE(run.flags.client);
    EXPECT_TRUE(log.has("Ignoring unknown option -fullscreen and the argument behind it"));

    // A password typed where the name swallowed the option: read as an
    // unknown option, but shown as a password.
    EXPECT_TRUE(read({"-name", "-password", "hunter2"}).ok);
    // Here -name takes "-password" as its value, so the unknown option is hunter2; only its masked
    // form may be logged.
    EXPECT_TRUE(log.has("Ignoring unknown option **** and the argument behind it"));
    EXPECT_FALSE(log.has("hunter2"));
}

// The settings read from a dedicated run pass through publishGameSettings unchanged. Defaults that
// were not given, such as 3 bots per team and filling to the largest team, arrive too.
TEST(CommandLine, TheGameSeesTheSettingsItReads)
{
    const Read run = read({"-hostname", "H", "-maxplayers", "8", "-levels", "ctf1.txt", "-lag", "40", "-loss",
                           "0.5", "-dedicated"});
    ASSERT_TRUE(run.ok);
    OrvaneSettings settings = run.settings;
    // masterServerAddress is set by the test itself before publishing; the check below shows it
    // reaches game.masterAddress.
    ASSERT_TRUE(settings.masterServerAddress.set("IP:127.0.0.1:29001", false, 0));
    GameSettings game;
    publishGameSettings(settings, game);
    EXPECT_STREQ(game.hostName, "H");
    EXPECT_EQ(game.maxPlayers, 8u);
    EXPECT_STREQ(game.levelList, "ctf1.txt");
    EXPECT_TRUE(game.dedicated);
    EXPECT_EQ(game.serverPassword.length(), 0u);
    EXPECT_EQ(game.simulatedLag, 40u);
    EXPECT_EQ(game.simulatedLoss, 0.5f);
    EXPECT_EQ(game.defaultBotsPerTeam, 3u);
    EXPECT_TRUE(game.botsFillToLargestTeam);
    EXPECT_TRUE(game.masterAddress == parsed("127.0.0.1:29001"));
}
