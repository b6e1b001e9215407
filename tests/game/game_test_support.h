#pragma once
// What the game-world tests share: a game on a current engine context, and
// small object classes (walls, balls, recorders of damage and contacts).

#include "core/context.h"
#include "core/memory_functions.h"
#include "game/game.h"
#include "game/game_object.h"
#include "game/game_services.h"
#include "game/game_sound.h"
#include "game/move_object.h"

#include "core/log.h"
#include "tests/support/log_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace game_test
{

using namespace orvane;

// A game that does nothing of its own on a tick, bound to a free port of
// 127.0.0.1.
class TestGame : public Game
{
public:
    TestGame() : Game(address(named_address::localhost, 0)) {}
    bool isServer() override { return true; }
    void idle(uint32_t milliseconds) override { mCurrentTime += milliseconds; }
};

// A context made current for the test, and a game over it.
class GameFixture : public testing::Test
{
protected:
    GameFixture()
    {
        engine.set_current_on_thread();
        game = new(__FILE__, __LINE__) TestGame();
    }
    ~GameFixture() override { delete game; }

    context engine;
    TestGame* game = nullptr;
};

// A convex polygon, wound as the game's polygons are: a wall unless told
// otherwise.
class TestPolygon : public GameObject
{
public:
    explicit TestPolygon(std::vector<vec2> points, uint32_t mask = BarrierType) : points(std::move(points))
    {
        mObjectTypeMask = mask;
        Rect extent(this->points[0], this->points[0]);
        for(const vec2& point : this->points)
            extent.unionPoint(point);
        setExtent(extent);
    }

    bool getCollisionPoly(array<vec2>& polygon) override
    {
        for(const vec2& point : points)
            polygon.push_back(point);
        return true;
    }
    bool collide(GameObject*) override { return true; }

    std::vector<vec2> points;
};

// The corners of the box min..max in the game's winding (clockwise with y
// pointing down): outward edge normals, inside tests <= 0.
inline std::vector<vec2> boxCorners(vec2 min, vec2 max)
{
    return {min, vec2(max.x, min.y), max, vec2(min.x, max.y)};
}

// The axis-aligned box min..max as a wall.
inline TestPolygon* makeBox(Game* game, vec2 min, vec2 max, uint32_t mask = BarrierType)
{
    TestPolygon* const box = new(__FILE__, __LINE__) TestPolygon(boxCorners(min, max), mask);
    box->addToGame(game);
    return box;
}

// A moving circle that records damage and contacts, with a settable collide
// answer.
class TestBall : public MoveObject
{
public:
    explicit TestBall(vec2 position = vec2(), float radius = 10, vec2 velocity = vec2())
        : MoveObject(position, radius, 1)
    {
        mObjectTypeMask = MoveableType | ShipType;
        for(MoveState& state : mMoveState)
            state.vel = velocity;
        updateExtent();
    }

    type_record* get_type_record() const override { return get_global_type_record(this); }

    bool collide(GameObject* other) override
    {
        touched.push_back(other);
        return solid;
    }
    void damageObject(DamageInfo* damage) override
    {
        damages.push_back(*damage);
        mMoveState[ActualState].vel += damage->impulseVector;
    }

    vec2 pos() { return mMoveState[ActualState].pos; }
    vec2 vel() { return mMoveState[ActualState].vel; }
    void setVel(vec2 velocity) { mMoveState[ActualState].vel = velocity; }
    void setPos(vec2 position)
    {
        mMoveState[ActualState].pos = position;
        mMoveState[RenderState].pos = position;
        updateExtent();
    }
    void setTeam(int team) { mTeam = team; }
    void setMask(uint32_t mask) { mObjectTypeMask = mask; }

    bool solid = true;
    std::vector<GameObject*> touched;
    std::vector<DamageInfo> damages;
};

inline TestBall* makeBall(Game* game, vec2 position, float radius = 10, vec2 velocity = vec2())
{
    TestBall* const ball = new(__FILE__, __LINE__) TestBall(position, radius, velocity);
    ball->addToGame(game);
    return ball;
}

// Keeps every sound the game world starts.
class RecordingSounds : public GameSoundPlayer
{
public:
    RecordingSounds() { gameServices().sounds = this; }
    ~RecordingSounds() override { gameServices().sounds = nullptr; }

    struct Played
    {
        uint32_t row;
        vec2 position;
        float gain;
    };
    void play(uint32_t row, const vec2& position, const vec2&, float gain) override
    {
        played.push_back({row, position, gain});
    }

    // A kept sound; stopped() says whether its starter stopped it.
    class Loop : public GameSound
    {
    public:
        void setMovementParams(const vec2& position, const vec2&) override { at = position; }
        void stop() override { stopped = true; }
        vec2 at;
        bool stopped = false;
    };
    ref_ptr<GameSound> start(uint32_t row, const vec2& position, const vec2&, float) override
    {
        Loop* const loop = new(__FILE__, __LINE__) Loop();
        loop->at = position;
        started.push_back({row, loop});
        return loop;
    }
    void playVoice(uint32_t pack, uint32_t clip, float) override { voices.push_back({pack, clip}); }

    class Voice : public VoicePlayback
    {
    public:
        void play(const byte_buffer& data) override
        {
            received += data.get_buffer_size();
            calls++;
        }
        bool isPlaying() override { return received > 0; }
        uint32_t received = 0; // bytes
        uint32_t calls = 0;
    };
    ref_ptr<VoicePlayback> makeVoicePlayback() override { return new(__FILE__, __LINE__) Voice(); }

    std::vector<Played> played;
    std::vector<std::pair<uint32_t, ref_ptr<Loop>>> started;
    std::vector<std::pair<uint32_t, uint32_t>> voices;
};

} // namespace game_test

namespace game_test
{

// Keeps the messages logged on the game's channel while it lives, with the
// channel on and the prefix "test".
class GameLog : public test_support::channel_messages
{
public:
    GameLog() : channel_messages("orvane_game")
    {
        ORVANE_LOG_ENABLE("orvane_game");
        orvane::_log_prefix() = "test";
    }
};

// Live blocks of the guarded heap.
inline uint32_t liveBlockCount()
{
    uint32_t count = 0;
    orvane::mem_header* const sentinel = orvane::get_alloc_list();
    for(orvane::mem_header* walk = sentinel->next; walk != sentinel; walk = walk->next)
        count++;
    return count;
}

} // namespace game_test
