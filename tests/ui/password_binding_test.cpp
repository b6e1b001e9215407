// A server password goes to the server it was typed for and to no other:
// two servers on 127.0.0.1 that ask for the same password, a client game
// with the real screens, and real UDP between them.

#include "game/game_connection.h"
#include "game/main.h"
#include "game/server_game.h"
#include "notify_sockets/notify_socket.h"
#include "tests/e2e/test_client.h"
#include "tests/lumarc/gl_recorder.h"
#include "tests/support/real_time_ticks.h"
#include "tests/ui/screens_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace orvane;
using namespace ui_test;

namespace
{

class PasswordBinding : public ScreensTest
{
protected:
    PasswordBinding()
    {
        gameServices().screens = &screens;
        gameServices().settings.serverPassword = "s3cret";
    }
    ~PasswordBinding() override
    {
        delete first;
        delete second;
        gameServices().settings.serverPassword = "";
    }

    ServerGame* host(const char* name)
    {
        return new(__FILE__, __LINE__) ServerGame(address(named_address::localhost, 0), 8, name);
    }
    static address where(ServerGame* server)
    {
        return server->getNetInterface()->get_socket()->get_first_bound_interface_address();
    }

    // Ticks the servers and the client by the real time that passes until
    // done() or 10 s.
    bool runUntil(const std::function<bool()>& done)
    {
        return orvane::test::tick_real_time_until(
            done,
            [&](uint32_t ms) {
                first->idle(ms);
                second->idle(ms);
                client.game->idle(ms);
            },
            10000);
    }

    // The client game, its session and the game's classes (the client's
    // own stand-in screens replaced by the real ones above).
    e2e::TestClient client{"Bob"};
    ServerGame* first = host("first");
    ServerGame* second = host("second");
};

TEST_F(PasswordBinding, APasswordTypedForOneServerIsNeverSentToAnother)
{
    joinGame(where(first), 0, false);
    ASSERT_TRUE(runUntil([&] { return current() == &screens.passwordEntry; })) << "the first server asks";
    EXPECT_EQ(screens.passwordEntry.getConnectServer(), where(first));
    type(screens.passwordEntry, "s3cret");
    screens.passwordEntry.onKeyDown(key_return);
    EXPECT_EQ(current(), &screens.gameScreen);
    ASSERT_TRUE(runUntil([&] { return client.established(); })) << "the password joins the first server";
    EXPECT_EQ(first->getPlayerCount(), 1u);

    // The second server takes the same password, so it would let the
    // client in if the password were sent there.
    endGame();
    joinGame(where(second), 0, false);
    ASSERT_TRUE(runUntil([&] { return current() == &screens.passwordEntry; })) << "the second server asks too";
    EXPECT_EQ(screens.passwordEntry.getConnectServer(), where(second));
    EXPECT_EQ(second->getPlayerCount(), 0u);
    EXPECT_FALSE(client.established());
}

// A wrong password: the server asks again, and the screen says it refused
// the one typed; the first time it asks, it says nothing of the kind.
TEST_F(PasswordBinding, AWrongPasswordIsSaidToBeWrong)
{
    joinGame(where(first), 0, false);
    ASSERT_TRUE(runUntil([&] { return current() == &screens.passwordEntry; }));
    EXPECT_FALSE(screens.passwordEntry.wasRefused()) << "no password was sent yet";
    type(screens.passwordEntry, "guess");
    screens.passwordEntry.onKeyDown(key_return);
    ASSERT_TRUE(runUntil([&] { return current() == &screens.passwordEntry; })) << "the server asks again";
    EXPECT_TRUE(screens.passwordEntry.wasRefused());
    vantel_test::TextSpy spy;
    orvane::test::gl_recorder gl(false);
    screens.passwordEntry.render();
    EXPECT_EQ(spy.find("The server did not accept that password.").text, "The server did not accept that password.");
    type(screens.passwordEntry, "s3cret");
    screens.passwordEntry.onKeyDown(key_return);
    ASSERT_TRUE(runUntil([&] { return client.established(); }));
}

// The connect request's bytes: with no screens, or with a password typed
// for another server, the request is the one an empty password makes.
TEST_F(PasswordBinding, OnlyTheRequestToThatServerCarriesThePassword)
{
    const address typedFor(named_address::localhost, 28001);
    const address other(named_address::localhost, 28002);
    auto request = [](const address& to) {
        ref_ptr<GameConnection> connection = new(__FILE__, __LINE__) GameConnection(true);
        connection->setClientName("Bob");
        connection->set_remote_address(to);
        packet_stream stream(packet_stream::max_datagram_size);
        connection->write_connect_request(stream);
        return std::string(reinterpret_cast<const char*>(stream.get_buffer()), stream.get_next_byte_position());
    };
    gameServices().screens = nullptr;
    const std::string unscreened = request(other);
    gameServices().screens = &screens;
    EXPECT_EQ(request(other), unscreened) << "no password typed yet";
    screens.showPasswordEntry(typedFor);
    type(screens.passwordEntry, "s3cret");
    EXPECT_EQ(request(other), unscreened);
    const std::string carrying = request(typedFor);
    EXPECT_NE(carrying, unscreened);
    EXPECT_NE(carrying.find("s3cret"), std::string::npos);
}

} // namespace
