/*
 * Gives every menu its shared behaviour. Keys move selectionIndex, or hand the chosen item's index
 * to the subclass's processSelection or onEscape. Each frame draws the game behind the menu while
 * connected, then the fixed texts, then a window of at most seven rows placed around the
 * selection.
 */
#include "ui/menu_user_interface.h"

#include "lumarc/canvas.h"
#include "ui/dim_canvas.h"
#include "ui/screens.h"
#include "ui/server_connection.h"
#include "vantel/key_codes.h"
#include "vantel/sfx/sfx_object.h"
#include "vantel/ui_globals.h"

namespace orvane
{

namespace
{
constexpr int title_size = 30;
constexpr int subtitle_gap = 35;
constexpr int small_size = 18;
constexpr int footer_gap = 20;
constexpr int item_size = 25;
// The selection bar reaches from 2 above an item's top to 30 below it, over
// 800 units whatever the canvas's width.
constexpr float bar_top = 2;
constexpr float bar_bottom = 30;
constexpr float bar_width = 800;
// The selected item stays in this row of a scrolled list while it can.
constexpr int32_t selection_row = 3;
} // namespace

void MenuUserInterface::onActivate()
{
    selectionIndex = 0;
}

void MenuUserInterface::onKeyDown(unsigned key)
{
    if(key == key_return)
    {
        // An empty list ignores Return, and a selection beyond a list that shrank falls back to
        // the first item before it is used.
        if(menuItems.is_empty())
            return;
        if(selectionIndex >= menuItems.size())
            selectionIndex = 0;
        playBoop();
        processSelection(menuItems[selectionIndex].index);
    }
    else if(key == key_escape)
    {
        playBoop();
        onEscape();
    }
}

void MenuUserInterface::onSpecialKeyDown(unsigned key)
{
    if(key == key_up || key == key_down)
        moveSelection(key == key_up);
}

void MenuUserInterface::onSpecialKeyRepeat(unsigned key)
{
    onSpecialKeyDown(key);
}

void MenuUserInterface::moveSelection(bool up)
{
    const uint32_t count = menuItems.size();
    if(count == 0)
        return;
    // Only short lists wrap; a long one stops at its ends and returns before the sound plays.
    const bool wraps = count <= max_visible_rows;
    if(selectionIndex >= count)
        selectionIndex = 0;
    if(up && selectionIndex == 0)
    {
        if(!wraps)
            return;
        selectionIndex = count - 1;
    }
    else if(!up && selectionIndex + 1 == count)
    {
        if(!wraps)
            return;
        selectionIndex = 0;
    }
    else
        selectionIndex = up ? selectionIndex - 1 : selectionIndex + 1;
    playBoop();
}

void MenuUserInterface::render()
{
    const UIGlobals& ui = UIGlobals::get();
    renderGameBehind();
    ui.C.colorf(1, 1, 1, 1);
    drawCenteredString(ui.verticalMargin, title_size, menuTitle);
    drawCenteredString(ui.verticalMargin + subtitle_gap, small_size, menuSubTitle);
    drawCenteredString(ui.canvasHeight - ui.verticalMargin - footer_gap, small_size, menuFooter);
    // A selection left past the end of a shrunk list is reset here, so renderItems never indexes
    // beyond the list.
    if(selectionIndex >= menuItems.size())
        selectionIndex = 0;
    renderItems();
}

void MenuUserInterface::renderGameBehind()
{
    if(!connectionToServer())
        return;
    screens.gameScreen.render();
    // The dimming comes after the game and before the menu's own drawing, so only the game is
    // darkened.
    dimCanvas(dimming);
}

void MenuUserInterface::renderItems()
{
    const int32_t count = int32_t(menuItems.size());
    int32_t rows = count;
    int32_t first = 0;
    if(count > int32_t(max_visible_rows))
    {
        rows = int32_t(max_visible_rows);
        // With 10 items and the selection at 5, first is 2 and items 2 to 8 are shown, with the
        // selection in the fourth row. At selection 8, first would be 5, but 5 + 7 reaches 10, so
        // first becomes 3.
        first = int32_t(selectionIndex) - selection_row;
        if(first < 0)
            first = 0;
        if(first + rows >= count)
            first = count - rows;
    }
    // The rows are centred as a block: 7 rows span 315 units, so a 600-unit canvas would start
    // them at 142.
    const int32_t top = (UIGlobals::get().canvasHeight - rows * row_spacing) / 2;
    for(int32_t row = 0; row < rows; row++)
    {
        const uint32_t item = uint32_t(first + row);
        drawMenuItem(menuItems[item], item == selectionIndex, unsigned(top + row * row_spacing));
    }
}

void MenuUserInterface::drawMenuItem(MenuItem& item, bool selected, unsigned y)
{
    canvas& C = UIGlobals::get().C;
    if(selected)
    {
        const float top = float(y) - bar_top;
        const float bottom = float(y) + bar_bottom;
        const vec2 bar[4] = {vec2(0, top), vec2(bar_width, top), vec2(bar_width, bottom), vec2(0, bottom)};
        C.colorf(0, 0, 0.4f, 1);
        C.draw_poly(bar, 4);
        C.colorf(0, 0, 1, 1);
        C.draw_line(vec2(0, top), vec2(bar_width - 1, top));
        C.draw_line(vec2(bar_width - 1, bottom), vec2(0, bottom));
    }
    C.colorf(1, 1, 1, 1);
    drawCenteredString(int(y), item_size, item.text.c_str());
}

void MenuUserInterface::onEscape() {}

} // namespace orvane
