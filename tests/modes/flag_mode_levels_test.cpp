// The shipped levels of the flag modes load into their own game types: each
// flag and zone line becomes a listed object, and no line of theirs is
// refused or corrected.
#include "modes/ctf_game_type.h"
#include "modes/retrieve_game_type.h"
#include "modes/zone_control_game_type.h"
#include "tests/modes/flag_mode_runner.h"
#include "tests/support/source_path.h"

#include <fstream>

using namespace match_test;

namespace
{

// Resolves a path two levels above this source file, so the shipped levels are found from the
// checkout and not from the directory the test runs in.
std::string repositoryRoot()
{
    return orvane::test::beside_source(__FILE__, "../..");
}

// Lines of the shipped file that start with word.
uint32_t countLines(const std::string& file, const std::string& word)
{
    // A file that cannot be opened yields no lines and so a count of 0.
    std::ifstream in(repositoryRoot() + "/levels/" + file);
    uint32_t count = 0;
    // rfind with position 0 is a prefix test; with the space appended, "FlagItem 1 2" counts for
    // "FlagItem" but a line whose first word only begins with it does not.
    for(std::string line; std::getline(in, line);)
        count += line.rfind(word + " ", 0) == 0 ? 1 : 0;
    return count;
}

class ShippedFlagLevels : public MatchRunner
{
};

TEST_F(ShippedFlagLevels, LoadIntoTheirGameTypes)
{
    // Each case names a shipped file, the game type string it must load as, and two counters that
    // read that mode's own flag and zone lists.
    struct Case
    {
        const char* file;
        const char* type;
        std::function<uint32_t(GameType*)> flags;
        std::function<uint32_t(GameType*)> zones;
    };
    // Every counter casts to one mode's class, so it is only meaningful once the game type string
    // check above has passed for that case.
    const auto ctfFlags = [](GameType* t) { return dynamic_cast<CTFGameType*>(t)->getFlags().size(); };
    // Capture the Flag lists no zones, so these files are expected to hold no GoalZone lines.
    const auto noZones = [](GameType*) { return 0u; };
    const auto retrieveFlags = [](GameType* t) { return dynamic_cast<RetrieveGameType*>(t)->getFlags().size(); };
    const auto retrieveZones = [](GameType* t) { return dynamic_cast<RetrieveGameType*>(t)->getZones().size(); };
    // Zone Control holds at most one flag, so this counter gives 1 or 0.
    const auto zoneFlags = [](GameType* t) { return dynamic_cast<ZoneControlGameType*>(t)->getFlag() ? 1u : 0u; };
    const auto zoneZones = [](GameType* t) { return dynamic_cast<ZoneControlGameType*>(t)->getZones().size(); };
    const Case cases[] = {
        {"ctf1.txt", "Capture the Flag", ctfFlags, noZones},
        {"ctf2.txt", "Capture the Flag", ctfFlags, noZones},
        {"ctf3.txt", "Capture the Flag", ctfFlags, noZones},
        {"ctf4.txt", "Capture the Flag", ctfFlags, noZones},
        {"retrieve1.txt", "Retrieve", retrieveFlags, retrieveZones},
        {"retrieve2.txt", "Retrieve", retrieveFlags, retrieveZones},
        {"retrieve3.txt", "Retrieve", retrieveFlags, retrieveZones},
        {"bustin1.txt", "BustIn", retrieveFlags, retrieveZones},
        {"football1.txt", "Zone Control", zoneFlags, zoneZones},
        {"football2.txt", "Zone Control", zoneFlags, zoneZones},
        {"football3.txt", "Zone Control", zoneFlags, zoneZones},
        {"football4.txt", "Zone Control", zoneFlags, zoneZones},
        {"football5.txt", "Zone Control", zoneFlags, zoneZones},
    };
    // Copies every shipped level into the local levels folder through the shell, so that host can
    // load each one by its bare name.
    system(("cp " + repositoryRoot() + "/levels/*.txt levels/").c_str());
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // Cleared per case so the log checks below see only this level's load messages.
        log.lines.clear();
        host(c.file);
        ASSERT_NE(gameType(), nullptr);
        EXPECT_STREQ(gameType()->getGameTypeString().c_str(), c.type);
        const uint32_t flagLines = countLines(c.file, "FlagItem");
        EXPECT_GT(flagLines, 0u);
        // Zone Control must show exactly one flag, however many FlagItem lines its file has; every
        // other mode must list one flag per line, so a file with three FlagItem lines must list
        // three.
        EXPECT_EQ(c.flags(gameType()), std::string(c.type) == "Zone Control" ? 1u : flagLines);
        EXPECT_EQ(c.zones(gameType()), countLines(c.file, "GoalZone"));
        // A refused or corrected flag or zone line would leave a log line naming it or saying it
        // was removed.
        for(const std::string& line : log.lines)
        {
            EXPECT_EQ(line.find("FlagItem"), std::string::npos) << line;
            EXPECT_EQ(line.find("GoalZone"), std::string::npos) << line;
            EXPECT_EQ(line.find("removed"), std::string::npos) << line;
        }
        // Runs the loaded match briefly before tearing it down.
        runFor(100);
        // Nulled after deletion so the next case starts without a server.
        delete server;
        server = nullptr;
    }
}

// The bots' level lists compare the current level's file name exactly.
TEST_F(ShippedFlagLevels, BotSupportedLevelsAreNamedExactly)
{
    struct Case
    {
        const char* type;
        const char* file;
        bool supported;
    } const cases[] = {
        {"CTFGameType", "ctf1.txt", true},          {"CTFGameType", "ctf8.txt", true},
        {"CTFGameType", "CTF1.txt", false},         {"CTFGameType", "ctf9.txt", false},
        {"RetrieveGameType", "retrieve4.txt", true}, {"RetrieveGameType", "retrieve5.txt", false},
        {"BustInGameType", "retrieve1.txt", true},  {"BustInGameType", "bustin1.txt", false},
        {"ZoneControlGameType", "football6.txt", true}, {"ZoneControlGameType", "football7.txt", false},
        {"ZoneControlGameType", "Football1.txt", false},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // Each level holds only the game type line, one team and one spawn, so the file name is
        // the only thing that differs between cases; "CTF1.txt" against "ctf1.txt" shows that case
        // matters.
        writeLevel(c.file, std::string(c.type) + "\nTeam Blue 0 0 1\nSpawn 0 0 0\n");
        host(c.file);
        EXPECT_EQ(gameType()->isBotSupportedLevel(), c.supported);
        delete server;
        server = nullptr;
    }
}

} // namespace
