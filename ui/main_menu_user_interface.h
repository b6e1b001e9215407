#pragma once
// MainMenuUserInterface: the menu a run starts on once the player has a
// name. Its title is the game's name; Escape goes back to the name entry.
// It lists no items yet. Member of the screens object, for the whole run.

#include "ui/menu_user_interface.h"

namespace orvane
{

class MainMenuUserInterface : public MenuUserInterface
{
public:
    explicit MainMenuUserInterface(Screens& screens);

    void processSelection(unsigned index) override {}
    // The name entry.
    void onEscape() override;

private:
    char mTitleBuffer[256];
};

} // namespace orvane
