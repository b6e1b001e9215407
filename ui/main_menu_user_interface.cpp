#include "ui/main_menu_user_interface.h"

#include "ui/screens.h"

#include <cstdio>

namespace orvane
{

namespace
{
constexpr const char* game_name = "ORVANE CORE";
} // namespace

MainMenuUserInterface::MainMenuUserInterface(Screens& screens_) : MenuUserInterface(screens_)
{
    snprintf(mTitleBuffer, sizeof mTitleBuffer, "%s:", game_name);
    menuTitle = mTitleBuffer;
}

void MainMenuUserInterface::onEscape()
{
    screens.nameEntry.activate();
}

} // namespace orvane
