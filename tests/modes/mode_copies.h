#pragma once
// A server game and a client game joined by replication, with the modes'
// classes registered: for checks of what clients make of the modes' objects.

#include "core/type_database.h"
#include "game/game.h"
#include "game/game_services.h"
#include "game/net_class_registry.h"
#include "modes/mode_classes.h"
#include "tests/game/game_test_support.h"
#include "tests/game/replicated_copy.h"

#include <gtest/gtest.h>

namespace match_test
{

// A game on the client side: no server duties and no tick of its own (the
// tests drive the copies).
class ClientGame : public orvane::Game
{
public:
    ClientGame() : Game(orvane::address(orvane::named_address::localhost, 0)) {}
    bool isServer() override { return false; }
    void idle(uint32_t) override {}
};

class ModeCopies : public testing::Test
{
protected:
    ModeCopies()
    {
        engine.set_current_on_thread();
        orvane::registerGameModeClasses();
        orvane::register_orvane_net_classes(db);
        orvane::gameServices() = orvane::GameServices();
        orvane::gameServices().typeDatabase = &db;
        serverGame = new(__FILE__, __LINE__) game_test::TestGame();
        clientGame = new(__FILE__, __LINE__) ClientGame();
        copies = new game_test::ReplicatedCopies(db, clientGame);
    }
    ~ModeCopies() override
    {
        delete copies;
        delete clientGame;
        delete serverGame;
        orvane::gameServices() = orvane::GameServices();
    }

    orvane::context engine;
    orvane::type_database db{&engine};
    game_test::TestGame* serverGame;
    ClientGame* clientGame;
    game_test::ReplicatedCopies* copies;
};

} // namespace match_test
