#include "ui/main_menu_user_interface.h"

#include "game/game.h"
#include "game/game_services.h"
#include "game/main.h"
#include "game/outside_text.h"
#include "lumarc/canvas.h"
#include "ui/screens.h"
#include "ui/server_connection.h"
#include "vantel/text_wrap.h"
#include "vantel/ui_globals.h"

#include <cstdio>
#include <cstring>

namespace orvane
{

namespace
{
constexpr const char* game_name = "ORVANE CORE";
constexpr const char* subtitle = "vector combat in the deep field";
constexpr const char* footer = "UP, DOWN to choose  ENTER to select  ESC changes your name";

enum MainMenuChoice : uint32_t
{
    Join = 1,
    Host = 2,
    Instructions = 3,
    Options = 4,
    Quit = 5,
    Backstory = 6,
};

// The port a hosted game listens on, on every local address.
constexpr uint16_t host_port = 28000;
// Opening on JOIN, the third item.
constexpr uint32_t join_row = 2;
// Canvas units the message of the day travels per millisecond.
constexpr double motd_speed = 0.001;
} // namespace

MainMenuUserInterface::MainMenuUserInterface(Screens& screens_) : MenuUserInterface(screens_)
{
    snprintf(mTitleBuffer, sizeof mTitleBuffer, "%s:", game_name);
    menuTitle = mTitleBuffer;
    menuSubTitle = subtitle;
    menuFooter = footer;
    menuItems.push_back(MenuItem("BACKSTORY", Backstory));
    menuItems.push_back(MenuItem("INSTRUCTIONS", Instructions));
    menuItems.push_back(MenuItem("JOIN LAN/INTERNET GAME", Join));
    menuItems.push_back(MenuItem("HOST GAME", Host));
    menuItems.push_back(MenuItem("OPTIONS", Options));
    menuItems.push_back(MenuItem("QUIT", Quit));
}

void MainMenuUserInterface::onActivate()
{
    selectionIndex = join_row;
    mMessage[0] = 0;
}

void MainMenuUserInterface::activateSaying(const char* message)
{
    activate();
    setMessage(message);
}

void MainMenuUserInterface::setMessage(const char* message)
{
    snprintf(mMessage, sizeof mMessage, "%s", message ? message : "");
    replaceControlBytes(mMessage, ' ');
}

// A choice ends what was said; a host that fails says why, and the menu
// stays.
void MainMenuUserInterface::processSelection(unsigned index)
{
    mMessage[0] = 0;
    switch(index)
    {
    case Join:
        screens.showServerBrowser();
        break;
    case Host:
    {
        const address where(named_address::none, host_port);
        if(!hostGame(false, where))
            hostFailureText(mMessage, sizeof mMessage, where);
        break;
    }
    case Instructions:
        screens.instructions.activate();
        break;
    case Options:
        screens.optionsMenu.activate();
        break;
    case Quit:
        screens.credits.activate();
        break;
    case Backstory:
        screens.backstory.activate();
        break;
    }
}

void MainMenuUserInterface::onEscape()
{
    screens.nameEntry.activate();
}

void MainMenuUserInterface::setMOTD(const char* text)
{
    const size_t length = text ? strnlen(text, max_motd_length) : 0;
    memcpy(mMOTD, text, length);
    mMOTD[length] = 0;
    if(gameServices().clientGame)
        mMOTDTime = clientGameTime();
}

void MainMenuUserInterface::renderMessage()
{
    if(!mMessage[0])
        return;
    UIGlobals& ui = UIGlobals::get();
    ui.C.colorf(1, 0.35f, 0.35f, 1);
    // Inside both margins with room to spare: a centred row starts where
    // its truncated width puts it.
    array<TextRow> rows;
    wrapText(message_size, float(ui.canvasWidth - 4 * ui.horizontalMargin), mMessage, rows);
    for(uint32_t r = 0; r < rows.size() && r < message_rows; r++)
    {
        char row[max_message_length + 1];
        memcpy(row, mMessage + rows[r].start, rows[r].length);
        row[rows[r].length] = 0;
        drawCenteredString(message_y + int(r) * message_spacing, message_size, row);
    }
}

int MainMenuUserInterface::motdX(uint32_t now) const
{
    const int32_t canvasWidth = UIGlobals::get().canvasWidth;
    const uint32_t width = getStringWidth(motd_size, mMOTD);
    // The elapsed time and its product with the speed wrap as unsigned
    // 32-bit values, as the clock itself does.
    const uint32_t scaled = (now - mMOTDTime) * 100u;
    const uint32_t travelled = uint32_t(double(scaled) * motd_speed);
    return canvasWidth - int(travelled % (width + uint32_t(canvasWidth)));
}

void MainMenuUserInterface::render()
{
    MenuUserInterface::render();
    renderMessage();
    if(!mMOTD[0])
        return;
    UIGlobals::get().C.colorf(1, 1, 1, 1);
    drawString(motdX(clientGameTime()), motd_y, motd_size, mMOTD);
}

} // namespace orvane
