// The game type's heads-up overlay and in-game menu rows on the client.
#include "game/game_type.h"

#include "game/client_ref.h"
#include "game/client_session.h"
#include "game/flag_drawing.h"
#include "game/game.h"
#include "game/game_connection.h"
#include "game/game_services.h"
#include "game/move_object.h"
#include "game/overlay_geometry.h"
#include "game/scoreboard.h"
#include "game/team.h"
#include "lumarc/canvas.h"
#include "vantel/menu_item.h"
#include "vantel/ui_globals.h"
#include "vantel/user_interface.h"

#include <cmath>

namespace orvane
{

namespace
{

// Also passed for arrows with no label, where it goes unused.
constexpr uint32_t waypoint_label_size = 24;
constexpr int level_title_size = 30;
constexpr int level_text_size = 20;
constexpr int team_score_size = 32;
constexpr int clock_size = 20;
constexpr int talker_size = 20;
// Talker names start 150 down and step 25, so three talkers sit at 150, 175 and 200.
constexpr int talker_top = 150;
constexpr int talker_step = 25;
constexpr int notice_size = 24;
// The arrow's length along its direction and half its width.
constexpr float arrow_length = 23;
constexpr float arrow_half_width = 8;
// The label keeps this far from the arrow's tip, toward the centre.
constexpr float label_gap = 35;

const Color white(1, 1, 1);

// The connection to the server while it controls an object; else null.
GameConnection* controllingConnection()
{
    // Null without a session, a server connection, or an object it controls; both arrow functions
    // then draw nothing.
    ClientSession* const session = gameServices().clientSession;
    GameConnection* const connection = session ? session->getConnectionToServer() : nullptr;
    return connection && connection->getControlObject() ? connection : nullptr;
}

// A wreck is no ship: its pilot waits for the next one.
bool flyingAShip()
{
    GameConnection* const connection = controllingConnection();
    // A destroyed control object counts as not flying, so the no-spawn notice can show over the
    // wreck.
    return connection && !connection->getControlObject()->isDestroyed();
}

} // namespace

void GameType::renderInterfaceOverlay(bool scoreboardKey)
{
    Game* const game = gameServices().clientGame;
    if(!game)
        return;
    const UIGlobals& ui = UIGlobals::get();
    canvas& C = ui.C;

    // Each waypoint arrow is yellow, its alpha taken from the timer's current value and the
    // waypoint's duration.
    for(const Waypoint& waypoint : mWaypoints)
        renderObjectiveArrow(waypoint.position, Color(1, 1, 0),
                             waypointAlpha(waypoint.timer.getCurrent(), waypoint.duration), waypoint.text.c_str(),
                             waypoint_label_size);

    Scoreboard& board = game->getScoreboard();
    // Level info shows only while its timer is non-zero, its alpha drawn from the time left;
    // titles sit 90 and 130 below the top margin, instruction and description 90 and 60 above the
    // bottom one.
    if(const uint32_t infoLeft = mInfoDisplayTimer.getCurrent())
    {
        C.set_blend_mode(blend_mode_alpha);
        C.color(white, infoDisplayAlpha(infoLeft));
        const int bottom = ui.canvasHeight - ui.verticalMargin;
        UserInterface::drawCenteredStringf(ui.verticalMargin + 90, level_title_size, "Level: %s",
                                           board.getLevelName().c_str());
        UserInterface::drawCenteredStringf(ui.verticalMargin + 130, level_title_size, "Game Type: %s",
                                           board.getGameTypeString().c_str());
        UserInterface::drawCenteredStringf(bottom - 90, level_text_size, "%s", board.getInstructionString().c_str());
        UserInterface::drawCenteredStringf(bottom - 60, level_text_size, "%s", board.getLevelDescription().c_str());
        C.set_blend_mode(blend_mode_off);
    }

    // In the middle of the screen, which holds nothing else without a ship;
    // the scoreboard covers it.
    if(mNoSpawnPointTimer.getCurrent() && !mGameOver && !scoreboardKey && !flyingAShip())
    {
        C.color(white, 1);
        // Subtracting the text size before halving centres the notice's line vertically.
        UserInterface::drawCenteredString((ui.canvasHeight - notice_size) / 2, notice_size,
                                          mNoSpawnPointNotice.c_str());
    }

    // Game over or the held key shows the full scoreboard when the level has any team; otherwise
    // the corner score list shows only with two or more teams.
    if(mGameOver || scoreboardKey)
    {
        if(board.teamCount() > 0)
            board.render();
    }
    else if(board.teamCount() > 1)
    {
        for(uint32_t i = 0; i < board.teamCount(); i++)
        {
            const Team& team = board.getTeam(i);
            // Scores stack upward from the bottom-right corner 38 apart: team 0 at 60 above the
            // bottom margin, team 1 at 98, each flag offset by (-20, +18) from its number.
            const float x = float(ui.canvasWidth - ui.horizontalMargin - 35);
            const float y = float(ui.canvasHeight - ui.verticalMargin - 60) - 38 * float(i);
            renderFlag(vec2(x - 20, y + 18), team.color, 1, true);
            C.color(white, 1);
            UserInterface::drawStringf(int(x), int(y), team_score_size, "%d", team.score);
        }
    }

    // Clock and talker list draw after the scoreboard, in every state.
    renderTimeLeft();
    renderTalkingClients();
}

void GameType::renderObjectiveArrow(const vec2& target, const Color& colour, float alpha, const char* label,
                                    uint32_t labelSize)
{
    Game* const game = gameServices().clientGame;
    if(!game || !controllingConnection())
        return;
    const ObjectiveArrowPlacement arrow =
        placeObjectiveArrow(game->worldToScreenPoint(target), game->getCommanderZoomFraction(), alpha);
    if(!arrow.visible)
        return;

    canvas& C = UIGlobals::get().C;
    const vec2 n = arrow.direction;
    const vec2 side(n.y, -n.x);
    const vec2 p = arrow.tip;
    // The tip is the target end; the base lies 23 back along the direction and spans 8 to each
    // side along the perpendicular.
    const vec2 triangle[3] = {p, p - n * arrow_length + side * arrow_half_width,
                              p - n * arrow_length - side * arrow_half_width};
    C.set_blend_mode(blend_mode_alpha);
    // Filled at 70 percent of the colour, then outlined at full colour with the same alpha.
    C.color(colour * 0.7f, arrow.alpha);
    C.draw_poly(triangle, 3);
    C.color(colour, arrow.alpha);
    C.draw_line_loop(triangle, 3);
    if(label)
    {
        const float half = float(UserInterface::getStringWidth(int(labelSize), label)) * 0.5f;
        // The anchor moves back from the tip by 35 plus half the label width scaled by |n.x|: a
        // 100-wide label on a rightward arrow is centred 85 left of the tip and ends 35 short of
        // it, while on a vertical arrow it is centred 35 back.
        const vec2 anchor = p - n * (half * std::fabs(n.x) + label_gap);
        // The text starts half its width left of the anchor and 10 above it.
        UserInterface::drawStringf(int(anchor.x - half), int(anchor.y - 10), int(labelSize), "%s", label);
    }
    C.set_blend_mode(blend_mode_off);
}

void GameType::renderObjectiveArrow(GameObject* object, const Color& colour, float alpha)
{
    GameConnection* const connection = controllingConnection();
    if(!connection || !object)
        return;
    // The object's point nearest to the player's ship.
    const Rect bounds = object->getBounds(MoveObject::RenderState);
    // Each coordinate is clamped: a ship at (500, 20) against bounds (100, 0) to (200, 50) gives
    // (200, 20).
    vec2 target = connection->getControlObject()->getRenderPos();
    target.setMax(bounds.min);
    target.setMin(bounds.max);
    renderObjectiveArrow(target, colour, alpha, nullptr, waypoint_label_size);
}

void GameType::renderTimeLeft()
{
    if(!mTimeKnown)
        return;
    const UIGlobals& ui = UIGlobals::get();
    char text[time_left_text_size];
    formatTimeLeft(mGameTimer.getCurrent(), text);
    ui.C.color(white, 1);
    UserInterface::drawString(ui.canvasWidth - ui.horizontalMargin - 65, ui.canvasHeight - ui.verticalMargin - 20,
                              clock_size, text);
}

void GameType::renderTalkingClients()
{
    Game* const game = gameServices().clientGame;
    if(!game)
        return;
    canvas& C = UIGlobals::get().C;
    Scoreboard& board = game->getScoreboard();
    int y = talker_top;
    for(uint32_t i = 0; i < board.getClientCount(); i++)
    {
        ClientRef* const record = board.getClient(i);
        // Only clients whose voice is playing take a row, so the list has no gaps.
        if(!record->voice || !record->voice->isPlaying())
            continue;
        C.color(getTeamColor(record->team), 1);
        UserInterface::drawString(10, y, talker_size, record->name.c_str());
        y += talker_step;
    }
}

void GameType::addClientGameMenuOptions(array<MenuItem>& items)
{
    Game* const game = gameServices().clientGame;
    // Changing teams is offered only with at least two teams.
    if(game && game->getScoreboard().teamCount() >= 2)
        items.push_back(MenuItem("CHANGE TEAMS", change_teams_menu_id));
}

void GameType::processClientGameMenuOption(uint32_t id)
{
    if(id != change_teams_menu_id)
        return;
    ClientSession* const session = gameServices().clientSession;
    GameConnection* const connection = session ? session->getConnectionToServer() : nullptr;
    // The request goes out only while a client game exists and the server connection is
    // established.
    if(gameServices().clientGame && connection && connection->get_connection_state() == connection_established)
        connection->call(&GameConnection::rpc_c2sChangeTeams);
}

} // namespace orvane
