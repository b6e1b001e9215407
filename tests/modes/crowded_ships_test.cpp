// Crowded ships: many ships on one spawn point push one another, and the
// server's tick must stay bounded however they are flown. Pushes are counted,
// not timed: one top-level move has a fixed budget of them.
#include "core/packet_stream.h"
#include "game/control_object_connection.h"
#include "game/move_object.h"
#include "tests/modes/match_runner.h"
#include "tests/support/source_path.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

using namespace match_test;

namespace
{

std::string repositoryFile(const std::string& name)
{
    std::ifstream in(orvane::test::beside_source(__FILE__, "../../" + name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A move a player might hold: any thrust, aim, shot and first module.
Move randomMove(std::mt19937& random)
{
    const auto level = [&](uint32_t levels) { return float(random() % levels) / float(levels - 1); };
    Move move;
    move.left = level(16);
    move.right = level(16);
    move.up = level(16);
    move.down = level(16);
    move.angle = level(1000) * 6.28f;
    move.fire = random() % 2;
    move.module0 = random() % 2;
    move.time = MatchRunner::tick_ms;
    return move;
}

// The most the wire form carries: full thrust on a diagonal and every
// button; the angle and the time vary with each move sent.
Move extremeMove(std::mt19937& random)
{
    Move move;
    move.left = float(random() % 2);
    move.right = 1.0f - float(move.left);
    move.up = float(random() % 2);
    move.down = 1.0f - float(move.up);
    move.fire = move.module0 = move.module1 = true;
    return move;
}

// Angles no client sends, and the edges of the range.
const float wild_angles[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -1e38f, 3e38f, -0.0f, 6.2831855f};

class CrowdedShips : public MatchRunner
{
public:
    // The moving objects of the game.
    std::vector<MoveObject*> movers() const
    {
        std::vector<MoveObject*> found;
        for(GameObject* object : server->getGameObjectList())
            if(MoveObject* const mover = dynamic_cast<MoveObject*>(object); mover && !mover->isDeleted())
                found.push_back(mover);
        return found;
    }

    // The pushes of one server tick; every state of every moving object
    // stays finite.
    uint64_t tickCountingPushes()
    {
        const uint64_t before = MoveObject::getPushCount();
        tick();
        for(MoveObject* mover : movers())
            for(uint32_t state = 0; state < MoveObject::MoveStateCount; state++)
            {
                const MoveObject::MoveState& s = mover->getMoveState(state);
                EXPECT_TRUE(s.pos.isFinite() && s.vel.isFinite()) << "state " << state;
            }
        return MoveObject::getPushCount() - before;
    }

    // The most pushes a tick may make: each moving object's move, and each
    // move a client sent, spends at most its own budget.
    uint64_t pushBound(uint32_t clientMoves) const
    {
        return uint64_t(movers().size() + clientMoves) * MoveObject::max_pushes_per_move;
    }
};

} // namespace

// A level the level reader's fuzzing found: a turret's shot sends an item
// into three ships on one point, which once pushed one another for more than
// 20 s in a single tick. It is read as the reader takes outside text.
TEST_F(CrowdedShips, TheCascadeLevelPlaysItsTicksWithinThePushBudget)
{
    const std::string level = repositoryFile("tests/modes/levels/push_cascade_level.txt");
    ASSERT_FALSE(level.empty());
    server = new(__FILE__, __LINE__) ServerGame(address(named_address::localhost, 0), 128, "cascade");
    server->loadLevel("none");
    server->parseArgs(level.c_str());
    server->getGameType()->validateLevel("cascade");
    ASSERT_GE(movers().size(), 4u);
    for(int i = 0; i < 50; i++)
        EXPECT_LE(tickCountingPushes(), pushBound(0)) << "tick " << i;
    server->endLevel();
}

// Eight ships on one spawn point, flown by the most extreme moves the wire
// form carries, by random moves, or not at all.
TEST_F(CrowdedShips, EightShipsOnOneSpawnPointSeparateWithinThePushBudget)
{
    writeLevel("crowd.txt", "GridSize 100\nGameType 10\nTeam Blue 0 0 1\nSpawn 0 0 0\n"
                            "Void -4 -4 4 -4 4 4 -4 4 -4 -4\n");
    host("crowd.txt");
    std::vector<MatchClient*> players;
    std::vector<ref_ptr<ControlObjectConnection>> senders;
    for(int i = 0; i < 8; i++)
    {
        players.push_back(join(("Pilot " + std::to_string(i)).c_str(), 0));
        senders.push_back(new(__FILE__, __LINE__) ControlObjectConnection(true));
    }
    ASSERT_TRUE(runUntil(
        [&] { return std::all_of(players.begin(), players.end(), [](MatchClient* p) { return p->ship(); }); },
        1000));

    // Each player's moves go out as a client's packet does and are read by
    // the server end of its connection.
    const auto send = [&](uint32_t player, const Move& move) {
        senders[player]->addPendingMove(move);
        packet_stream stream(packet_stream::max_datagram_size);
        packet_notify* const record = senders[player]->alloc_notify();
        senders[player]->write_packet(stream, record);
        senders[player]->packet_received(record);
        delete record;
        stream.set_bit_position(0);
        players[player]->read_packet(stream);
    };
    // Pilot 0 flies extreme moves, pilot 1 random ones from the start; the
    // others send nothing for the first half, as players who joined and
    // wait, then random moves too. A player holds a move for a while, as
    // keys are held: a new one every 50 ticks on average.
    std::mt19937 random(37);
    std::vector<Move> held(players.size());
    const uint32_t ticks = 3000;
    for(uint32_t t = 0; t < ticks; t++)
    {
        for(uint32_t player = 0; player < players.size(); player++)
        {
            if(player >= 2 && t < ticks / 2)
                continue;
            if(random() % 50 == 0 || t == 0 || t == ticks / 2)
                held[player] = player == 0 ? extremeMove(random) : randomMove(random);
            Move sent = held[player];
            if(player == 0)
            {
                sent.angle = wild_angles[t % std::size(wild_angles)];
                sent.time = t % 3 == 0 ? Move::max_wire_time : t % 3;
            }
            // The last four seconds without shots: a ship shot down comes
            // back on the spawn point, and gets time to fly off it.
            sent.fire = sent.fire && t + 400 < ticks;
            send(player, sent);
        }
        ASSERT_LE(tickCountingPushes(), pushBound(uint32_t(players.size()))) << "tick " << t;
    }

    // The crowd has spread out: no two ships overlap.
    for(size_t a = 0; a < players.size(); a++)
        for(size_t b = a + 1; b < players.size(); b++)
        {
            const float apart = (players[a]->ship()->getActualPos() - players[b]->ship()->getActualPos()).len();
            EXPECT_GE(apart, 2 * Ship::ship_radius - 1.0f) << "ships " << a << " and " << b;
        }
}

