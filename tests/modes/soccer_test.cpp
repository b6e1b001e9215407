// Soccer on the match runner: goals, own goals and goals nobody pushed, the
// goal pause, the push of a hit, the objective arrows, a ball outside
// soccer, a ball's client copy, and a match flown to the score limit.
#include "modes/soccer_ball_item.h"
#include "modes/soccer_game_type.h"
#include "game/damage_info.h"
#include "game/projectile.h"
#include "tests/game/game_test_support.h"
#include "tests/modes/flag_mode_runner.h"
#include "tests/modes/mode_copies.h"
#include "tests/support/source_path.h"

using namespace match_test;

namespace
{

// Blue's goal on the left, Red's on the right, the ball in the middle.
std::string pitch(const std::string& header = "SoccerGameType 10 8", const std::string& extraTeams = "")
{
    // Goal zone 0 lies left of x -10.5 and goal 1 right of 10.5, with the ball at the origin.
    // extraTeams goes after Red so an added team becomes team 2, and Spawn 2 serves it.
    return header + "\nTeam Blue 0 0 1\nTeam Red 1 0 0\n" + extraTeams +
           "Spawn 0 -6 0\nSpawn 1 6 0\nSpawn 2 0 6\n"
           "GoalZone 0 -12 -2 -10.5 -2 -10.5 2 -12 2\n"
           "GoalZone 1 10.5 -2 12 -2 12 2 10.5 2\n"
           "SoccerBallItem 0 0\n";
}

class Soccer : public FlagModeRunner<SoccerGameType>
{
public:
    void hostPitch(const std::string& text = pitch())
    {
        // Ace is on team 0 and Bob on team 1. forget drops the join messages so tests compare only
        // what follows.
        hostLevel(text);
        ace = player("Ace", 0);
        bob = player("Bob", 1);
        ace->forget();
        bob->forget();
    }
    SoccerBallItem* ball() const { return mode()->getBall(); }
    GoalZone* goal(uint32_t index) const { return mode()->getZones()[index]; }

    MatchClient* ace = nullptr;
    MatchClient* bob = nullptr;
};

TEST_F(Soccer, TheShippedLevel)
{
    // The shipped level is copied from the source tree into levels/ so host can load it by name.
    system(("cp " + orvane::test::beside_source(__FILE__, "../../levels/soccer1.txt") + " levels/").c_str());
    host("soccer1.txt");
    ASSERT_NE(mode(), nullptr);
    EXPECT_EQ(mode()->getScoreLimit(), 5);
    ASSERT_EQ(mode()->getZones().size(), 2u);
    EXPECT_EQ(goal(0)->getTeam(), 0);
    EXPECT_EQ(goal(1)->getTeam(), 1);
    ASSERT_NE(ball(), nullptr);
    EXPECT_EQ(ball()->getHomePos(), vec2(0, 0));
    // Both bits of the mask and ItemType must be set.
    EXPECT_EQ(ball()->getObjectTypeMask() & (0x80002000u | ItemType), 0x80002000u | ItemType);
    ASSERT_EQ(mode()->getItemsOfInterest().size(), 1u);
    // The ball is the level's only item of interest.
    EXPECT_EQ(mode()->getItemsOfInterest()[0].item.get_pointer(), ball());
    EXPECT_FALSE(logged("Invalid object type"));
}

TEST_F(Soccer, Goals)
{
    struct Case
    {
        const char* name;
        const char* extraTeams;
        // The ship that touched the ball last (null: none), and the goal.
        MatchClient* Soccer::*pusher;
        uint32_t goal;
        bool pusherLeft;
        std::vector<int32_t> teamScores;
        int32_t pusherScore;
        const char* call;
        const char* text;
    } const cases[] = {
        {"a goal", "", &Soccer::ace, 1, false, {1, 0}, 5,
         "rpc_s2cDisplayMessageE(6, 24, \"%e0 scored a goal on team %e1!\", [\"Ace\", \"Red\"])",
         "Ace scored a goal on team Red!"},
        {"an own goal", "", &Soccer::bob, 1, false, {1, 0}, 0,
         "rpc_s2cDisplayMessageE(6, 24, \"%e0 scored a goal for the other team%e1!\", [\"Bob\", \"\"])",
         "Bob scored a goal for the other team!"},
        {"an own goal with three teams", "Team Green 0 1 0\n", &Soccer::bob, 1, false, {1, 0, 1}, 0,
         "rpc_s2cDisplayMessageE(6, 24, \"%e0 scored a goal for the other team%e1!\", [\"Bob\", \"s\"])",
         "Bob scored a goal for the other teams!"},
        {"nobody touched the ball", "Team Green 0 1 0\n", nullptr, 0, false, {0, 1, 1}, 0,
         "rpc_s2cDisplayMessageE(6, 24, \"A goal was scored on team %e0!\", [\"Blue\"])",
         "A goal was scored on team Blue!"},
        {"the pusher left", "", &Soccer::ace, 1, true, {1, 0}, 0,
         "rpc_s2cDisplayMessageE(6, 24, \"A goal was scored on team %e0!\", [\"Red\"])",
         "A goal was scored on team Red!"},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        hostPitch(pitch("SoccerGameType 10 8", c.extraTeams));
        MatchClient* const watcher = player("Cal", 0);
        watcher->forget();
        // The member pointer picks ace or bob on this fixture; a null pointer means nobody touched
        // the ball.
        MatchClient* const pusher = c.pusher ? this->*c.pusher : nullptr;
        if(pusher)
            ball()->collide(pusher->ship());
        if(c.pusherLeft)
            leave(pusher);
        ball()->collide(goal(c.goal));
        std::vector<int32_t> scores;
        for(uint32_t team = 0; team < scoreboard().teamCount(); team++)
            scores.push_back(teamScore(team));
        EXPECT_EQ(scores, c.teamScores);
        if(pusher && !c.pusherLeft)
        {
            EXPECT_EQ(pusher->record()->score, c.pusherScore);
        }
        EXPECT_EQ(watcher->received("rpc_s2cDisplayMessageE"), std::vector<std::string>{c.call});
        EXPECT_EQ(watcher->messages(), std::vector<std::string>{c.text});
        // Each case hosts its own pitch, so the clients and server are torn down before the next
        // one.
        clients.clear();
        delete server;
        server = nullptr;
    }
}

TEST_F(Soccer, AfterAGoalTheBallSlowsThenGoesHomeAtRest)
{
    hostPitch();
    ball()->collide(ace->ship());
    ball()->setActualPos(goal(1)->getExtent().getCenter());
    ball()->setActualVel(vec2(100, 0));
    ball()->collide(goal(1));
    EXPECT_EQ(teamScore(0), 1);
    // The goal starts a 1500 ms pause.
    EXPECT_EQ(ball()->getGoalPauseLeft(), 1500u);
    tick();
    // One 10 ms tick leaves 100 × (1 − 0.0098) = 99.02.
    EXPECT_FLOAT_EQ(ball()->getActualVel().x, 100 * (1 - 0.98f * 0.01f)) << "about 1 % per 10 ms";
    runFor(700);
    ball()->collide(goal(1));
    ball()->collide(goal(0));
    // Collisions with either goal during the pause score nothing.
    EXPECT_EQ(teamScore(0), 1) << "no second goal during the pause";
    EXPECT_EQ(teamScore(1), 0);
    runFor(780);
    // 10 + 700 + 780 = 1490 ms of the 1500-ms pause have passed, so the ball is not home yet.
    EXPECT_NE(ball()->getActualPos(), vec2(0, 0));
    tick();
    // The tick that ends the pause puts the ball home at rest.
    EXPECT_EQ(ball()->getActualPos(), vec2(0, 0));
    EXPECT_EQ(ball()->getActualVel(), vec2());
    EXPECT_EQ(ball()->getGoalPauseLeft(), 0u);
    EXPECT_STREQ(ball()->getLastPlayer().c_str(), "Ace") << "the last player outlasts the goal";
    ball()->collide(goal(1));
    EXPECT_EQ(teamScore(0), 2) << "play is on again";
}

TEST_F(Soccer, AHitPushesTheBallAlongTheLineToItsCentre)
{
    hostPitch();
    struct Case
    {
        const char* name;
        vec2 hitPoint;
        vec2 impulse;
        vec2 velocity;
        vec2 expected;
    } const cases[] = {
        {"head on", vec2(-30, 0), vec2(100, 0), vec2(), vec2(30, 0)},
        {"only the part along the line", vec2(-30, 0), vec2(100, 50), vec2(), vec2(30, 0)},
        {"less the ball's own motion", vec2(-30, 0), vec2(100, 0), vec2(40, 10), vec2(58, 10)},
        {"from the side", vec2(0, 30), vec2(0, -200), vec2(), vec2(0, -60)},
        {"at the centre nothing", vec2(0, 0), vec2(100, 0), vec2(5, 5), vec2(5, 5)},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ball()->setActualPos(vec2());
        ball()->setActualVel(c.velocity);
        DamageInfo hit{};
        hit.collisionPoint = c.hitPoint;
        hit.impulseVector = c.impulse;
        hit.damagingObject = nullptr;
        ball()->damageObject(&hit);
        EXPECT_NEAR(ball()->getActualVel().x, c.expected.x, 1e-4);
        EXPECT_NEAR(ball()->getActualVel().y, c.expected.y, 1e-4);
    }
}

TEST_F(Soccer, ShipsMakeTheLastPlayerButTheirShotsDoNot)
{
    hostPitch();
    DamageInfo hit{};
    hit.collisionPoint = vec2(-30, 0);
    hit.impulseVector = vec2(100, 0);
    hit.damagingObject = ace->ship();
    ball()->damageObject(&hit);
    EXPECT_STREQ(ball()->getLastPlayer().c_str(), "Ace");
    // Bob owns the shot, yet a shot's hit leaves the last player as it was.
    Projectile* const shot = new(__FILE__, __LINE__) Projectile(0, vec2(), vec2(), 0, bob->ship());
    hit.damagingObject = shot;
    ball()->damageObject(&hit);
    EXPECT_STREQ(ball()->getLastPlayer().c_str(), "Ace");
    // The shot was never added to a game, so the test deletes it itself.
    delete shot;
    ball()->collide(bob->ship());
    EXPECT_STREQ(ball()->getLastPlayer().c_str(), "Bob");
}

TEST_F(Soccer, ArrowsToTheOtherGoalsAndTheBall)
{
    hostPitch(pitch("SoccerGameType 10 8", "Team Green 0 1 0\n"));
    array<ObjectiveArrow> arrows;
    // With no ship there are no arrows.
    mode()->collectObjectiveArrows(nullptr, arrows);
    EXPECT_TRUE(arrows.is_empty());
    mode()->collectObjectiveArrows(ace->ship(), arrows);
    // For Ace on team 0, Red's goal comes first, then the ball; Green has no goal zone, so there
    // is no arrow for it.
    ASSERT_EQ(arrows.size(), 2u);
    EXPECT_EQ(arrows[0].target, goal(1));
    EXPECT_EQ(rgb(arrows[0].color), rgb(Color(1, 0, 0)));
    EXPECT_EQ(arrows[1].target, ball());
    EXPECT_EQ(rgb(arrows[1].color), rgb(mode()->getTeamColor(-1)));
    EXPECT_EQ(arrows[1].alpha, 1.0f);
}

TEST_F(Soccer, NeutralGoalsAndEarlyBallsLeaveTheLevel)
{
    // The ball line before the game type is dropped, and the trailing GoalZone for team -1 is
    // neutral.
    hostLevel("SoccerBallItem 0 0\n" + pitch() + "GoalZone -1 -1 -1 1 -1 1 1 -1 1\n");
    EXPECT_TRUE(logged("SoccerBallItem comes before the level's game type; the line is ignored"));
    EXPECT_TRUE(logged("a neutral GoalZone removed"));
    runFor(10);
    EXPECT_EQ(mode()->getZones().size(), 3u);
    // The neutral zone leaves a null slot, so the list still counts three.
    EXPECT_EQ(goal(2), nullptr);
    ASSERT_NE(ball(), nullptr);
    EXPECT_EQ(ball()->getHomePos(), vec2(0, 0));
}

TEST_F(Soccer, ABallOutsideSoccerScoresNothing)
{
    writeLevel("retrieve.txt", "RetrieveGameType 10 8\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 0 0\nSpawn 1 0 0\n"
                               "GoalZone 1 10.5 -2 12 -2 12 2 10.5 2\nSoccerBallItem 0 0\n");
    host("retrieve.txt");
    EXPECT_TRUE(logged("A SoccerBallItem in a level that is not soccer scores no goals"));
    SoccerBallItem* found = nullptr;
    GoalZone* zone = nullptr;
    for(GameObject* object : server->getGameObjectList())
    {
        // Each pointer keeps the first object of its type found.
        found = found ? found : dynamic_cast<SoccerBallItem*>(object);
        zone = zone ? zone : dynamic_cast<GoalZone*>(object);
    }
    ASSERT_NE(found, nullptr);
    ASSERT_NE(zone, nullptr);
    found->collide(zone);
    EXPECT_EQ(scoreboard().getTeam(0).score, 0);
    // No pause starts, since no goal was scored.
    EXPECT_EQ(found->getGoalPauseLeft(), 0u);
}

// Flown: Ace lines up behind the ball and flies it into Red's goal; after
// the pause the ball is home, and the second goal reaches the limit.
TEST_F(Soccer, AMatchToTheScoreLimit)
{
    // A score limit of 2 ends the match on the second goal.
    hostPitch(pitch("SoccerGameType 10 2"));
    Move right;
    right.right = 1.0f;
    for(int goalNumber = 1; goalNumber <= 2; goalNumber++)
    {
        ASSERT_EQ(ball()->getActualPos(), vec2(0, 0));
        // Ace starts 100 units left of the ball and flies right, toward Red's goal.
        ball()->setActualPos(vec2(2200, 0));
        place(ace, vec2(2100, 0));
        const bool scored = runUntil(
            [&] {
                // Each round flies 10 ms until the team score reaches this goal's number, giving
                // up after 3000 ms.
                fly(ace, 10, right);
                return teamScore(0) == goalNumber;
            },
            3000);
        ASSERT_TRUE(scored) << goalNumber;
        // 1500 ms covers the goal pause, so the ball is home for the next round's assert.
        runFor(1500);
    }
    EXPECT_TRUE(gameType()->isGameOver());
    // Two goals at 5 points each.
    EXPECT_EQ(ace->record()->score, 10);
    EXPECT_EQ(bob->messages(), (std::vector<std::string>{"Ace scored a goal on team Red!", "Team Blue wins the game!",
                                                         "Ace scored a goal on team Red!"}));
}

// ---- On a client ------------------------------------------------------------------------------

using SoccerCopies = ModeCopies;

TEST_F(SoccerCopies, ABallArrivingBeforeTheGameTypeJoinsItOnce)
{
    SoccerGameType* const mode = new(__FILE__, __LINE__) SoccerGameType();
    mode->addToGame(serverGame);
    SoccerBallItem* const ball = new(__FILE__, __LINE__) SoccerBallItem(vec2(10, 20));
    ball->addToGame(serverGame);
    // The server mode takes the ball as it is added.
    ASSERT_EQ(mode->getBall(), ball);

    SoccerBallItem* const ballCopy = copies->copy_of(ball);
    ASSERT_NE(ballCopy, nullptr);
    EXPECT_EQ(ballCopy->getActualPos(), vec2(10, 20));
    SoccerGameType* const modeCopy = copies->copy_of(mode);
    ASSERT_NE(modeCopy, nullptr);
    // On the client the mode copy links to the ball copy, not to the server's ball.
    EXPECT_EQ(modeCopy->getBall(), ballCopy);
    EXPECT_TRUE(modeCopy->getItemsOfInterest().is_empty()) << "items of interest are the server's";
}

} // namespace
