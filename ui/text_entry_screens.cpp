/*
 * Gives the three line-entry screens their actions. The name screen turns the accepted name into a
 * voice pack and ship colour. The password screen ties its line to the server that asked for it
 * and joins that server again. The admin screen draws over the game and sends its line to the
 * server. Each screen reaches the others through the Screens object it was made with.
 */
#include "ui/text_entry_screens.h"

#include "core/hash.h"
#include "core/string.h"
#include "game/game_connection.h"
#include "game/game_services.h"
#include "game/main.h"
#include "lumarc/canvas.h"
#include "ui/dim_canvas.h"
#include "ui/screens.h"
#include "ui/server_connection.h"
#include "vantel/ui_globals.h"

#include <cstring>

namespace orvane
{

namespace
{
// Ship colours and voice packs a name can stand for.
constexpr uint32_t name_choices = 5;
// The refused password's line, above the prompt (at 280).
constexpr int refusal_y = 230;
constexpr int refusal_size = 18;
} // namespace

NameEntryUserInterface::NameEntryUserInterface(Screens& screens_)
    : TextEntryUserInterface("ENTER YOUR NAME:", false, false), screens(screens_)
{
}

uint32_t NameEntryUserInterface::nameChoice(const char* name)
{
    // The hash covers the name's bytes without the terminator, and the remainder keeps the choice
    // in the range 0 to 4.
    return hash_buffer(name, uint32_t(strlen(name))) % name_choices;
}

void NameEntryUserInterface::onAccept(const char* text)
{
    const uint32_t choice = nameChoice(text);
    screens.optionsMenu.mVoicePack = choice;
    screens.optionsMenu.mDefaultColor = choice;
    screens.returnToMainMenu();
}

PasswordEntryUserInterface::PasswordEntryUserInterface(Screens& screens_)
    : TextEntryUserInterface("ENTER SERVER PASSWORD:", true, true), screens(screens_)
{
}

void PasswordEntryUserInterface::setConnectServer(const address& server)
{
    // This check runs before connectServer changes. If the screen already held a non-empty line
    // for this same server, that server has now refused it, and render shows the refusal. A
    // different server, or an empty line, clears the flag.
    refused = passwordFor(server)[0] != 0;
    connectServer = server;
    hasServer = true;
}

void PasswordEntryUserInterface::render()
{
    TextEntryUserInterface::render();
    if(!refused)
        return;
    UIGlobals::get().C.colorf(1, 0.35f, 0.35f, 1);
    drawCenteredString(refusal_y, refusal_size, "The server did not accept that password.");
}

const char* PasswordEntryUserInterface::passwordFor(const address& server) const
{
    return hasServer && server == connectServer ? getText() : "";
}

void PasswordEntryUserInterface::onAccept(const char*)
{
    // A direct join with master id 0 to the remembered server; the connect request that follows
    // takes its password from passwordFor.
    joinGame(connectServer, 0, false);
}

// The server that asked may be this program's own hosted game: it ends too.
void PasswordEntryUserInterface::onEscape()
{
    screens.returnToMainMenu();
}

AdminPasswordEntryUserInterface::AdminPasswordEntryUserInterface(Screens& screens_)
    : TextEntryUserInterface("ENTER ADMIN PASSWORD:", true, true), screens(screens_)
{
}

void AdminPasswordEntryUserInterface::render()
{
    screens.gameScreen.render();
    dimCanvas(dimming);
    TextEntryUserInterface::render();
}

void AdminPasswordEntryUserInterface::onAccept(const char* text)
{
    // The game screen becomes active before the password is sent; without a session connection the
    // password goes nowhere.
    screens.gameScreen.activate();
    if(GameConnection* const connection = connectionToServer())
        connection->call(&GameConnection::rpc_c2sAdminPassword, string(text));
}

void AdminPasswordEntryUserInterface::onEscape()
{
    screens.gameScreen.activate();
}

} // namespace orvane
