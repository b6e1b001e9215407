#pragma once
// GameUserInterface: the in-game screen, current while the player is in a
// game (joinGame shows it). It draws nothing and takes no input yet; the
// menus and the administrator password screen draw it behind themselves
// through its render. Member of the screens object, for the whole run.

#include "vantel/user_interface.h"

namespace orvane
{

class GameUserInterface : public UserInterface
{
};

} // namespace orvane
