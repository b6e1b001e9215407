// A client and a server in one process over 127.0.0.1: joining and the
// refusals of the connect request, flying a ship with prediction and
// correction, and a client leaving or timing out.
#include "tests/game/session_world.h"

#include <cmath>

using namespace game_test;

namespace
{

using Sessions = LoopbackSession;

TEST_F(Sessions, AClientJoinsAndFliesWithNoCorrectionOnALosslessLink)
{
    host();
    join("Ace");
    ASSERT_TRUE(runUntil([&] { return clientShip() != nullptr; })) << "the server's first packets name the ship";
    EXPECT_EQ(screens.corrections, 1u) << "the first correction hands the client its ship";
    EXPECT_EQ(server->getPlayerCount(), 1u);
    EXPECT_STREQ(GameConnection::getClientList()->getClientName().c_str(), "Ace");

    // Thrust, turn and fire for a while; the prediction never needs fixing.
    screens.input.right = 1;
    screens.input.down = 0.5f;
    screens.input.angle = 0.7f;
    screens.input.fire = true;
    runFor(600);
    screens.input = Move();
    screens.input.up = 1;
    screens.input.module0 = true;
    runFor(400);
    const int32_t spent = 100000 - clientShip()->getEnergy();
    EXPECT_GT(spent, 0) << "shots and boost cost energy";

    // At rest with full energy again, both ends hold the same ship.
    screens.input = Move();
    ASSERT_TRUE(runUntil([&] { return serverShip()->getEnergy() == 100000 && clientShip()->getEnergy() == 100000; }));
    runFor(200);
    EXPECT_EQ(screens.corrections, 1u);
    EXPECT_EQ(clientShip()->getActualPos(), serverShip()->getActualPos());
    EXPECT_EQ(clientShip()->getActualVel(), serverShip()->getActualVel());
    EXPECT_GT(clientShip()->getActualPos().len(), 200) << "the ship flew";
}

} // namespace

namespace
{

TEST_F(Sessions, WithLossAndLagCorrectionsStayFewAndTheShipsAgreeOnceInputStops)
{
    host();
    join("Lossy", 0.15f, 40);
    ASSERT_TRUE(runUntil([&] { return clientShip() != nullptr; }, 30000));
    const uint32_t first = screens.corrections;
    for(int leg = 0; leg < 4; leg++)
    {
        screens.input = Move();
        screens.input.right = leg % 2 ? 1 : 0;
        screens.input.left = leg % 2 ? 0 : 1;
        screens.input.down = 0.5f;
        screens.input.angle = float(leg);
        screens.input.fire = true;
        runFor(400);
    }
    const uint32_t whileFlying = screens.corrections - first;
    RecordProperty("corrections_while_flying", int(whileFlying));
    screens.input = Move();
    ASSERT_TRUE(runUntil([&] {
        return serverShip()->getEnergy() == 100000 && clientShip()->getEnergy() == 100000 &&
               clientShip()->getActualPos() == serverShip()->getActualPos();
    }));
    runFor(300);
    EXPECT_EQ(clientShip()->getActualPos(), serverShip()->getActualPos());
    EXPECT_LE(whileFlying, 16u) << "moves ride in three packets: a correction needs three losses in a row";
}

TEST_F(Sessions, AWrongPasswordShowsThePasswordScreenAndTheRightOneInAnyCaseJoins)
{
    host();
    gameServices().settings.serverPassword = "Orbit";
    screens.password = "orbiter";
    join("Guest");
    ASSERT_TRUE(runUntil([&] { return !screens.screensShown.empty(); }));
    EXPECT_EQ(screens.screensShown, std::vector<std::string>{"password"});
    EXPECT_EQ(client(), nullptr) << "the refused connection is gone";
    EXPECT_EQ(screens.passwordServer, serverAddress) << "the screen asks again at that server";
    EXPECT_EQ(server->getPlayerCount(), 0u);

    screens.password = "ORBIT";
    join("Guest");
    ASSERT_TRUE(runUntil([&] { return server->getPlayerCount() == 1; }));
}

TEST_F(Sessions, AClientThatLeavesIsGoneFromTheServer)
{
    host();
    GameConnection* const connection = join("Brief");
    ASSERT_TRUE(runUntil([&] { return clientShip() != nullptr; }));
    safe_ptr<Ship> ship = serverShip();
    ref_ptr<byte_buffer> reason = new(__FILE__, __LINE__) byte_buffer("");
    connection->disconnect(reason);
    ASSERT_TRUE(runUntil([&] { return server->getPlayerCount() == 0; }));
    EXPECT_EQ(server->getScoreboard().getClientCount(), 0u);
    EXPECT_TRUE(ship->isDestroyed());
    EXPECT_EQ(GameConnection::getClientList(), nullptr);
}

} // namespace
