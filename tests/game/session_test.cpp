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
    clientGame->input.right = 1;
    clientGame->input.down = 0.5f;
    clientGame->input.angle = 0.7f;
    clientGame->input.fire = true;
    runFor(600);
    clientGame->input = Move();
    clientGame->input.up = 1;
    clientGame->input.module0 = true;
    runFor(400);
    const int32_t spent = 100000 - clientShip()->getEnergy();
    EXPECT_GT(spent, 0) << "shots and boost cost energy";

    // At rest with full energy again, both ends hold the same ship.
    clientGame->input = Move();
    ASSERT_TRUE(runUntil([&] { return serverShip()->getEnergy() == 100000 && clientShip()->getEnergy() == 100000; }));
    runFor(200);
    EXPECT_EQ(screens.corrections, 1u);
    EXPECT_EQ(clientShip()->getActualPos(), serverShip()->getActualPos());
    EXPECT_EQ(clientShip()->getActualVel(), serverShip()->getActualVel());
    EXPECT_GT(clientShip()->getActualPos().len(), 200) << "the ship flew";
}

} // namespace
