// What the plain game type sends a client, over 127.0.0.1: the game type
// itself, the objects every client sees, the client's own ship and what it
// sees; nothing far away.
#include "game/pickup_item.h"
#include "tests/game/session_world.h"

using namespace game_test;

namespace
{

class PlainGameType : public LoopbackSession
{
protected:
    // A server game with the plain game type and one team.
    void hostPlain()
    {
        server = new(__FILE__, __LINE__) ServerGame(address(named_address::localhost, 0), 8, "plain");
        gameServices().serverGame = server;
        (new(__FILE__, __LINE__) GameType())->addToGame(server);
        Team team;
        team.name = intern("Foo!");
        team.spawnPoints.push_back(vec2(0, 0));
        server->getScoreboard().addTeam(team);
        serverAddress = server->getNetInterface()->get_socket()->get_first_bound_interface_address();
    }

    template <class T> int clientCount()
    {
        int count = 0;
        for(GameObject* object : clientGame->getGameObjectList())
            count += dynamic_cast<T*>(object) != nullptr;
        return count;
    }
};

} // namespace

TEST_F(PlainGameType, SendsItselfTheObjectsEveryoneSeesAndWhatItsShipSees)
{
    hostPlain();
    RepairItem* const seenByAll = new(__FILE__, __LINE__) RepairItem(vec2(100000, 100000));
    seenByAll->addToGame(server);
    seenByAll->setScopeAlways();
    (new(__FILE__, __LINE__) RepairItem(vec2(-100000, -100000)))->addToGame(server);
    (new(__FILE__, __LINE__) RepairItem(vec2(200, 200)))->addToGame(server);
    join("Plain");

    // The game type spawns the client's ship once the client has the level;
    // the ship then sees the item near the spawn point.
    ASSERT_TRUE(runUntil([&] { return clientShip() != nullptr && clientCount<RepairItem>() == 2; }));
    runFor(300);
    EXPECT_NE(clientGame->getGameType(), nullptr);
    EXPECT_EQ(clientCount<RepairItem>(), 2) << "an object far from the ship and off the list is never sent";
}
