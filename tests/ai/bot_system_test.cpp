// The bot system in matches: bots joining through the balancing as bot
// connections with their profiles, the level start's set-up, the choice of a
// bot for a voice order, the taunts with their draws, and the list of live
// bot ships.
#include "sim_objects/force_field_projector.h"
#include "sim_objects/turret.h"
#include "tests/ai/nav_runner.h"
#include "tests/modes/map_object_support.h"

#include <gtest/gtest.h>

namespace
{

using namespace nav_test;
using match_test::MatchClient;
using map_test::arena;
using map_test::onlyObjectOf;

const char* const two_teams = "GameType 10 8\n"
                              "Team Blue 0 0 1\n"
                              "Team Red 1 0 0\n"
                              "Spawn 0 -10 0\n"
                              "Spawn 1 10 0\n";

class BotSystemTest : public NavRunner
{
protected:
    void hostLevel(const std::string& text)
    {
        writeLevel("level.txt", text);
        host("level.txt");
    }
    // The client's ship, still at position.
    static void place(GameConnection* client, const vec2& position)
    {
        shipOf(client)->setActualPos(position, false);
        shipOf(client)->setVelocity(vec2());
    }
    static AIShip* botShip(GameConnection* bot) { return dynamic_cast<AIShip*>(shipOf(bot)); }
};

// Balancing makes bot connections: no socket, no calls, a profile drawn at
// the set difficulty, named and coloured after it, and a bot ship from it.
TEST_F(BotSystemTest, BotsJoinThroughTheBalancingWithTheirProfiles)
{
    useBots(2);
    gameServices().settings.botDifficulty = 2;
    hostLevel(two_teams);
    ASSERT_EQ(botsOf().size(), 4u);
    EXPECT_EQ(server->getBotCount(), 4);
    EXPECT_EQ(profiles.getPlayingIDs().size(), 4u);
    for(uint32_t row : profiles.getPlayingIDs())
        EXPECT_LE(row, 48u) << "advanced rows";
    runFor(100);
    for(AIConnection* robo : botsOf())
    {
        SCOPED_TRACE(nameOf(robo));
        EXPECT_TRUE(robo->isBotAI());
        EXPECT_FALSE(robo->canPostNetEvent());
        AIProfile* const profile = robo->getProfile();
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(robo->getClientName(), profile->mName);
        EXPECT_EQ(robo->getClientShipColor(), profile->mColorIndex);
        EXPECT_TRUE(robo->getShipObjectName().length() == 0);
        AIShip* const ship = botShip(robo);
        ASSERT_NE(ship, nullptr);
        EXPECT_EQ(ship->getProfile(), profile);
        EXPECT_EQ(ship->getPlayerName(), profile->mName);
        EXPECT_EQ(ship->getDefaultShipColorIndex(), profile->mColorIndex);
        EXPECT_EQ(ship->getTeam(), robo->getClientRef()->team);
    }
    EXPECT_EQ(bots.getShips().size(), 4u);

    // A human on team 0 takes a bot's place; its row is free again.
    MatchClient* const human = join("Human", 0);
    EXPECT_EQ(botsOf(0).size(), 1u);
    EXPECT_EQ(profiles.getPlayingIDs().size(), 3u);
    leave(human);
    EXPECT_EQ(botsOf(0).size(), 2u);
    EXPECT_EQ(profiles.getPlayingIDs().size(), 4u);

    // A level change ends every bot; the next level draws new ones.
    server->cycleLevel(0);
    EXPECT_EQ(botsOf().size(), 4u);
    EXPECT_EQ(profiles.getPlayingIDs().size(), 4u);
    runFor(1600);
    EXPECT_EQ(bots.getShips().size(), 4u) << "the old ships went with their level";
}

// At each level start: the graph only with bots on; always the hint paths
// (designer paths with points) and the attack points each engineered object
// keeps (within 200 units of a projector, none for a turret).
TEST_F(BotSystemTest, TheLevelStartSetsUpTheGraphHintPathsAndAttackPoints)
{
    const std::string level = arena("ForceFieldProjector 0 -930 0\nTurret 1 930 0\n"
                                    "AttackPoint -800 0\nAttackPoint -700 0\nAttackPoint 850 0\n");
    for(const bool on : {false, true})
    {
        SCOPED_TRACE(on ? "bots on" : "bots off");
        useBots();
        gameServices().settings.botsEnabled = on;
        graph.destroy();
        writeLevel("plain.txt", level);
        writeLevel("hinted.txt", level + "GraphPath\nGraphPath 0 0 100 100\n");
        host("plain.txt hinted.txt");
        EXPECT_EQ(graph.getNodeCount() > 0, on);
        EXPECT_TRUE(graph.getHintPaths().is_empty()) << "no designer path";
        ForceFieldProjector* const projector = onlyObjectOf<ForceFieldProjector>(server);
        ASSERT_NE(projector, nullptr);
        const array<vec2>& points = projector->getAttackPoints();
        EXPECT_EQ(std::vector<vec2>(points.begin(), points.end()), std::vector<vec2>{vec2(-800, 0)});
        EXPECT_TRUE(onlyObjectOf<Turret>(server)->getAttackPoints().is_empty());

        server->cycleLevel(1);
        ASSERT_EQ(graph.getHintPaths().size(), 1u) << "the path without points is left out";
        EXPECT_EQ(positions(graph.getHintPaths()[0].getSteps()), (std::vector<vec2>{vec2(0, 0), vec2(100, 100)}));
        clients.clear();
        delete server;
        server = nullptr;
    }
}

// "Help!" and "Repair me.": the nearest bot of the asker's team that is free
// for the order; the list of bots stays sorted nearest the asker.
TEST_F(BotSystemTest, AVoiceOrderGoesToTheNearestFreeBotOfTheAskersTeam)
{
    useBots(3);
    hostLevel(two_teams);
    MatchClient* const asker = join("Asker", 0);
    runFor(100);
    AIConnection* const near = bot(0, 0);
    AIConnection* const far = bot(0, 1);
    ASSERT_NE(far, nullptr);
    place(asker, vec2(0, 0));
    place(near, vec2(300, 0));
    place(far, vec2(0, -900));
    place(bot(1, 0), vec2(100, 0));
    place(bot(1, 1), vec2(0, 5000));
    place(bot(1, 2), vec2(5000, 0));

    EXPECT_EQ(bots.findAIEscorter(asker->ship()), botShip(near)) << "the nearer of two, not the other team's";
    EXPECT_EQ(bots.getShips()[0], botShip(bot(1, 0))) << "sorted nearest first";
    EXPECT_EQ(bots.getShips()[1], botShip(near));
    EXPECT_EQ(bots.findAIRepairer(asker->ship()), botShip(near));

    botShip(near)->setShipEscort(shipOf(bot(1, 0)));
    EXPECT_EQ(bots.findAIEscorter(asker->ship()), botShip(far)) << "a bot escorting someone is skipped";
    EXPECT_EQ(bots.findAIRepairer(asker->ship()), botShip(near)) << "but may still repair";
    botShip(near)->setShipEscort(nullptr);

    killBy(near, nullptr);
    EXPECT_EQ(bots.findAIEscorter(asker->ship()), botShip(far)) << "a wreck is never chosen";
    botShip(far)->setRepairShip(shipOf(bot(1, 1)));
    EXPECT_EQ(bots.findAIRepairer(asker->ship()), nullptr) << "no bot of the team is free";
}

// The voice orders reach the bot through the game type: 30 for an escort,
// 50 for a repairer while the asker is damaged.
TEST_F(BotSystemTest, VoiceOrdersHandTheAskerToTheBot)
{
    useBots(2);
    writeLevel("ctf.txt", "CTFGameType 10 3\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 -10 0\nSpawn 1 10 0\n");
    host("ctf.txt");
    MatchClient* const asker = join("Asker", 0);
    runFor(100);
    AIShip* const helper = botShip(bot(0));
    ASSERT_NE(helper, nullptr);
    gameType()->processVOCommand(asker, 30);
    EXPECT_EQ(helper->getShipEscort(), asker->ship());
    gameType()->processVOCommand(asker, 50);
    EXPECT_EQ(helper->getRepairShip(), nullptr) << "an undamaged asker calls no repairer";
    fly(asker, 2000);
    DamageInfo hit{};
    hit.damageAmount = 0.25f;
    asker->ship()->damageObject(&hit);
    gameType()->processVOCommand(asker, 50);
    EXPECT_EQ(helper->getRepairShip(), asker->ship());
}

// Each taunt draws twice: 1..10 (sent only on 1, the chance being 0.1), then
// the line. A bot killing itself taunts for the kill, then for the death.
TEST_F(BotSystemTest, TauntsDrawTwiceAndReachEveryClient)
{
    useBots(2);
    gameServices().settings.botChat = true;
    hostLevel(two_teams);
    MatchClient* const mate = join("Mate", 0);
    MatchClient* const enemy = join("Enemy", 1);
    AIConnection* const robo = bot(0);
    runFor(100);
    const std::string sender = "\"" + nameOf(robo) + "\", ";
    struct Case
    {
        const char* name;
        std::function<void()> act;
        std::initializer_list<uint32_t> draws;
        std::vector<std::string> chat;
    };
    const Case cases[] = {
        {"kill, sent", [&] { kill(enemy, robo); }, {0, 1},
         {"rpc_s2cDisplayChatMessageSTE(true, 0, 46, " + sender + "\"Come get some!\")"}},
        {"kill, not sent", [&] { kill(enemy, robo); }, {5, 4}, {}},
        {"death", [&] { kill(robo, enemy); }, {10, 3},
         {"rpc_s2cDisplayChatMessageSTE(true, 0, 4, " + sender + "\"Duh\")"}},
        {"self-kill: the kill first", [&] { killBy(robo, shipOf(robo)); }, {0, 4, 0, 0},
         {"rpc_s2cDisplayChatMessageSTE(true, 0, 43, " + sender + "\"I've had worse.\")",
          "rpc_s2cDisplayChatMessageSTE(true, 0, 1, " + sender + "\"Shazbot!\")"}},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        runFor(1600);
        ASSERT_NE(shipOf(robo), nullptr);
        ASSERT_NE(enemy->ship(), nullptr);
        mate->forget();
        enemy->forget();
        random.scriptIntegers(c.draws);
        c.act();
        EXPECT_TRUE(random.bytes.empty()) << "every draw taken";
        EXPECT_EQ(enemy->received("rpc_s2cDisplayChatMessageSTE"), c.chat);
        EXPECT_EQ(mate->received("rpc_s2cDisplayChatMessageSTE"), c.chat);
    }

    mate->forget();
    enemy->forget();
    robo->quickChat(false, "Cover me", 55);
    EXPECT_EQ(mate->received("rpc_s2cDisplayChatMessageSTE"),
              std::vector<std::string>{"rpc_s2cDisplayChatMessageSTE(false, 0, 55, " + sender + "\"Cover me\")"});
    EXPECT_TRUE(enemy->received("rpc_s2cDisplayChatMessageSTE").empty()) << "a team line stays in the team";
    EXPECT_EQ(robo->get_queued_call_count(), 1u) << "a bot's connection holds only its replication start";
}

// removeShip moves the last listed ship into the gap; an unlisted ship
// changes nothing. A bot ship leaves the list when it is freed.
TEST_F(BotSystemTest, ShipsLeaveTheListByMovingTheLastIntoTheirPlace)
{
    AISystem system;
    AIShip* const ships[4] = {new AIShip(), new AIShip(), new AIShip(), new AIShip()};
    for(int i = 0; i < 3; i++)
        system.addShip(ships[i]);
    system.removeShip(ships[3]);
    EXPECT_EQ(std::vector<AIShip*>(system.getShips().begin(), system.getShips().end()),
              (std::vector<AIShip*>{ships[0], ships[1], ships[2]}));
    system.removeShip(ships[0]);
    EXPECT_EQ(std::vector<AIShip*>(system.getShips().begin(), system.getShips().end()),
              (std::vector<AIShip*>{ships[2], ships[1]}));
    system.removeShip(ships[1]);
    system.removeShip(ships[1]);
    EXPECT_EQ(std::vector<AIShip*>(system.getShips().begin(), system.getShips().end()),
              std::vector<AIShip*>{ships[2]});
    for(AIShip* ship : ships)
        delete ship;

    useBots(1);
    hostLevel(two_teams);
    runFor(100);
    ASSERT_EQ(bots.getShips().size(), 2u);
    AIShip* const going = botShip(bot(0));
    killBy(bot(0), nullptr);
    EXPECT_EQ(bots.getShips().size(), 2u) << "a wreck stays listed";
    runFor(1500);
    EXPECT_EQ(bots.getShips().size(), 3u) << "the wreck and the new ship";
    runFor(100);
    EXPECT_EQ(bots.getShips().size(), 2u);
    for(AIShip* ship : bots.getShips())
        EXPECT_NE(ship, going);
}

// A level without a "Team" line gets the default team with its task manager,
// with or without a game-type line; its bots live and die without trouble.
TEST_F(BotSystemTest, ALevelWithoutTeamsRunsWithBots)
{
    for(const char* text : {"GameType 10 8\nSpawn 0 0 0\n", "BotsPerTeam 2\n"})
    {
        SCOPED_TRACE(text);
        useBots(2);
        hostLevel(text);
        ASSERT_NE(gameType()->getAITaskManager(0), nullptr);
        EXPECT_EQ(botsOf(0).size(), 2u);
        runFor(100);
        for(AIConnection* robo : botsOf())
            killBy(robo, nullptr);
        runFor(3000);
        EXPECT_EQ(bots.getShips().size(), 2u);
        clients.clear();
        delete server;
        server = nullptr;
    }
}

} // namespace
