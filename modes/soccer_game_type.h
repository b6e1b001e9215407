#pragma once
// SoccerGameType: teams push one ball into each other's goal zones. When
// the ball enters a team's goal, the last player who touched it scores for
// their team and gains 5 points; an own goal, or a goal nobody is known to
// have pushed, gives a point to every other team. The ball itself notices
// the goal (SoccerBallItem); this class keeps the zones and the ball and
// scores.
//
// Replicated (class "SoccerGameType", indexed, no fields of its own): each
// client's copy holds the same zones and ball, for its overlay.
//
// Lifetime: per level; the zones and the ball are held through safe
// pointers. Main thread only.

#include "core/array.h"
#include "core/indexed_string.h"
#include "game/game_type.h"
#include "modes/objective_arrow.h"

namespace orvane
{

class SoccerBallItem;

class SoccerGameType : public GameType
{
public:
    // A goal's points for the scoring player.
    static constexpr int32_t goal_score = 5;

    SoccerGameType();

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    // Zones and a ball that arrived before this client copy join it now.
    void onAddedToGame(Game* game) override;
    // After the base checks, neutral goal zones leave the level: no team
    // could concede a goal there.
    void validateLevel(const char* file_name) override;

    void addZone(GoalZone* zone) override;
    // The last ball to join is the level's ball.
    void setBall(SoccerBallItem* ball);
    // Server: the ball entered the goal of team; lastPlayer (may be empty)
    // touched it last.
    void scoreGoal(const indexed_string& lastPlayer, int32_t team);

    // ---- The overlay (client) ----------------------------------------------------------
    // With a controlled object, an arrow to every other team's goal in its
    // colour and one to the ball in the neutral colour.
    void collectObjectiveArrows(GameObject* controlled, array<ObjectiveArrow>& arrows);
    // The objective arrows and the base overlay.
    void renderInterfaceOverlay(bool scoreboardKey) override;

    const array<safe_ptr<GoalZone>>& getZones() const { return mZones; }
    SoccerBallItem* getBall() const { return mBall; }

private:
    // Every team but team gains a point, in team order.
    void pointToEveryOtherTeam(int32_t team);
    void removeNeutralZones(const char* file_name);

    array<safe_ptr<GoalZone>> mZones;
    safe_ptr<SoccerBallItem> mBall;
};

} // namespace orvane
