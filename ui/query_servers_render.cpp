// The server browser's frame: titles, column heads, the rows around the
// selection, the icons and the grid, on the 800 x 600 canvas.
#include "ui/query_servers_user_interface.h"

#include "lumarc/canvas.h"
#include "vantel/ui_globals.h"

namespace orvane
{

namespace
{
constexpr int title_size = 25;
constexpr int help_size = 18;
constexpr int head_size = 24;
constexpr int row_size = 21;
constexpr int32_t row_height = 24;
// From the top margin to the column heads, and from the heads to the rows.
constexpr int32_t heads_gap = 45;
constexpr int32_t rows_gap = 30;
// From the bottom margin up to the table's bottom.
constexpr int32_t table_bottom_gap = 60;
// Icons are drawn in a 3 by 4 unit box, so a scale of 5 makes them 15 by 20 pixels, and drawn at y
// + 2 they fit inside a 24-pixel row.
constexpr float icon_scale = 5;

void drawBox(canvas& C, float left, float top, float right, float bottom)
{
    const vec2 corners[4] = {vec2(left, top), vec2(right, top), vec2(right, bottom), vec2(left, bottom)};
    C.draw_line_loop(corners, 4);
}

// green below 100 ms, yellow to 249, red from 250.
void pingColour(canvas& C, uint32_t ping)
{
    // A row not yet pinged (ping 9999) or given up (ping 999) therefore shows red.
    if(ping < 100)
        C.colorf(0, 1, 0, 1);
    else if(ping < 250)
        C.colorf(1, 1, 0, 1);
    else
        C.colorf(1, 0, 0, 1);
}

// Red when full (also -1 / -1), yellow when empty, green otherwise.
void playersColour(canvas& C, int32_t players, int32_t capacity)
{
    // A given-up row's 0 / 0 reads as full here, and a row not yet queried (-1 / -1) does too.
    if(players == capacity)
        C.colorf(1, 0, 0, 1);
    else if(players == 0)
        C.colorf(1, 1, 0, 1);
    else
        C.colorf(0, 1, 0, 1);
}

void drawIcon(canvas& C, float x, float y, void (*icon)())
{
    // The push and pop keep the icon's translation and scale from reaching the text drawn after
    // it.
    C.modelView.push();
    C.modelView.translate(x, y, 0);
    C.modelView.scale(icon_scale, icon_scale, 1);
    icon();
    C.modelView.pop();
}
} // namespace

void QueryServersUserInterface::renderDedicatedIcon()
{
    canvas& C = UIGlobals::get().C;
    const vec2 outline[4] = {vec2(0, 0), vec2(0, 4), vec2(3, 4), vec2(3, 0)};
    C.draw_line_loop(outline, 4);
    const vec2 shelves[6] = {vec2(0.6f, 1), vec2(2.4f, 1), vec2(0.6f, 2), vec2(2.4f, 2), vec2(0.6f, 3), vec2(2.4f, 3)};
    C.draw_lines(shelves, 6);
}

void QueryServersUserInterface::renderLockIcon()
{
    canvas& C = UIGlobals::get().C;
    const vec2 body[4] = {vec2(0, 2), vec2(0, 4), vec2(3, 4), vec2(3, 2)};
    C.draw_line_loop(body, 4);
    const vec2 shackle[8] = {vec2(2.6f, 2),    vec2(2.6f, 1.3f), vec2(2.4f, 0.9f), vec2(1.9f, 0.6f),
                             vec2(1.1f, 0.6f), vec2(0.6f, 0.9f), vec2(0.4f, 1.3f), vec2(0.4f, 2)};
    C.draw_line_strip(shackle, 8);
}

void QueryServersUserInterface::render()
{
    // Answers only set the flag, so several answers arriving in one frame cost a single sort, done
    // here just before drawing.
    if(shouldSortOnNextRender)
    {
        shouldSortOnNextRender = false;
        sort();
    }
    const UIGlobals& ui = UIGlobals::get();
    canvas& C = ui.C;
    C.colorf(1, 1, 1, 1);
    drawCenteredString(ui.verticalMargin, title_size, "CHOOSE A SERVER TO JOIN:");
    drawCenteredString(ui.canvasHeight - ui.verticalMargin - 40, help_size,
                       "UP, DOWN, PAGEUP, PAGEDOWN to select, ENTER to join.");
    drawCenteredString(ui.canvasHeight - ui.verticalMargin - 20, help_size,
                       "LEFT, RIGHT select sort column, SPACE to sort.  ESC exits.");

    int32_t top = ui.verticalMargin + heads_gap;
    int32_t bottom = ui.canvasHeight - ui.verticalMargin - table_bottom_gap;
    renderColumnHeads(top);
    top += rows_gap;
    // For example, with a canvas 600 high and a margin of 30: top is 75 and then 105, bottom is
    // 510, and 405 / 24 gives 16 rows.
    uint32_t rows = uint32_t(bottom - top) / uint32_t(row_height);
    // An odd count lets rowWindow put the selected row in the middle with equal rows above and
    // below; the 16 in the example becomes 15.
    if(rows % 2 == 0)
        rows--;
    // Bottom is moved up to the last row slot, 105 + 15 * 24 = 465 in the example, so the grid
    // lines end with the rows.
    bottom = top + int32_t(rows) * row_height;

    if(!servers.is_empty())
    {
        int32_t selected = findSelectedIndex();
        // With no row selected yet, or the selected server gone, row 0 is highlighted; selectedId
        // itself is left as it is.
        if(selected < 0)
            selected = 0;
        const RowWindow window = rowWindow(int32_t(servers.size()), selected, int32_t(rows));
        for(int32_t i = window.first; i <= window.last; i++)
            renderRow(servers[uint32_t(i)], top + (i - window.first) * row_height, i == selected);
    }
    renderGrid(top, bottom);
}

void QueryServersUserInterface::renderColumnHeads(int32_t top)
{
    canvas& C = UIGlobals::get().C;
    C.colorf(1, 1, 1, 1);
    for(const ColumnInfo& column : columns)
        drawString(column.x, top, head_size, column.title);
    const int32_t x = columns[sortColumn].x;
    // The highlight box runs up to 6 pixels short of the next column's x, or to the canvas's right
    // edge (799) for the last column.
    const int32_t right = sortColumn + 1 < ColumnCount ? columns[sortColumn + 1].x - 6 : 799;
    drawBox(C, float(x - 2), float(top - 2), float(right), float(top + 26));
}

void QueryServersUserInterface::renderRow(const ServerRef& row, int32_t y, bool selected)
{
    canvas& C = UIGlobals::get().C;
    if(selected)
    {
        // The bar spans the whole canvas width and is 23 pixels high, inside the 24-pixel row.
        const vec2 bar[4] = {vec2(0, float(y)), vec2(799, float(y)), vec2(799, float(y + 23)), vec2(0, float(y + 23))};
        C.colorf(0, 0, 0.4f, 1);
        C.draw_poly(bar, 4);
        C.colorf(0, 0, 1, 1);
        C.draw_line_loop(bar, 4);
    }
    C.colorf(1, 1, 1, 1);
    drawString(columns[NameColumn].x, y, row_size, row.serverName);

    C.colorf(0, 1, 0, 1);
    const float stat = float(columns[StatColumn].x);
    if(row.dedicated)
        drawIcon(C, stat + 5, float(y + 2), renderDedicatedIcon);
    if(row.passwordRequired)
        drawIcon(C, stat + 25, float(y + 2), renderLockIcon);

    pingColour(C, row.pingTime);
    drawStringf(columns[PingColumn].x, y, row_size, "%d", int(row.pingTime));

    playersColour(C, row.playerCount, row.maxPlayers);
    if(row.playerCount < 0)
        drawString(columns[PlayersColumn].x, y, row_size, "?? / ??");
    else
        drawStringf(columns[PlayersColumn].x, y, row_size, "%d / %d", int(row.playerCount), int(row.maxPlayers));

    C.colorf(1, 1, 1, 1);
    drawString(columns[AddressColumn].x, y, row_size, row.serverAddress.to_string().c_str());
}

void QueryServersUserInterface::renderGrid(int32_t top, int32_t bottom)
{
    canvas& C = UIGlobals::get().C;
    C.colorf(0.7f, 0.7f, 0.7f, 1);
    // Lines start at the STAT column, so none is drawn left of the name column. Each sits 4 pixels
    // left of its column and rises 30 pixels above top, up to the heads' line.
    for(uint32_t i = StatColumn; i < ColumnCount; i++)
    {
        const float x = float(columns[i].x - 4);
        C.draw_line(vec2(x, float(top - 30)), vec2(x, float(bottom)));
    }
    // This horizontal rule separates the column heads from the first row.
    C.draw_line(vec2(0, float(top - 3)), vec2(800, float(top - 3)));
}

} // namespace orvane
