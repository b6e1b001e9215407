// What the plain game type sends a client, over 127.0.0.1: the game type
// itself, the objects every client sees, and the client's own ship once the
// client is ready; nothing else.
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

TEST_F(PlainGameType, SendsItselfTheObjectsEveryoneSeesAndOnceTheClientIsReadyItsShip)
{
    hostPlain();
    RepairItem* const seenByAll = new(__FILE__, __LINE__) RepairItem(vec2(100, 100));
    seenByAll->addToGame(server);
    seenByAll->setScopeAlways();
    (new(__FILE__, __LINE__) RepairItem(vec2(300, 300)))->addToGame(server);
    join("Plain");
    ASSERT_TRUE(runUntil([&] { return clientGame->getGameType() && clientCount<RepairItem>() == 1; }));

    GameConnection* const hosted = GameConnection::getClientList();
    ASSERT_NE(hosted, nullptr);
    Ship* const ship = new(__FILE__, __LINE__) Ship(hosted->getClientName(), 0, 0, vec2(0, 0), 1);
    ship->addToGame(server);
    hosted->setControlObject(ship);
    ship->setOwner(hosted);
    runFor(300);
    EXPECT_EQ(clientCount<Ship>(), 0) << "not before the client is ready";

    hosted->getClientRef()->readyForRegularGhosts = true;
    ASSERT_TRUE(runUntil([&] { return clientShip() != nullptr; }));
    EXPECT_EQ(clientCount<RepairItem>(), 1) << "an object off the list is never sent";
}
