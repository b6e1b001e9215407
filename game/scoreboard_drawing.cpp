// Scoreboard: the overlay a client shows while the player holds the
// scoreboard key: one panel per team, its players sorted by score.
#include "game/scoreboard.h"

#include "game/object_drawing.h"
#include "lumarc/canvas.h"
#include "vantel/ui_globals.h"
#include "vantel/user_interface.h"

#include <algorithm>
#include <vector>

namespace orvane
{

namespace
{

// The panel width is the canvas width less this, centred: on an 800-wide canvas, 678 wide from x
// 61.
constexpr int32_t panel_margin = 122;
constexpr int32_t panel_gap = 4;
// The height a panel has before its rows, counted both in rowHeight and in the panel height.
constexpr int32_t panel_header = 32;
// The y offset of the white rule under the title.
constexpr int32_t title_line = 28;
constexpr int32_t first_row = 33;
constexpr int32_t title_size = 24;
constexpr int32_t points_size = 20;
constexpr int32_t max_text_size = 21;
// Game-type mask bits that change the titles: every pilot for himself, and
// the hunters' open-ended score.
constexpr uint32_t combatants_bit = 1;
constexpr uint32_t hunters_bit = 2;
const Color separator_colour(0.24333334f, 0.5133333f, 0.57666665f);

// The geometry of every panel in one render; only top changes from team to team. mask is the game
// type mask that chooses the titles.
struct Panel
{
    int32_t left;
    int32_t right;
    int32_t top;
    int32_t rowHeight;
    uint32_t mask;
};

void fillRect(canvas& C, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const vec2 corners[4] = {vec2(float(left), float(top)), vec2(float(right), float(top)),
                             vec2(float(right), float(bottom)), vec2(float(left), float(bottom))};
    C.draw_poly(corners, 4);
}

void drawLine(canvas& C, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    C.draw_line(vec2(float(x0), float(y0)), vec2(float(x1), float(y1)));
}

void drawTitle(const Panel& panel, const Team& team, int32_t scoreLimit)
{
    const int32_t x = panel.left + 10;
    const int32_t y = panel.top + 2;
    // The combatants bit wins over the hunters bit. The plain title shows the team score against
    // the limit, such as "Red: 3/5".
    if(panel.mask & combatants_bit)
        UserInterface::drawString(x, y, title_size, "Combatants");
    else if(panel.mask & hunters_bit)
        UserInterface::drawStringf(x, y, title_size, "%s:", team.name.c_str());
    else
        UserInterface::drawStringf(x, y, title_size, "%s: %d/%d", team.name.c_str(), team.score, scoreLimit);
    const int32_t points_x = panel.right - ((panel.mask & hunters_bit) ? 54 : 40);
    UserInterface::drawString(points_x, panel.top + 5, points_size, "Pts");
}

void drawRow(canvas& C, const Panel& panel, const ClientRef& record, int32_t rowTop, bool last)
{
    // 80% of the row height, truncated: an 18-pixel row gives text size 14, a 12-pixel row size 9.
    const int32_t size = std::min(int32_t(float(panel.rowHeight) * 0.8f), max_text_size);
    char score[Scoreboard::score_text_size];
    Scoreboard::formatScore(record.score, score);
    C.color(Color(1, 1, 1), 1);
    UserInterface::drawString(panel.left + 4, rowTop, size, record.name.c_str());
    UserInterface::drawRightString(panel.right - 4, rowTop, size, score);

    C.color(separator_colour, 1);
    // A separator under every row but the last, two pixels above the next row's top.
    if(!last)
        drawLine(C, panel.left + 4, rowTop + panel.rowHeight - 2, panel.right - 4, rowTop + panel.rowHeight - 2);
    // The vertical rule before the points column sits 62 pixels from the right edge in hunter
    // mode, 40 otherwise.
    const int32_t column = panel.right - ((panel.mask & hunters_bit) ? 62 : 40);
    drawLine(C, column, rowTop + 2, column, rowTop + panel.rowHeight - 4);
}

void drawPanel(canvas& C, const Panel& panel, const Team& team, std::vector<ClientRef*>& players, int32_t scoreLimit,
               int32_t height)
{
    // The background is a darkened team colour blended at 60% opacity; blending is then turned off
    // for the opaque rules and text.
    C.set_blend_mode(blend_mode_alpha);
    C.color(team.color * 0.75f, 0.6f);
    fillRect(C, panel.left, panel.top, panel.right, panel.top + height);
    C.set_blend_mode(blend_mode_off);
    C.color(Color(1, 1, 1), 1);
    drawLine(C, panel.left, panel.top + title_line, panel.right, panel.top + title_line);
    drawTitle(panel, team, scoreLimit);

    // a goes before b when a's score is higher; stable_sort keeps the mClients order of equal
    // scores.
    std::stable_sort(players.begin(), players.end(),
                     [](ClientRef* a, ClientRef* b) { return Scoreboard::compareFuncScore(&a, &b) < 0; });
    for(size_t row = 0; row < players.size(); row++)
        drawRow(C, panel, *players[row], panel.top + first_row + int32_t(row) * panel.rowHeight,
                row + 1 == players.size());
}

} // namespace

int32_t Scoreboard::rowHeight(uint32_t teams, int32_t mostPlayers, int32_t canvasHeight)
{
    // Each team gets an equal share of the canvas height less 100, and 2 more pixels go when there
    // are several teams. The header comes off before dividing by the largest team, and the result
    // is clamped to 12..18. For 2 teams on a 600-high canvas: (500/2-2-32)/5 = 43 gives 18 for 5
    // players; 216/20 = 10 gives 12 for 20 players.
    if(teams == 0 || mostPlayers <= 0)
        return max_row_height;
    const int32_t budget = teams == 1 ? canvasHeight - 100 : (canvasHeight - 100) / int32_t(teams) - 2;
    return std::clamp((budget - panel_header) / mostPlayers, min_row_height, max_row_height);
}

void Scoreboard::formatScore(int32_t score, char (&text)[score_text_size])
{
    char digits[score_text_size];
    // Widened to 64 bits so that negating INT32_MIN cannot overflow: -2147483648 becomes
    // 2147483648.
    int64_t value = score < 0 ? -int64_t(score) : int64_t(score);
    uint32_t count = 0;
    // do-while, so that 0 still yields the one digit "0"; digits are collected least significant
    // first.
    do
    {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while(value);

    uint32_t out = 0;
    if(score < 0)
        text[out++] = '-';
    // Writes the most significant digit first, with a comma after any digit that has a nonzero
    // multiple of three digits after it. 1234 is held as 4,3,2,1: at i=3 the 1 and a comma go out,
    // giving "1,234". The longest result, "-2,147,483,648", needs 15 bytes.
    for(uint32_t i = count; i-- > 0;)
    {
        text[out++] = digits[i];
        if(i > 0 && i % 3 == 0)
            text[out++] = ',';
    }
    text[out] = 0;
}

void Scoreboard::render()
{
    if(mTeams.is_empty())
        return;
    // Bots are counted too, since numPlayers sizes the panels; if every team is empty, nothing is
    // drawn.
    countTeamPlayers(false);
    int32_t most = 0;
    for(const Team& team : mTeams)
        most = std::max(most, team.numPlayers);
    if(most == 0)
        return;

    const UIGlobals& ui = UIGlobals::get();
    canvas& C = ui.C;
    const int32_t teams = int32_t(mTeams.size());
    const int32_t row_height = rowHeight(mTeams.size(), most, ui.canvasHeight);
    // At least two rows tall, even when the largest team has one player.
    const int32_t panel_height = panel_header + row_height * std::max(most, 2);
    // The whole stack, gaps included, is centred vertically below.
    const int32_t stack_height = teams * panel_height + (teams - 1) * panel_gap;
    const int32_t width = ui.canvasWidth - panel_margin;

    Panel panel;
    panel.left = ui.canvasWidth / 2 - width / 2;
    panel.right = panel.left + width;
    panel.top = ui.canvasHeight / 2 - stack_height / 2;
    panel.rowHeight = row_height;
    panel.mask = mGameTypeMask;
    std::vector<ClientRef*> players;
    for(int32_t index = 0; index < teams; index++)
    {
        players.clear();
        for(const ref_ptr<ClientRef>& record : mClients)
            if(record->team == index)
                players.push_back(record);
        drawPanel(C, panel, mTeams[index], players, mScoreLimit, panel_height);
        panel.top += panel_height + panel_gap;
    }
}

} // namespace orvane
