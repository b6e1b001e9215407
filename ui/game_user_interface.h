#pragma once
// GameUserInterface: the in-game screen, current while the player is in a
// game (joinGame shows it). It draws the world through the client game and
// takes no input yet; the menus and the administrator password screen draw
// it behind themselves through its render. Member of the screens object,
// for the whole run.

#include "vantel/user_interface.h"

namespace orvane
{

class GameUserInterface : public UserInterface
{
public:
    // The client game's world, when there is a client game.
    void render() override;
};

} // namespace orvane
