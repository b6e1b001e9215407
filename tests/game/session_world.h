#pragma once
// Two endpoints of a game session in one process, over real UDP on
// 127.0.0.1: a server game with a game type that spawns each joining client's
// ship at once, and the client game (without effects or a screen deformer),
// whose move each tick is the one the test's screens hold. Ticks follow the
// real clock, as the program's main loop does, and every wait is bounded.

#include "client/client_game.h"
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

    // The process's client game, made once.
    ClientGame* makeClientGame()
    {
        if(!clientGame)
        {
            clientGame = new(__FILE__, __LINE__) ClientGame(address(named_address::localhost, 0), nullptr, nullptr);
            gameServices().clientGame = clientGame;
            gameServices().clientSession = clientGame;
        }
        return clientGame;
    }

    // The client game joining the server as name; loss and lag are simulated
    // on the client's connection (both directions of its packets). A
    // connection held before must have ended.
    GameConnection* join(const char* name, float loss = 0, uint32_t lagMs = 0)
    {
        makeClientGame();
        ref_ptr<GameConnection> connection = new(__FILE__, __LINE__) GameConnection(true);
        connection->setClientName(name);
        connection->set_simulated_net_params(loss, lagMs);
        clientGame->setConnectionToServer(connection);
        EXPECT_TRUE(clientGame->getNetInterface()->connect(serverAddress, connection));
        return connection;
    }

    // The client game ends its connection to the server, as ending the
    // game does on the player's side.
    void leave()
    {
        if(GameConnection* const connection = client())
        {
            ref_ptr<byte_buffer> reason = new(__FILE__, __LINE__) byte_buffer("");
            clientGame->getNetInterface()->disconnect(connection, reason);
        }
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
    GameConnection* client() { return clientGame ? clientGame->getConnectionToServer() : nullptr; }

    context engine;
    type_database db{&engine};
    random_generator random;
    ServerGame* server = nullptr;
    SessionGameType* gameType = nullptr;
    ClientGame* clientGame = nullptr;
    address serverAddress;
    RecordingScreens screens;
};

} // namespace game_test
