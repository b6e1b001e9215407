#pragma once
// SoccerBallItem: the ball of soccer. A solid round item that ships push by
// flying into it and by shooting it. On the server it remembers the player
// whose ship touched or hit it last; when it enters a goal zone, the soccer
// game type scores the goal, and for the next 1500 ms the ball slows down and
// scores nothing more, then it goes back to its place at rest.
//
// Level line: "SoccerBallItem x y" (grid units): its place, and home.
// Replicated (class "SoccerBallItem", indexed, no fields of its own): the
// place and motion as every item. The goal timer and the last player are the
// server's.
//
// Lifetime: per level. It joins the game type once (GameTypeMember), as the
// game type's ball only where that is a soccer game type. Main thread only.

#include "core/indexed_string.h"
#include "game/item.h"
#include "game/timer.h"
#include "modes/game_type_member.h"

namespace orvane
{

class SoccerBallItem : public Item, public GameTypeMember
{
public:
    static constexpr float ball_radius = 30.0f;
    static constexpr float ball_mass = 4.0f;
    // After a goal: the pause before the ball goes home, and the share of its
    // speed it loses per second meanwhile.
    static constexpr uint32_t goal_pause_ms = 1500;
    static constexpr float goal_damping_per_second = 0.98f;
    // The share of a hit's impulse that pushes the ball.
    static constexpr float push_share = 0.3f;

    explicit SoccerBallItem(const vec2& position = vec2());

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    // Joins the game type (an item of interest on the server).
    void onAddedToGame(Game* game) override;
    // The goal pause and its slowing, then the item's motion.
    void idle(IdleCallPath path) override;
    // Solid for everything; on the server a ship becomes the last player and
    // a goal zone takes a goal unless the goal pause runs.
    bool collide(GameObject* other) override;
    // A push away from the hit; a ship that hits it becomes the last player.
    void damageObject(DamageInfo* damage) override;
    // The item's place, which is also home.
    void processArguments(int32_t argc, const char** argv) override;
    // A white circle of the ball's radius.
    void renderItem(const vec2& position) override;

    // Back home, at rest.
    void sendHome();

    const vec2& getHomePos() const { return mHomePos; }
    // ms left of the goal pause; 0 while play is on.
    uint32_t getGoalPauseLeft() const { return mGoalTimer.getCurrent(); }
    // Empty until a ship touches or hits the ball.
    const indexed_string& getLastPlayer() const { return mLastPlayer; }

protected:
    void registerWith(GameType* gameType) override;

private:
    void touchGoal(GameObject* zone);
    // Slows the ball for dt ms of the goal pause.
    void dampen(uint32_t dt);

    vec2 mHomePos;
    Timer mGoalTimer;
    indexed_string mLastPlayer;
};

} // namespace orvane
