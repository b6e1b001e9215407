#pragma once
// The screens with a client game on 127.0.0.1 whose connection to the server
// keeps every call instead of sending it (game_test::RecordingConnection):
// how the screens' remote calls are read back. The connection exists from
// the start; connect() makes it established.

#include "client/client_game.h"
#include "core/context.h"
#include "core/type_database.h"
#include "game/game_connection.h"
#include "game/game_services.h"
#include "game/net_class_registry.h"
#include "tests/game/ship_world.h"
#include "tests/ui/screens_fixture.h"

#include <memory>

namespace ui_test
{

class ClientGameScreensTest : public ScreensTest
{
protected:
    ClientGameScreensTest()
    {
        engine.set_current_on_thread();
        orvane::register_orvane_net_classes(db);
        orvane::gameServices().typeDatabase = &db;
        screens.install();
        client = std::make_unique<orvane::ClientGame>(orvane::address(orvane::named_address::localhost, 0), nullptr,
                                                      nullptr);
        orvane::gameServices().clientGame = client.get();
        orvane::gameServices().clientSession = client.get();
        server = new(__FILE__, __LINE__) game_test::RecordingConnection();
        client->setConnectionToServer(server);
    }
    ~ClientGameScreensTest() override
    {
        client = nullptr;
        server = nullptr;
        screens.release();
        orvane::gameServices() = orvane::GameServices();
    }

    void connect() { server->set_connection_state(orvane::connection_established); }

    orvane::context engine;
    orvane::type_database db{&engine};
    std::unique_ptr<orvane::ClientGame> client;
    orvane::ref_ptr<game_test::RecordingConnection> server;
};

} // namespace ui_test
