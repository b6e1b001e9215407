/*
 * Scores soccer goals and keeps the zones and ball that the overlay points at. Zones arrive
 * through addZone and the ball through setBall, called by SoccerBallItem::registerWith, on server
 * and client alike. validateLevel drops zones with no team. When the ball reports a goal,
 * scoreGoal turns the last player's name into a scoreboard record and picks between crediting that
 * player's team and giving a point to every other team. collectObjectiveArrows reads the same
 * lists on each client.
 */
#include "modes/soccer_game_type.h"

#include "core/log.h"
#include "core/type_database.h"
#include "game/client_ref.h"
#include "game/game.h"
#include "game/intern.h"
#include "game/scoreboard.h"
#include "modes/flag_mode_rules.h"
#include "modes/goal_zone.h"
#include "modes/level_object_checks.h"
#include "modes/mode_messages.h"
#include "modes/soccer_ball_item.h"

namespace orvane
{

SoccerGameType::SoccerGameType()
{
    mGameTypeString = intern("Soccer");
    mInstructionString = intern("Push the ball into the opposing team's goal.");
}

void SoccerGameType::register_class(type_database& db)
{
    db.begin_class("SoccerGameType", get_global_type_record<SoccerGameType>(), get_global_type_record<GameType>(),
                   true);
    db.end_class();
}

void SoccerGameType::onAddedToGame(Game* game)
{
    GameType::onAddedToGame(game);
    // Only a client copy needs this: its zones and ball may have been replicated before the game
    // type itself.
    if(is_replicant())
        joinWaitingMembers(game);
}

void SoccerGameType::validateLevel(const char* file_name)
{
    GameType::validateLevel(file_name);
    removeNeutralZones(file_name);
}

void SoccerGameType::removeNeutralZones(const char* file_name)
{
    for(GoalZone* zone : mZones)
        if(zone && !zone->isDeleted() && zone->getTeam() == -1)
        {
            ORVANE_LOG("orvane_game", "Level %s: a neutral GoalZone removed; a soccer goal belongs to a team",
                       file_name);
            removeFromLevel(zone);
        }
}

void SoccerGameType::addZone(GoalZone* zone)
{
    // Zones are not checked for duplicates; a zone added twice gets two arrows.
    mZones.push_back(safe_ptr<GoalZone>(zone));
}

void SoccerGameType::setBall(SoccerBallItem* ball)
{
    // A later ball replaces an earlier one, which then gets no arrow.
    mBall = ball;
}

// ---- Goals ----------------------------------------------------------------------------------

// The team points come first: the goal that reaches the score limit ends the
// match, and the goal's message follows the winner's.
void SoccerGameType::scoreGoal(const indexed_string& lastPlayer, int32_t team)
{
    Scoreboard& scoreboard = getScoreboard();
    // Example: a zone of team 3 in a two-team level finds no team, so the goal is only logged.
    if(!scoreboard.findTeam(team))
    {
        ORVANE_LOG("orvane_game", "A goal into a zone of team %d, which the level does not have, scores nothing",
                   team);
        return;
    }
    // An empty name skips the lookup; a name with no record, such as a player who has left, also
    // gives no scorer.
    ClientRef* const scorer = !lastPlayer.c_str()[0] ? nullptr : scoreboard.findClientRef(lastPlayer);
    const int32_t scorerTeam = scorer ? scorer->team : -1;
    // Both an own goal and a goal with no known scorer reward every other team instead of the
    // scorer.
    if(scorerTeam == -1 || scorerTeam == team)
    {
        pointToEveryOtherTeam(team);
        if(scorer)
            announce(this, FlagCaptureSound, "%e0 scored a goal for the other team%e1!",
                     {scorer->name, intern(scoreboard.teamCount() > 2 ? "s" : "")});
        else
            announce(this, FlagCaptureSound, "A goal was scored on team %e0!", {teamName(this, team)});
        return;
    }
    // The scoring player gains goal_score (5) and their team one point.
    scorer->score += goal_score;
    addTeamPoints(this, scorerTeam, 1);
    announce(this, FlagCaptureSound, "%e0 scored a goal on team %e1!", {scorer->name, teamName(this, team)});
}

void SoccerGameType::pointToEveryOtherTeam(int32_t team)
{
    // Teams are taken as indices 0 .. teamCount-1; with three teams and a goal on team 1, teams 0
    // and then 2 each gain a point.
    for(int32_t other = 0; other < int32_t(getScoreboard().teamCount()); other++)
        if(other != team)
            addTeamPoints(this, other, 1);
}

// ---- The overlay -------------------------------------------------------------------------------

void SoccerGameType::collectObjectiveArrows(GameObject* controlled, array<ObjectiveArrow>& arrows)
{
    if(!controlled)
        return;
    for(GoalZone* zone : mZones)
        if(zone && zone->getTeam() != controlled->getTeam())
            arrows.push_back(ObjectiveArrow{zone, getTeamColor(zone->getTeam()), 1.0f});
    // The ball's pointer clears once it is gone; then no ball arrow is added.
    if(SoccerBallItem* const ball = mBall)
        arrows.push_back(ObjectiveArrow{ball, getTeamColor(-1), 1.0f});
}

} // namespace orvane
