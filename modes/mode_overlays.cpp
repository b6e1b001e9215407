// Each mode's heads-up overlay on the client: its objective arrows, drawn
// before or after the base overlay as the mode has it.
#include "game/client_session.h"
#include "game/game_connection.h"
#include "game/game_services.h"
#include "lumarc/canvas.h"
#include "modes/ctf_game_type.h"
#include "modes/flag_item.h"
#include "modes/goal_zone.h"
#include "modes/hunters_nexus_object.h"
#include "modes/soccer_ball_item.h"
#include "modes/hunters_game_type.h"
#include "modes/retrieve_game_type.h"
#include "modes/soccer_game_type.h"
#include "modes/zone_control_game_type.h"
#include "vantel/ui_globals.h"
#include "vantel/user_interface.h"

namespace orvane
{

namespace
{

constexpr int nexus_clock_size = 20;

// The object the player flies, or null.
GameObject* controlledObject()
{
    // Each step of the chain may be missing: no session, no server connection, or no control
    // object. Any of these gives null.
    ClientSession* const session = gameServices().clientSession;
    GameConnection* const connection = session ? session->getConnectionToServer() : nullptr;
    return connection ? connection->getControlObject() : nullptr;
}

void drawArrows(GameType& gameType, const array<ObjectiveArrow>& arrows)
{
    // Arrows are drawn in the order the mode collected them.
    for(const ObjectiveArrow& arrow : arrows)
        gameType.renderObjectiveArrow(arrow.target, arrow.color, arrow.alpha);
}

// The arrows a flag mode chooses for the player's object.
template <class Mode>
void drawObjectiveArrows(Mode& mode)
{
    array<ObjectiveArrow> arrows;
    // The mode receives the possibly null controlled object and decides itself which arrows a
    // non-ship gets.
    mode.collectObjectiveArrows(controlledObject(), arrows);
    drawArrows(mode, arrows);
}

} // namespace

void CTFGameType::renderInterfaceOverlay(bool scoreboardKey)
{
    // CTF and BustIn draw their arrows before the base overlay, so the base overlay is painted
    // over them.
    drawObjectiveArrows(*this);
    GameType::renderInterfaceOverlay(scoreboardKey);
}

void RetrieveGameType::renderInterfaceOverlay(bool scoreboardKey)
{
    // Retrieve, ZoneControl and Soccer draw the base overlay first and their arrows on top.
    GameType::renderInterfaceOverlay(scoreboardKey);
    drawObjectiveArrows(*this);
}

void BustInGameType::renderInterfaceOverlay(bool scoreboardKey)
{
    drawObjectiveArrows(*this);
    GameType::renderInterfaceOverlay(scoreboardKey);
}

void ZoneControlGameType::renderInterfaceOverlay(bool scoreboardKey)
{
    GameType::renderInterfaceOverlay(scoreboardKey);
    drawObjectiveArrows(*this);
}

void SoccerGameType::renderInterfaceOverlay(bool scoreboardKey)
{
    GameType::renderInterfaceOverlay(scoreboardKey);
    drawObjectiveArrows(*this);
}

void HuntersGameType::renderInterfaceOverlay(bool scoreboardKey)
{
    // Hunters draws the nexus clock, then its arrows, and the base overlay last.
    const UIGlobals& ui = UIGlobals::get();
    char countdown[16];
    // The countdown is written into a 16-byte buffer, and its size is passed along.
    formatNexusCountdown(countdown, sizeof countdown);
    ui.C.color(Color(1, 1, 1), 1);
    // The clock is placed 65 pixels left of and 45 pixels above the bottom-right corner inside the
    // margins.
    UserInterface::drawString(ui.canvasWidth - ui.horizontalMargin - 65, ui.canvasHeight - ui.verticalMargin - 45,
                              nexus_clock_size, countdown);
    array<ObjectiveArrow> arrows;
    // Hunters collects its arrows without the controlled object.
    collectObjectiveArrows(arrows);
    drawArrows(*this, arrows);
    GameType::renderInterfaceOverlay(scoreboardKey);
}

} // namespace orvane
