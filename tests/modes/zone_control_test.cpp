// Zone control on the match runner: picking up and dropping the flag,
// capturing neutral and enemy zones, touchdowns, the score limit, the team
// carrying the flag, the objective arrows, and the bots' tasks.
#include "modes/zone_control_game_type.h"
#include "tests/modes/flag_mode_runner.h"

using namespace match_test;

namespace
{

// Three neutral zones along the centre line; the flag above them.
const char* const centre_line = "ZoneControlGameType 10 8\n"
                                "Team Blue 0 0 1\n"
                                "Team Red 1 0 0\n"
                                "Spawn 0 -10 0\n"
                                "Spawn 1 10 0\n"
                                "GoalZone -1 -5 -1 -3 -1 -3 1 -5 1\n"
                                "GoalZone -1 -1 -1 1 -1 1 1 -1 1\n"
                                "GoalZone -1 3 -1 5 -1 5 1 3 1\n"
                                "FlagItem -1 0 -5\n";

// Hosts zone-control levels on the match runner and joins Ace to team 0 and Bob to team 1 for the
// tests to drive.
class ZoneControl : public FlagModeRunner<ZoneControlGameType>
{
public:
    void hostCentreLine(const std::string& level = centre_line)
    {
        hostLevel(level);
        ace = player("Ace", 0);
        bob = player("Bob", 1);
        // Cleared so that the message lists the tests compare begin after both players have
        // joined.
        ace->forget();
        bob->forget();
    }
    // Zones are indexed in the order of the level's GoalZone lines; the index is not
    // range-checked.
    GoalZone* zone(uint32_t index) const { return mode()->getZones()[index]; }
    FlagItem* theFlag() const { return mode()->getFlag(); }
    // One entry per zone in that order; -1 marks a neutral zone.
    std::vector<int32_t> zoneTeams() const
    {
        std::vector<int32_t> teams;
        for(GoalZone* zone : mode()->getZones())
            teams.push_back(zone->getTeam());
        return teams;
    }

    MatchClient* ace = nullptr;
    MatchClient* bob = nullptr;
};

TEST_F(ZoneControl, TheZonesAndTheFlagAreListed)
{
    hostCentreLine();
    EXPECT_EQ(mode()->getZones().size(), 3u);
    ASSERT_NE(theFlag(), nullptr);
    // Level coordinates are scaled by 256: the flag line's (0, -5) becomes home (0, -1280).
    EXPECT_EQ(theFlag()->getHomePos(), vec2(0, -1280));
    EXPECT_EQ(mode()->getFlagTeam(), -1);
    EXPECT_EQ(mode()->getItemsOfInterest().size(), 1u);
}

TEST_F(ZoneControl, CapturesAndATouchdown)
{
    hostCentreLine();
    touch(ace, zone(0));
    EXPECT_EQ(zone(0)->getTeam(), -1) << "no flag, no capture";

    // Taking the flag sets the carrying team and Ace's flagValue; the kill below clears both.
    touch(ace, theFlag());
    EXPECT_EQ(mode()->getFlagTeam(), 0);
    EXPECT_EQ(ace->record()->flagValue, 1);
    // The first touch gives Blue zone 0 and a point; the second, on a zone Blue already owns,
    // changes nothing.
    touch(ace, zone(0));
    touch(ace, zone(0));
    EXPECT_EQ(teamScore(0), 1) << "a zone the team owns is taken once";
    kill(ace, bob);
    EXPECT_EQ(mode()->getFlagTeam(), -1);
    EXPECT_EQ(ace->record()->flagValue, 0);

    // Bob's capture of Blue's zone 0 moves its point (Blue 1 to 0, Red 0 to 1). Zones 1 and 2
    // bring Red to 3, and with every zone Red's, the touchdown resets all three to -1 and sends
    // the flag home.
    touch(bob, theFlag());
    touch(bob, zone(0));
    EXPECT_EQ(teamScore(0), 0);
    EXPECT_EQ(teamScore(1), 1);
    touch(bob, zone(1));
    EXPECT_EQ(zoneTeams(), (std::vector<int32_t>{1, 1, -1}));
    touch(bob, zone(2));
    EXPECT_EQ(teamScore(1), 3) << "the touchdown adds nothing to its capture";
    EXPECT_EQ(zoneTeams(), (std::vector<int32_t>{-1, -1, -1}));
    EXPECT_TRUE(theFlag()->isAtHome());
    EXPECT_FALSE(theFlag()->isMounted());
    EXPECT_EQ(mode()->getFlagTeam(), -1);
    EXPECT_EQ(bob->record()->flagValue, 0);

    EXPECT_EQ(ace->messages(), (std::vector<std::string>{
                                   "Ace of team Blue has the flag!",
                                   "Ace captured an unclaimed zone!",
                                   "Bob krizzed Ace",
                                   "Ace dropped the flag!",
                                   "Bob of team Red has the flag!",
                                   "Bob captured a zone from team Blue!",
                                   "Bob captured an unclaimed zone!",
                                   "Bob captured an unclaimed zone!",
                                   "Team Red scored a touchdown!",
                               }));
    // The kill notice goes by another call, so after it the call indices run one behind the
    // message list: the drop is message 3 but call 2, and the touchdown is message 8 but call 7.
    const std::vector<std::string> calls = ace->received("rpc_s2cDisplayMessageE");
    EXPECT_EQ(calls[0], "rpc_s2cDisplayMessageE(6, 27, \"%e0 of team %e1 has the flag!\", [\"Ace\", \"Blue\"])");
    EXPECT_EQ(calls[2], "rpc_s2cDisplayMessageE(6, 25, \"%e0 dropped the flag!\", [\"Ace\"])");
    EXPECT_EQ(calls[4], "rpc_s2cDisplayMessageE(6, 27, \"%e0 captured a zone from team %e1!\", [\"Bob\", \"Blue\"])");
    EXPECT_EQ(calls[7], "rpc_s2cDisplayMessageE(6, 24, \"Team %e0 scored a touchdown!\", [\"Red\"])");
}

TEST_F(ZoneControl, WithOneZoneEveryCaptureIsATouchdown)
{
    // The one zone starts owned by team 1, so Ace's capture takes Red's point (to -1) and gives
    // Blue 1. Every zone is then Blue's, so the touchdown follows at once and the zone returns to
    // -1.
    hostCentreLine("ZoneControlGameType\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 0 0\nSpawn 1 0 0\n"
                   "GoalZone 1 0 0 1 0 1 1\nFlagItem -1 5 5\n");
    touch(ace, theFlag());
    touch(ace, zone(0));
    EXPECT_EQ(teamScore(0), 1);
    EXPECT_EQ(teamScore(1), -1);
    EXPECT_EQ(zone(0)->getTeam(), -1);
    EXPECT_TRUE(theFlag()->isAtHome());
    EXPECT_EQ(ace->messages().back(), "Team Blue scored a touchdown!");
}

TEST_F(ZoneControl, AZoneWithoutAPolygonBlocksEveryTouchdown)
{
    // The second zone has a single point; it still counts among the zones, and since it never
    // turns Blue, no touchdown comes.
    hostCentreLine("ZoneControlGameType\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 0 0\nSpawn 1 0 0\n"
                   "GoalZone -1 0 0 1 0 1 1\nGoalZone -1 1 1\nFlagItem -1 5 5\n");
    ASSERT_EQ(mode()->getZones().size(), 2u);
    touch(ace, theFlag());
    touch(ace, zone(0));
    EXPECT_EQ(zone(0)->getTeam(), 0);
    EXPECT_EQ(theFlag()->getMount(), ace->ship()) << "no touchdown";
}

TEST_F(ZoneControl, NoCaptureAfterTheMatch)
{
    hostCentreLine();
    // Ends the match first: the flag can still be picked up, but zones no longer change owner.
    gameType()->gameOverManGameOver();
    touch(ace, theFlag());
    EXPECT_EQ(theFlag()->getMount(), ace->ship()) << "the flag is still taken";
    touch(ace, zone(0));
    EXPECT_EQ(zone(0)->getTeam(), -1);
}

TEST_F(ZoneControl, TheCarryingTeamLetsGoWhenItsCarrierLeavesOrChangesTeam)
{
    hostCentreLine();
    touch(ace, theFlag());
    // Moving the carrier to team -1 drops the flag as a kill does, with the same notice.
    gameType()->changeClientTeam(ace, -1);
    EXPECT_EQ(mode()->getFlagTeam(), -1);
    EXPECT_FALSE(theFlag()->isMounted());
    EXPECT_EQ(bob->messages().back(), "Ace dropped the flag!");

    runFor(1500);
    ASSERT_NE(bob->ship(), nullptr);
    touch(bob, theFlag());
    ASSERT_EQ(mode()->getFlagTeam(), 1);
    leave(bob);
    EXPECT_EQ(mode()->getFlagTeam(), -1) << "though the leaving player's record is gone already";
    EXPECT_FALSE(theFlag()->isMounted());
}

TEST_F(ZoneControl, AnyCarriedFlagCapturesButTheLastFlagIsTheModes)
{
    // The mode keeps the flag from the later FlagItem line, with home (0, 1280); the loop finds
    // the other one.
    hostCentreLine(std::string(centre_line) + "FlagItem -1 0 5\n");
    FlagItem* first = nullptr;
    for(GameObject* object : server->getGameObjectList())
        if(FlagItem* const flag = dynamic_cast<FlagItem*>(object); flag && flag != theFlag())
            first = flag;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(theFlag()->getHomePos(), vec2(0, 1280));
    touch(ace, first);
    touch(ace, zone(1));
    EXPECT_EQ(zone(1)->getTeam(), 0);

    touch(ace, theFlag());
    // With zone 1 already Blue's, zones 0 and 2 complete the set, and the touchdown clears every
    // flag Ace carries.
    touch(ace, zone(0));
    touch(ace, zone(2));
    EXPECT_TRUE(first->isAtHome()) << "a touchdown sends every carried flag home";
    EXPECT_TRUE(theFlag()->isAtHome());
    EXPECT_FALSE(ace->ship()->areItemsMounted());
}

TEST_F(ZoneControl, ArrowsFollowTheCarryingTeam)
{
    hostCentreLine();
    MatchClient* const cal = player("Cal", 0);
    using Arrow = std::tuple<GameObject*, std::tuple<float, float, float>, float>;
    // Turns each arrow into (target, colour as a tuple, alpha) in the order collectObjectiveArrows
    // gives them, so whole lists can be compared with EXPECT_EQ.
    auto arrows = [this](MatchClient* client) {
        array<ObjectiveArrow> found;
        mode()->collectObjectiveArrows(client->ship(), found);
        std::vector<Arrow> list;
        for(const ObjectiveArrow& arrow : found)
            list.emplace_back(arrow.target, rgb(arrow.color), arrow.alpha);
        return list;
    };
    const auto blue = rgb(Color(0, 0, 1));
    const auto red = rgb(Color(1, 0, 0));
    const auto grey = rgb(Color(0.8f, 0.8f, 0.8f));
    EXPECT_EQ(arrows(bob), (std::vector<Arrow>{{theFlag(), grey, 1.0f}}));

    touch(ace, theFlag());
    touch(ace, zone(0));
    // Made Red's directly on the server, with no capture, to give one zone an enemy owner.
    zone(2)->setTeam(1);
    // Zone 0 blinks as a client's copy does after its team changed.
    zone(0)->on_replicant_update(nullptr, bit_set(1u << GoalZone::ZoneTeamState));
    ASSERT_TRUE(zone(0)->isFlashing());
    // The carrier is pointed at the zones Blue lacks, at full alpha. Teammate Cal sees those at
    // 0.4 plus the carrier in blue. Bob also sees Blue's flashing zone 0, at full alpha in (0, 0,
    // 0.7). Zones come first and the carrier last.
    EXPECT_EQ(arrows(ace), (std::vector<Arrow>{{zone(1), grey, 1.0f}, {zone(2), red, 1.0f}}));
    EXPECT_EQ(arrows(cal),
              (std::vector<Arrow>{{zone(1), grey, 0.4f}, {zone(2), red, 0.4f}, {ace->ship(), blue, 1.0f}}));
    EXPECT_EQ(arrows(bob), (std::vector<Arrow>{{zone(0), rgb(Color(0, 0, 0.7f)), 1.0f},
                                               {zone(1), grey, 0.4f},
                                               {zone(2), red, 0.4f},
                                               {ace->ship(), blue, 1.0f}}));
    kill(ace, nullptr);
    EXPECT_EQ(arrows(bob), (std::vector<Arrow>{{theFlag(), grey, 1.0f}}))
        << "once the carrier dies everyone is pointed at the loose flag";
}

TEST_F(ZoneControl, TheBots)
{
    useBots();
    hostLevel(centre_line);
    // The last two requests give each team a ZoneFlag task for the flag, which has no team yet.
    ASSERT_GE(bots.asked.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(bots.asked.end() - 2, bots.asked.end()),
              (std::vector<std::string>{"team 0 ZoneFlag of team -1", "team 1 ZoneFlag of team -1"}));
    // Ace on team 0 makes the balancing give team 1 a bot.
    MatchClient* const ace = player("Ace", 0);
    ASSERT_NE(bot(1), nullptr);
    // Cleared so that only the reports of the pickup and the three captures remain; the third
    // capture completes the set, yet it is reported as a capture like the others.
    bots.asked.clear();
    touch(ace, theFlag());
    touch(ace, zone(0));
    touch(ace, zone(1));
    touch(ace, zone(2));
    EXPECT_EQ(bots.asked, (std::vector<std::string>{"took Ace team 0", "captured Ace team 0", "captured Ace team 0",
                                                    "captured Ace team 0"}));
}

// Flown: the flag is taken and every zone entered; a touchdown sends the
// flag home, and the second run reaches the limit of four.
TEST_F(ZoneControl, AMatchToTheScoreLimit)
{
    // The header's second number is the score limit; 8 becomes 4, so the match ends on Blue's
    // fourth point.
    std::string level = centre_line;
    level.replace(level.find(" 10 8"), 5, " 10 4");
    hostCentreLine(level);
    Move right;
    right.right = 1.0f;
    // Run 0 scores 3 from three captures, with the touchdown adding none; run 1's first capture
    // makes 4 and ends the match, which stops both loops.
    for(int run = 0; run < 2 && !gameType()->isGameOver(); run++)
    {
        // Starting 80 units left of the flag, a 300 ms flight to the right picks it up.
        place(ace, theFlag()->getActualPos() - vec2(80, 0));
        fly(ace, 300, right);
        ASSERT_EQ(theFlag()->getMount(), ace->ship()) << run;
        for(uint32_t i = 0; i < 3 && !gameType()->isGameOver(); i++)
        {
            // Zone 2 reads -1 after its capture because that capture completes the set, and the
            // touchdown resets every zone.
            place(ace, zone(i)->getExtent().getCenter() - vec2(320, 0));
            fly(ace, 400, right);
            ASSERT_EQ(zone(i)->getTeam(), i == 2 ? -1 : 0) << run << " " << i;
        }
    }
    EXPECT_TRUE(gameType()->isGameOver());
    EXPECT_EQ(teamScore(0), 4);
    EXPECT_EQ(bob->messages(), (std::vector<std::string>{
                                   "Ace of team Blue has the flag!",
                                   "Ace captured an unclaimed zone!",
                                   "Ace captured an unclaimed zone!",
                                   "Ace captured an unclaimed zone!",
                                   "Team Blue scored a touchdown!",
                                   "Ace of team Blue has the flag!",
                                   "Ace captured an unclaimed zone!",
                                   "Team Blue wins the game!",
                               }));
}

} // namespace
