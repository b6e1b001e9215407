// What game objects do differently on a client's copy: area damage only
// pushes, and bounces play their sounds.
#include "tests/game/game_test_support.h"
#include "tests/game/replicated_copy.h"

using namespace game_test;

namespace
{

// Registers TestBall as a MoveObject class and builds a second, client-side game. A
// ReplicatedCopies link turns server objects into copies in that game, and the link is deleted
// before the client game.
class ClientCopies : public GameFixture
{
protected:
    ClientCopies()
    {
        GameObject::register_class(db);
        MoveObject::register_class(db);
        db.begin_class("TestBall", get_global_type_record<TestBall>(), get_global_type_record<MoveObject>(), true);
        db.end_class();
        client_game = new(__FILE__, __LINE__) TestGame();
        link = new(__FILE__, __LINE__) ReplicatedCopies(db, client_game);
    }
    ~ClientCopies() override
    {
        delete link;
        delete client_game;
    }

    // A server ball and its copy in the client game, placed and moving.
    TestBall* client_ball(vec2 position, float radius, vec2 velocity)
    {
        // The original sits at (9000, 9000) and only the copy is moved into place, so where the
        // server ball starts does not matter here.
        TestBall* const original = makeBall(game, vec2(9000, 9000), radius);
        TestBall* const copy = link->copy_of(original);
        // A usable copy must exist, be a replicant and live in the client game.
        EXPECT_NE(copy, nullptr);
        EXPECT_TRUE(copy->is_replicant());
        EXPECT_EQ(copy->getGame(), client_game);
        copy->setPos(position);
        copy->setVel(velocity);
        return copy;
    }

    type_database db{&engine};
    TestGame* client_game = nullptr;
    ReplicatedCopies* link = nullptr;
    RecordingSounds sounds;
};

TEST_F(ClientCopies, AreaDamageOnlyPushes)
{
    TestBall* const source = client_ball(vec2(0, 0), 5, vec2());
    // The victim is an ordinary object in the client game, 80 straight along y from the blast, so
    // the whole push falls on y.
    TestBall* const victim = makeBall(client_game, vec2(0, 80), 24);
    DamageInfo blast;
    blast.damageAmount = 0.5f;
    blast.damageType = DamageInfo::ImpulseDamage;
    blast.damagingObject = nullptr;
    source->radiusDamage(vec2(0, 0), 100, 250, ShipType, blast, 2000);
    ASSERT_EQ(victim->damages.size(), 1u);
    // On the copy, the blast keeps its 2000 push but does no damage: the 0.5 amount arrives as 0.
    EXPECT_EQ(victim->damages[0].damageAmount, 0.0f);
    EXPECT_FLOAT_EQ(victim->damages[0].impulseVector.y, 2000);
}

TEST_F(ClientCopies, HardWallBouncePlaysTheWallSound)
{
    makeBox(client_game, vec2(0, -100), vec2(20, 100));
    TestBall* const ball = client_ball(vec2(-100, 5), 10, vec2(500, 0));
    // Moving at 500, the ball reaches the wall within the second. The bounce plays the wall row at
    // full gain, placed at x 0 where it met the wall.
    ball->move(1.0f, MoveObject::ActualState, false);
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0].row, uint32_t(SFXBounceWall));
    EXPECT_EQ(sounds.played[0].gain, 1.0f) << "strength 3.5";
    EXPECT_NEAR(sounds.played[0].position.x, 0, 1e-3f);
}

TEST_F(ClientCopies, SoftWallBounceIsSilent)
{
    makeBox(client_game, vec2(0, -100), vec2(20, 100));
    TestBall* const ball = client_ball(vec2(-100, 5), 10, vec2(60, 0));
    ball->move(2.0f, MoveObject::ActualState, false);
    // At 60 the bounce reflects the speed and scales it to 42, 0.7 of it, and is too soft to make
    // a sound.
    EXPECT_FLOAT_EQ(ball->vel().x, -42);
    EXPECT_TRUE(sounds.played.empty());
}

TEST_F(ClientCopies, ObjectBouncePlaysAtTheOtherObject)
{
    TestBall* const ball = client_ball(vec2(-50, 0), 10, vec2(100, 0));
    makeBall(client_game, vec2(50, 0), 10, vec2(-100, 0));
    // The balls close at 200 per second, and the sound is placed at the other ball's centre (50,
    // 0) rather than at the contact point.
    ball->move(1.0f, MoveObject::ActualState, false);
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0].row, uint32_t(SFXBounceObject));
    EXPECT_EQ(sounds.played[0].position, vec2(50, 0));
}

TEST_F(ClientCopies, WithoutAClientGameTheCopyIsRefused)
{
    // With no client game registered, the link refuses to make a copy.
    gameServices().clientGame = nullptr;
    TestBall* const original = makeBall(game, vec2(), 5);
    EXPECT_EQ(link->copy_of(original), nullptr);
}

} // namespace
