#pragma once
// MenuUserInterface: the base of every menu. A title, a subtitle and a
// footer around a vertical list of items of which one is selected; Up and
// Down move the selection, Return chooses (processSelection with the item's
// index, which need not be its position), Escape backs out (onEscape). Both
// play the menu sound; so does every move, apart from a long menu's silent
// stop at its ends:
//   - 7 items or fewer: Up on the first selects the last and Down on the
//     last selects the first;
//   - more than 7: the selection stays at the end.
// Pads arrive through UserInterface's mapping (south and start Return, east
// and back Escape, the d-pad the arrows).
//
// Drawing: the title at the top margin (glyph height 30), the subtitle 35
// below it (18), the footer 20 above the bottom margin (18); at most 7 rows
// 45 apart, centred vertically, the window over a longer list keeping the
// selection in the fourth row while it can; the selected row on a dark blue
// bar across all 800 units. While the client game has a connection to a
// server the in-game screen is drawn first and darkened behind the menu.
//
// An empty menu draws no rows and ignores Up, Down and Return. A selection
// past the end of a list that shrank goes back to the first item at the
// next frame or choice.
//
// The title, subtitle and footer are borrowed texts: the concrete menu owns
// them and they must outlive it (or be reset). Members of the screens
// object, for the whole run; the selection survives deactivation unless the
// next activation resets it. Main thread only.

#include "core/array.h"
#include "core/string.h"
#include "vantel/menu_item.h"
#include "vantel/user_interface.h"

#include <cstdint>

namespace orvane
{

class Screens;

class MenuUserInterface : public UserInterface
{
public:
    static constexpr uint32_t max_visible_rows = 7;
    static constexpr int row_spacing = 45;
    static constexpr float dimming = 0.6f;

    // The selection goes back to the first item.
    void onActivate() override;
    void onKeyDown(unsigned key) override;
    void onSpecialKeyDown(unsigned key) override;
    // A held Up or Down moves on; Return and Escape choose only when
    // pressed.
    void onSpecialKeyRepeat(unsigned key) override;
    void render() override;

    // One row at canvas y: the bar from y - 2 to y + 30 when selected, then
    // the item's text centred at glyph height 25.
    virtual void drawMenuItem(MenuItem& item, bool selected, unsigned y);
    // Nothing in the base.
    virtual void onEscape();
    virtual void processSelection(unsigned index) = 0;

    array<MenuItem> menuItems;
    const char* menuTitle = "Menu";
    const char* menuSubTitle = "";
    const char* menuFooter = "UP, DOWN to choose  ENTER to select  ESC exits menu";
    // Position of the selected item in menuItems.
    uint32_t selectionIndex = 0;

protected:
    explicit MenuUserInterface(Screens& screens) : screens(screens) {}

    Screens& screens;

private:
    void moveSelection(bool up);
    void renderGameBehind();
    void renderItems();
};

} // namespace orvane
