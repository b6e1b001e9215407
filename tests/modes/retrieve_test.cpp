// Retrieve and bust-in on the match runner: picking up, stealing and placing
// flags with their messages and scores, the resets, bust-in's rounds and
// their winners, the score limit, the objective arrows, and the bots' tasks.
#include "modes/retrieve_game_type.h"
#include "tests/modes/flag_mode_runner.h"

#include <algorithm>

using namespace match_test;

namespace
{

// Zones 0 and 1 are Blue's, 2 and 3 Red's, 4 is neutral; three loose flags.
std::string yard(const char* type, const char* limit = "8")
{
    // Each zone is given by four corners in level units, so zone 0 spans x -11 to -9 and y -6 to
    // -4. The limit follows the 10 minute argument.
    return std::string(type) + " 10 " + limit +
           "\nTeam Blue 0 0 1\n"
           "Team Red 1 0 0\n"
           "Spawn 0 -10 0\n"
           "Spawn 1 10 0\n"
           "GoalZone 0 -11 -6 -9 -6 -9 -4 -11 -4\n"
           "GoalZone 0 -11 4 -9 4 -9 6 -11 6\n"
           "GoalZone 1 9 -6 11 -6 11 -4 9 -4\n"
           "GoalZone 1 9 4 11 4 11 6 9 6\n"
           "GoalZone -1 -1 -1 1 -1 1 1 -1 1\n"
           "FlagItem -1 0 -4\n"
           "FlagItem -1 0 0\n"
           "FlagItem -1 0 4\n";
}

template <class Mode>
class FlagRace : public FlagModeRunner<Mode>
{
public:
    // Ace joins Blue and Bob joins Red, and both forget what hosting sent them.
    void hostYard(const std::string& level)
    {
        this->hostLevel(level);
        ace = this->player("Ace", 0);
        bob = this->player("Bob", 1);
        ace->forget();
        bob->forget();
    }
    // Zones are indexed in level order, matching the yard's comment.
    GoalZone* zone(uint32_t index) const { return this->mode()->getZones()[index]; }
    // The client carries the flag into the zone.
    void deliver(MatchClient* client, uint32_t flagIndex, uint32_t zoneIndex)
    {
        this->touch(client, this->flag(flagIndex));
        this->touch(client, zone(zoneIndex));
    }
    std::vector<std::string> texts() const { return bob->messages(); }

    MatchClient* ace = nullptr;
    MatchClient* bob = nullptr;
};

using Retrieve = FlagRace<RetrieveGameType>;
using BustIn = FlagRace<BustInGameType>;

// Each of the three flags is an item of interest, and the neutral zone still counts among the five
// zones.
TEST_F(Retrieve, TheYardsZonesAndFlagsAreListed)
{
    hostYard(yard("RetrieveGameType"));
    EXPECT_EQ(mode()->getZones().size(), 5u);
    EXPECT_EQ(mode()->getFlags().size(), 3u);
    EXPECT_EQ(mode()->getItemsOfInterest().size(), 3u);
}

// A carrier has flagValue 1. A placement gives the team 1 point and the placer 2. Zone 0's centre
// (-10, -5) in level units is scaled by 256 to (-2560, -1280).
TEST_F(Retrieve, PickUpAndPlacement)
{
    hostYard(yard("RetrieveGameType"));
    touch(ace, flag(0));
    EXPECT_EQ(flag(0)->getMount(), ace->ship());
    EXPECT_EQ(ace->record()->flagValue, 1);
    touch(ace, flag(1));
    EXPECT_FALSE(flag(1)->isMounted()) << "one flag per ship";
    touch(ace, zone(2));
    touch(ace, zone(4));
    EXPECT_EQ(flag(0)->getMount(), ace->ship()) << "not into another team's zone nor a neutral one";

    touch(ace, zone(0));
    EXPECT_EQ(teamScore(0), 1);
    EXPECT_EQ(ace->record()->score, 2);
    EXPECT_EQ(ace->record()->flagValue, 0) << "the carrier mark goes";
    EXPECT_FALSE(flag(0)->isMounted());
    EXPECT_EQ(flag(0)->getZone(), zone(0));
    EXPECT_EQ(flag(0)->getActualPos(), vec2(-2560, -1280)) << "at rest at the zone's centre";
    EXPECT_TRUE(mode()->isAFlagAttachedToThisZone(zone(0)));
    EXPECT_FALSE(mode()->isAFlagAttachedToThisZone(zone(1)));

    // Ace cannot take back a flag he placed in his team's zone. An occupied zone refuses a second
    // flag, so Ace keeps flag 1 until he reaches zone 1.
    touch(ace, flag(0));
    EXPECT_FALSE(flag(0)->isMounted()) << "a flag in an own zone stays";
    deliver(ace, 1, 0);
    EXPECT_EQ(flag(1)->getMount(), ace->ship()) << "a zone holds one flag";
    touch(ace, zone(1));
    EXPECT_EQ(teamScore(0), 2);

    // Bob, on Red, takes flag 0 out of Blue's zone 0. That frees the zone and drops Blue from 2 to
    // 1.
    touch(bob, flag(0));
    EXPECT_EQ(flag(0)->getMount(), bob->ship());
    EXPECT_EQ(flag(0)->getZone(), nullptr);
    EXPECT_EQ(teamScore(0), 1) << "a steal costs the zone's team a point";
    touch(bob, zone(2));
    EXPECT_EQ(teamScore(1), 1);

    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "Ace of team Blue took a flag!",
                           "Ace retrieved a flag!",
                           "Ace of team Blue took a flag!",
                           "Ace retrieved a flag!",
                           "Bob stole a flag from team Blue!",
                           "Bob retrieved a flag!",
                       }));
    // Calls 4 and 5 are Bob's steal and placement. The steal passes both the thief and the robbed
    // team as %e arguments.
    EXPECT_EQ(bob->received("rpc_s2cDisplayMessageE")[4],
              "rpc_s2cDisplayMessageE(6, 27, \"%e0 stole a flag from team %e1!\", [\"Bob\", \"Blue\"])");
    EXPECT_EQ(bob->received("rpc_s2cDisplayMessageE")[5],
              "rpc_s2cDisplayMessageE(6, 24, \"%e0 retrieved a flag!\", [\"Bob\"])");
}

TEST_F(Retrieve, AStealFromATeamAtNothingLeavesItBelowNothing)
{
    hostYard(yard("RetrieveGameType"));
    deliver(ace, 0, 0);
    // Blue is set to 0 while its flag is still in zone 0, so the steal takes it to -1. The team
    // score call carries that -1 read as an unsigned 32-bit value.
    gameType()->setTeamScore(0, 0);
    bob->forget();
    touch(bob, flag(0));
    EXPECT_EQ(teamScore(0), -1);
    EXPECT_EQ(bob->received("rpc_s2cSetTeamScore"), std::vector<std::string>{"rpc_s2cSetTeamScore(0, 4294967295)"});
}

TEST_F(Retrieve, OneTeamHoldingEveryFlagSendsThemAllHome)
{
    // A sixth zone, Blue's, gives Ace a place for the third flag.
    hostYard(yard("RetrieveGameType") + "GoalZone 0 -11 -1 -9 -1 -9 1 -11 1\n");
    deliver(ace, 0, 0);
    deliver(ace, 1, 1);
    deliver(bob, 2, 2);
    EXPECT_FALSE(flag(0)->isAtHome()) << "a split holding resets nothing";
    // Ace steals flag 2 from Red's zone 2, bringing Red back to 0, then places it. Blue now holds
    // all three flags, so Blue ends at 3 and every flag goes home and leaves its zone.
    touch(ace, flag(2));
    touch(ace, mode()->getZones()[5]);
    for(uint32_t i = 0; i < 3; i++)
    {
        EXPECT_TRUE(flag(i)->isAtHome()) << i;
        EXPECT_EQ(flag(i)->getZone(), nullptr) << i;
    }
    EXPECT_EQ(teamScore(0), 3);
    EXPECT_EQ(teamScore(1), 1 - 1);
    const std::vector<std::string> shown = texts();
    EXPECT_EQ(std::vector<std::string>(shown.end() - 3, shown.end()),
              (std::vector<std::string>{"Ace stole a flag from team Red!", "Ace retrieved a flag!",
                                        "Team Blue retrieved all the flags!"}));
}

// With a single flag, each placement means one team holds every flag, so the flag goes home at
// once. The texts say "the flag" instead of "a flag".
TEST_F(Retrieve, WithOneFlagEveryPlacementSendsItHome)
{
    hostYard("RetrieveGameType\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 0 0\nSpawn 1 0 0\n"
             "GoalZone 0 -11 -6 -9 -6 -9 -4 -11 -4\nFlagItem -1 0 0\n");
    touch(ace, flag(0));
    touch(ace, mode()->getZones()[0]);
    EXPECT_TRUE(flag(0)->isAtHome());
    EXPECT_EQ(flag(0)->getZone(), nullptr);
    EXPECT_EQ(teamScore(0), 1);
    EXPECT_EQ(ace->record()->score, 2);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Ace of team Blue took the flag!", "Ace retrieved the flag!"}));
}

TEST_F(Retrieve, ADroppedFlagLiesWhereItFell)
{
    hostYard(yard("RetrieveGameType"));
    touch(bob, flag(1));
    // The tick lets the carried flag follow Bob to (300, 300) before he dies.
    place(bob, vec2(300, 300));
    tick();
    kill(bob, ace);
    EXPECT_EQ(bob->record()->flagValue, 0);
    // Nothing in the 3000 ms that follow moves the flag or brings it home.
    runFor(3000);
    EXPECT_EQ(flag(1)->getActualPos(), vec2(300, 300));
    EXPECT_EQ(texts().back(), "Bob dropped a flag!");
    EXPECT_EQ(bob->received("rpc_s2cDisplayMessageE").back(),
              "rpc_s2cDisplayMessageE(6, 25, \"%e0 dropped a flag!\", [\"Bob\"])");
}

TEST_F(Retrieve, AfterTheMatchOnlyPickUpsAndDropsCount)
{
    hostYard(yard("RetrieveGameType"));
    deliver(bob, 0, 2);
    // Ending the match by hand leaves Bob's flag in zone 2 and Blue at 0. After that, Ace can
    // still pick up a flag, but neither zone 0 nor zone 1 takes it.
    gameType()->gameOverManGameOver();
    deliver(ace, 1, 0);
    EXPECT_EQ(flag(1)->getMount(), ace->ship()) << "picked up, not placed";
    EXPECT_EQ(teamScore(0), 0);
    touch(ace, zone(1));
    EXPECT_EQ(flag(1)->getZone(), nullptr);
}

TEST_F(Retrieve, AMatchToTheScoreLimit)
{
    // Zone 0 spans x -2 to -1 (-512 to -256 after the 256 scale), the lone flag starts at x 2, and
    // the limit is 3.
    hostYard("RetrieveGameType 10 3\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 0 0\nSpawn 1 0 0\n"
             "GoalZone 0 -2 -1 -1 -1 -1 1 -2 1\nFlagItem -1 2 0\n");
    Move left;
    left.left = 1.0f;
    for(int round = 0; round < 3; round++)
    {
        // Each round starts Ace 80 units right of wherever the flag is, since after each placement
        // the flag is back at its home.
        place(ace, flag(0)->getActualPos() + vec2(80, 0));
        fly(ace, 300, left);
        ASSERT_EQ(flag(0)->getMount(), ace->ship()) << round;
        // From x -180 a leftward flight reaches the zone, where the placement scores and the lone
        // flag goes home.
        place(ace, vec2(-180, 0));
        fly(ace, 300, left);
        ASSERT_TRUE(flag(0)->isAtHome()) << round;
        ASSERT_EQ(teamScore(0), round + 1);
    }
    EXPECT_TRUE(gameType()->isGameOver());
    // On the third round the win is announced before the placement message that caused it.
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "Ace of team Blue took the flag!",
                           "Ace retrieved the flag!",
                           "Ace of team Blue took the flag!",
                           "Ace retrieved the flag!",
                           "Ace of team Blue took the flag!",
                           "Team Blue wins the game!",
                           "Ace retrieved the flag!",
                       }));
}

// Cal, on Blue, carries nothing. Bob has placed flag 1 in Red's zone 2 and carries flag 2, and Ace
// carries flag 0.
TEST_F(Retrieve, ArrowsForCarriersAndForTheOthers)
{
    hostYard(yard("RetrieveGameType"));
    MatchClient* const cal = player("Cal", 0);
    deliver(bob, 1, 2);
    touch(bob, flag(2));
    touch(ace, flag(0));
    auto arrows = [this](MatchClient* client) {
        array<ObjectiveArrow> found;
        mode()->collectObjectiveArrows(client ? client->ship() : nullptr, found);
        std::vector<std::pair<GameObject*, std::tuple<float, float, float>>> list;
        for(const ObjectiveArrow& arrow : found)
        {
            // Every arrow is drawn at full alpha; only its target and colour are compared.
            EXPECT_EQ(arrow.alpha, 1.0f);
            list.emplace_back(arrow.target, rgb(arrow.color));
        }
        return list;
    };
    using Arrows = std::vector<std::pair<GameObject*, std::tuple<float, float, float>>>;
    const auto blue = rgb(Color(0, 0, 1));
    const auto red = rgb(Color(1, 0, 0));
    const auto grey = rgb(Color(0.8f, 0.8f, 0.8f));
    // A null ship gets no arrows.
    EXPECT_TRUE(arrows(nullptr).empty());
    EXPECT_EQ(arrows(ace), (Arrows{{zone(0), blue}, {zone(1), blue}, {bob->ship(), red}}))
        << "a carrier: its team's empty zones and the other carriers";
    // A non-carrier is pointed at its own team's carrier in blue. It is pointed in red at the flag
    // in Red's zone and at Bob.
    EXPECT_EQ(arrows(cal), (Arrows{{ace->ship(), blue}, {flag(1), red}, {bob->ship(), red}}));
    // Once Bob dies, his flag lies loose and its arrow turns grey.
    kill(bob, nullptr);
    EXPECT_EQ(arrows(cal), (Arrows{{ace->ship(), blue}, {flag(1), red}, {flag(2), grey}}));
}

// The neutral flag gives each team a task, and the team-1 flag gives one only to team 0. The last
// three tasks asked come in that order.
TEST_F(Retrieve, TheBotsGetATaskPerFlagForEveryOtherTeam)
{
    useBots();
    hostLevel("RetrieveGameType\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 0 0\nSpawn 1 0 0\n"
              "FlagItem -1 0 0\nFlagItem 1 0 0\n");
    ASSERT_GE(bots.asked.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(bots.asked.end() - 3, bots.asked.end()),
              (std::vector<std::string>{"team 0 RetrieveFlag of team -1", "team 1 RetrieveFlag of team -1",
                                        "team 0 RetrieveFlag of team 1"}));
}

// ---- Bust-in -------------------------------------------------------------------------------------

TEST_F(BustIn, IsARetrieveMode)
{
    hostYard(yard("BustInGameType"));
    // The bust-in mode is built as a RetrieveGameType subclass.
    EXPECT_NE(dynamic_cast<RetrieveGameType*>(gameType()), nullptr);
}

// Every flag ends up placed, Blue holding two and Red one, which ends the round. The team scores
// stay at their placement counts, 2 and 1, the round goes to Blue, and all three flags go home.
TEST_F(BustIn, ARoundSplitBetweenTheTeamsGoesToTheTeamWithMoreFlags)
{
    hostYard(yard("BustInGameType"));
    deliver(ace, 0, 0);
    deliver(ace, 1, 1);
    touch(ace, flag(1));
    EXPECT_FALSE(flag(1)->isMounted()) << "a placed flag stays";
    deliver(bob, 2, 2);
    EXPECT_EQ(teamScore(0), 2);
    EXPECT_EQ(teamScore(1), 1) << "the winner gets nothing for the round itself";
    EXPECT_EQ(bob->record()->score, 2);
    for(uint32_t i = 0; i < 3; i++)
    {
        EXPECT_TRUE(flag(i)->isAtHome()) << i;
        EXPECT_EQ(flag(i)->getZone(), nullptr) << i;
    }
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "Ace of team Blue took a flag!",
                           "Ace busted into a base!",
                           "Ace of team Blue took a flag!",
                           "Ace busted into a base!",
                           "Bob of team Red took a flag!",
                           "Bob busted into a base!",
                           "Neither base was fully infiltrated! Team Blue won that round.",
                       }));
}

// Each of three teams places one flag, Gold first and Blue last. The 1-1-1 tie goes to Blue, the
// lowest index, not to the last team to place.
TEST_F(BustIn, ATieGoesToTheLowestTeam)
{
    hostLevel("BustInGameType\nTeam Blue 0 0 1\nTeam Red 1 0 0\nTeam Gold 1 1 0\n"
              "Spawn 0 0 0\nSpawn 1 0 0\nSpawn 2 0 0\n"
              "GoalZone 0 0 0 1 0 1 1 0 1\nGoalZone 1 2 0 3 0 3 1 2 1\nGoalZone 2 4 0 5 0 5 1 4 1\n"
              "FlagItem -1 0 5\nFlagItem -1 2 5\nFlagItem -1 4 5\n");
    MatchClient* const players[] = {player("Ace", 0), player("Bob", 1), player("Cy", 2)};
    for(uint32_t i : {2u, 1u, 0u})
    {
        touch(players[i], flag(i));
        touch(players[i], mode()->getZones()[i]);
    }
    EXPECT_EQ(players[0]->messages().back(), "Neither base was fully infiltrated! Team Blue won that round.");
}

TEST_F(BustIn, EveryFlagInOneTeamsZonesIsACompleteInfiltration)
{
    // With a sixth Blue zone, Ace puts all three flags in Blue's zones.
    hostYard(yard("BustInGameType") + "GoalZone 0 -11 -1 -9 -1 -9 1 -11 1\n");
    deliver(ace, 0, 0);
    deliver(ace, 1, 1);
    touch(ace, flag(2));
    bob->forget();
    touch(ace, zone(5));
    EXPECT_EQ(teamScore(0), 4) << "the last placement earns two";
    // The last placement sends the score from 2 to 3 and then to 4, one call for each step.
    EXPECT_EQ(bob->received("rpc_s2cSetTeamScore"),
              (std::vector<std::string>{"rpc_s2cSetTeamScore(0, 3)", "rpc_s2cSetTeamScore(0, 4)"}));
    EXPECT_EQ(bob->messages(), (std::vector<std::string>{"Ace busted into a base!",
                                                         "Team Blue completely infiltrated the enemy base!"}));
    EXPECT_TRUE(flag(2)->isAtHome());
}

TEST_F(BustIn, WithOneFlagThePickUpMessageStaysTheSame)
{
    // Unlike Retrieve, a lone flag still gives "a flag".
    hostYard("BustInGameType\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 0 0\nSpawn 1 0 0\nFlagItem -1 0 0\n");
    touch(ace, flag(0));
    EXPECT_EQ(texts(), std::vector<std::string>{"Ace of team Blue took a flag!"});
}

TEST_F(BustIn, AMatchToTheScoreLimit)
{
    // With a limit of 3, Blue goes to 1, Red to 1, then Blue to 2. That closes a split round for
    // Blue with all flags home, and Ace's next placement brings Blue to 3.
    hostYard(yard("BustInGameType", "3"));
    deliver(ace, 0, 0);
    deliver(bob, 1, 2);
    deliver(ace, 2, 1);
    deliver(ace, 0, 0);
    EXPECT_TRUE(gameType()->isGameOver());
    // As in Retrieve, the win message comes before the placement message that earned it.
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "Ace of team Blue took a flag!",
                           "Ace busted into a base!",
                           "Bob of team Red took a flag!",
                           "Bob busted into a base!",
                           "Ace of team Blue took a flag!",
                           "Ace busted into a base!",
                           "Neither base was fully infiltrated! Team Blue won that round.",
                           "Ace of team Blue took a flag!",
                           "Team Blue wins the game!",
                           "Ace busted into a base!",
                       }));
}

// Cal sees only the loose flag 0, in grey, and Bob as a carrier. Flag 1 in zone 2 gets no arrow,
// unlike in Retrieve.
TEST_F(BustIn, ArrowsPointOnlyAtLooseFlagsAndOtherCarriers)
{
    hostYard(yard("BustInGameType"));
    MatchClient* const cal = player("Cal", 0);
    deliver(bob, 1, 2);
    touch(bob, flag(2));
    array<ObjectiveArrow> found;
    mode()->collectObjectiveArrows(cal->ship(), found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].target, flag(0));
    EXPECT_EQ(rgb(found[0].color), rgb(Color(0.8f, 0.8f, 0.8f)));
    EXPECT_EQ(found[1].target, bob->ship());
}

// Both teams get a BustInFlag task for the one neutral flag.
TEST_F(BustIn, TheBotsGetBustInTasks)
{
    useBots();
    hostLevel("BustInGameType\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 0 0\nSpawn 1 0 0\nFlagItem -1 0 0\n");
    ASSERT_GE(bots.asked.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(bots.asked.end() - 2, bots.asked.end()),
              (std::vector<std::string>{"team 0 BustInFlag of team -1", "team 1 BustInFlag of team -1"}));
}

} // namespace
