// The game type keyword of a level makes its mode: the class, the mask that
// tells the objective modes apart, the name and the instruction line that
// the scoreboard and the help screens show.
#include "tests/modes/match_runner.h"

using namespace match_test;

namespace
{

using ModeNames = MatchRunner;

// Each case hosts a level headed by one keyword and checks the mode the server builds. Rabbit and
// Soccer report the same mask as the plain game type, so the mask alone does not tell them apart.
TEST_F(ModeNames, EachGameTypeKeywordMakesItsModeWithItsTexts)
{
    struct Case
    {
        const char* keyword;
        uint8_t mask;
        const char* name;
        const char* instruction;
    } const cases[] = {
        {"GameType", BaseGameTypeMask, "KrizzMatch", "Krizz as many ships as you can!"},
        {"CTFGameType", CTFGameTypeMask, "Capture the Flag", "Take the opposing team's flag and touch it to your flag!"},
        {"HuntersGameType", HuntersGameTypeMask, "Hunters",
         "Collect flags from opposing players and bring them to the Nexus!"},
        {"RabbitGameType", BaseGameTypeMask, "Rabbit", "Grab the flag and hold it for as long as you can!"},
        {"RetrieveGameType", RetrieveGameTypeMask, "Retrieve", "Bring all the flags to your capture zones!"},
        {"BustInGameType", BustInGameTypeMask, "BustIn", "Bring all the flags to your enemy capture zones!"},
        {"SoccerGameType", BaseGameTypeMask, "Soccer", "Push the ball into the opposing team's goal."},
        {"ZoneControlGameType", ZoneControlGameTypeMask, "Zone Control",
         "Carry the flag into each of the capture zones!"},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.keyword);
        // The 10 after the keyword is the level's first argument. The team and spawn lines give
        // the level what it needs to host.
        writeLevel("mode.txt", std::string(c.keyword) + " 10\nTeam Blue 0 0 1\nSpawn 0 0 0\n");
        host("mode.txt");
        ASSERT_NE(gameType(), nullptr);
        // The name comes from the type database through the mode's own type record, so this checks
        // which class was built, apart from its texts.
        EXPECT_STREQ(db.find_type(gameType()->get_type_record())->name.c_str(), c.keyword);
        EXPECT_EQ(gameType()->getGameTypeMask(), c.mask);
        EXPECT_STREQ(gameType()->getGameTypeString().c_str(), c.name);
        EXPECT_STREQ(gameType()->getInstructionString().c_str(), c.instruction);
        // Each case hosts its own server, so the last one is deleted and the pointer nulled before
        // the next iteration hosts again.
        delete server;
        server = nullptr;
    }
}

} // namespace
