#pragma once
// Two endpoints of a game session in one process, over real UDP on
// 127.0.0.1: a server game with a game type that spawns each joining client's
// ship at once, and a client game that ticks the way the client does (a move
// per tick, queued and run on the client's own ship, the other objects run on
// from what the server sent). Ticks follow the real clock, as the program's
// main loop does, and every wait is bounded.

#include "core/random_generator.h"
#include "core/type_database.h"
#include "game/client_ref.h"
#include "game/client_session.h"
#include "game/game_connection.h"
#include "game/game_net_interface.h"
#include "game/game_type.h"
#include "game/intern.h"
#include "game/net_class_registry.h"
#include "game/server_game.h"
#include "game/ship.h"
#include "notify_sockets/notify_socket.h"
#include "tests/game/ship_world.h"

#include <functional>
#include <thread>

namespace game_test
{

// Puts every joining client on a team and gives it a ship at once; every
// replicable object is in every client's scope.
class SessionGameType : public GameType
{
public:
    void serverAddClient(GameConnection* connection, int32_t team) override
    {
        connection->set_scope_object(this);
        ClientRef* const record = connection->getClientRef();
        const int32_t teams = int32_t(mGame->getScoreboard().teamCount());
        if(record)
            record->team = team >= 0 && team < teams ? team : 0;
        spawn(connection);
    }
    void perform_scope_query(replicant_connection* connection) override
    {
        for(GameObject* object : mGame->getGameObjectList())
            if(object != this && object->is_replicable())
                connection->object_in_scope(object);
    }
    void spawn(GameConnection* connection)
    {
        ClientRef* const record = connection->getClientRef();
        Ship* const ship = new(__FILE__, __LINE__)
            Ship(connection->getClientName(), record ? record->team : 0, connection->getClientShipColor(), spawnPoint, 1);
        ship->addToGame(mGame);
        connection->setControlObject(ship);
        ship->setOwner(connection);
        ships.push_back(ship);
    }

    vec2 spawnPoint = vec2(0, 0);
    std::vector<safe_ptr<Ship>> ships;
};

// The client side of the game: the tick of the client game with a move the
// test sets, and the session that holds its connection to the server.
class TestClientGame : public Game, public ClientSession
{
public:
    TestClientGame() : Game(address(named_address::localhost, 0)) {}
    bool isServer() override { return false; }

    GameConnection* getConnectionToServer() override { return connection.get_pointer(); }
    void setConnectionToServer(GameConnection* made) override
    {
        EXPECT_TRUE(connection.is_null()) << "a second connection to a server";
        connection = made;
    }
    void returnToMainMenu() override {}
    void setMOTD(const char*) override {}

    void idle(uint32_t ms) override
    {
        mCurrentTime += ms;
        getNetInterface()->process_socket();
        if(ms > Move::max_wire_time)
            ms = Move::max_wire_time;
        if(connection.is_valid())
            runObjects(ms);
        processDeleteList(ms);
        getNetInterface()->check_for_packet_sends();
    }

    void runObjects(uint32_t ms)
    {
        Move move = input;
        move.time = ms;
        connection->addPendingMove(move);
        move.prepare();
        GameObject* const control = connection->getControlObject();
        for(uint32_t i = 0; i < mGameObjects.size(); i++)
        {
            GameObject* const object = mGameObjects[i];
            if(object->isDeleted())
                continue;
            if(object == control)
            {
                object->setCurrentMove(move);
                object->idle(ClientIdleControlMain);
                continue;
            }
            Move own = object->getCurrentMove();
            own.time = ms;
            object->setCurrentMove(own);
            object->idle(ClientIdleMainRemote);
        }
    }

    Move input;
    ref_ptr<GameConnection> connection;
};

class LoopbackSession : public testing::Test
{
protected:
    LoopbackSession()
    {
        engine.set_current_on_thread();
        register_orvane_net_classes(db);
        gameServices().typeDatabase = &db;
        gameServices().random = &random;
    }
    ~LoopbackSession() override
    {
        if(clientGame)
            clientGame->connection = nullptr;
        delete clientGame;
        delete server;
        gameServices() = GameServices();
    }

    // A server on 127.0.0.1 with one team (or two) and the session game type.
    void host(uint32_t maxPlayers = 8, uint32_t teams = 1)
    {
        server = new(__FILE__, __LINE__) ServerGame(address(named_address::localhost, 0), maxPlayers, "test");
        gameServices().serverGame = server;
        gameType = new(__FILE__, __LINE__) SessionGameType();
        gameType->addToGame(server);
        for(uint32_t i = 0; i < teams; i++)
        {
            Team team;
            team.name = orvane::intern(i == 0 ? "Blue" : "Red");
            team.spawnPoints.push_back(vec2(0, 0));
            server->getScoreboard().addTeam(team);
        }
        serverAddress = server->getNetInterface()->get_socket()->get_first_bound_interface_address();
    }

    // A client game joining the server as name; loss and lag are simulated
    // on the client's connection (both directions of its packets).
    GameConnection* join(const char* name, float loss = 0, uint32_t lagMs = 0)
    {
        if(!clientGame)
        {
            clientGame = new(__FILE__, __LINE__) TestClientGame();
            gameServices().clientGame = clientGame;
        }
        ref_ptr<GameConnection> connection = new(__FILE__, __LINE__) GameConnection(true);
        connection->setClientName(name);
        connection->set_simulated_net_params(loss, lagMs);
        EXPECT_TRUE(clientGame->getNetInterface()->connect(serverAddress, connection));
        clientGame->connection = connection;
        return connection;
    }

    // Ticks both games by the real time that passed (at least 10 ms a tick)
    // until done() or the time limit.
    bool runUntil(const std::function<bool()>& done, int64_t limitMs = 20000)
    {
        const int64_t start = orvane::time::get_monotonic().get_milliseconds();
        int64_t last = start;
        for(;;)
        {
            const int64_t now = orvane::time::get_monotonic().get_milliseconds();
            if(now - start > limitMs)
                return false;
            if(now - last < 10)
            {
                std::this_thread::yield();
                continue;
            }
            const uint32_t ms = uint32_t(now - last);
            last = now;
            if(server)
                server->idle(ms);
            if(clientGame)
                clientGame->idle(ms);
            if(done())
                return true;
        }
    }

    // Runs for ms of real time.
    void runFor(int64_t ms)
    {
        const int64_t end = orvane::time::get_monotonic().get_milliseconds() + ms;
        runUntil([&] { return orvane::time::get_monotonic().get_milliseconds() >= end; }, ms + 1000);
    }

    Ship* serverShip() { return gameType->ships.empty() ? nullptr : gameType->ships.back().get_pointer(); }
    Ship* clientShip()
    {
        GameConnection* const connection = client();
        return connection ? dynamic_cast<Ship*>(connection->getControlObject()) : nullptr;
    }
    GameConnection* client() { return clientGame ? clientGame->connection.get_pointer() : nullptr; }

    context engine;
    type_database db{&engine};
    random_generator random;
    ServerGame* server = nullptr;
    SessionGameType* gameType = nullptr;
    TestClientGame* clientGame = nullptr;
    address serverAddress;
    RecordingScreens screens;
};

} // namespace game_test
