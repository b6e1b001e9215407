// The game's menus: the main menu's items and choices and its scrolling
// message of the day, the game menu's items in and out of a game, the
// administrator's level and player menus and what they send, the options
// and their cycles, and where Escape leads from each.

#include "game/client_ref.h"
#include "game/intern.h"
#include "game/game_type.h"
#include "game/scoreboard.h"
#include "game/team.h"
#include "tests/lumarc/gl_recorder.h"
#include "tests/modes/match_runner.h"
#include "tests/ui/client_game_fixture.h"
#include "vantel/text_wrap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace orvane;
using namespace ui_test;

namespace
{

// Holds a copy of a menu item's text and index, so a whole menu can be checked against an expected
// vector with one EXPECT_EQ.
struct Item
{
    std::string text;
    // The item's choice code, handed to processSelection. It is not its position: the main menu's
    // first row, BACKSTORY, carries 6.
    uint32_t index;
    // The defaulted comparison checks text and then index, member by member, so two Items are
    // equal only when both agree.
    bool operator==(const Item&) const = default;
};

// Lets gtest print a mismatched Item as {"TEXT", n} in failure messages instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const Item& item)
{
    return out << "{\"" << item.text << "\", " << item.index << "}";
}

// Copies each MenuItem's text and index into an Item, in the menu's row order. An empty menu gives
// an empty vector.
std::vector<Item> itemsOf(const MenuUserInterface& menu)
{
    std::vector<Item> items;
    for(const MenuItem& item : menu.menuItems)
        items.push_back({item.text.c_str(), item.index});
    return items;
}

// The fixture's screens, client and server come from ClientGameScreensTest. Its helpers drive
// menus by their visible text and read what the client sent to the server.
class GameMenus : public ClientGameScreensTest
{
protected:
    // Chooses the item with this text as the player would: selects it, then
    // Return.
    void choose(MenuUserInterface& menu, const std::string& text)
    {
        // Searches by row position and stops at the first row whose text matches. With duplicate
        // texts, only the top one can be chosen.
        for(uint32_t i = 0; i < menu.menuItems.size(); i++)
            if(text == menu.menuItems[i].text.c_str())
            {
                // This is the row's position, not its MenuItem index. Return then goes through the
                // menu's own key handling, as a keypress would.
                menu.selectionIndex = i;
                menu.onKeyDown(key_return);
                return;
            }
        // ADD_FAILURE records the missing item without ending the test, so the checks that follow
        // still run and report.
        ADD_FAILURE() << "no item " << text;
    }

    // The calls kept since the last look, as "name(arguments)".
    std::vector<std::string> sent()
    {
        // Turns each recorded server call into a readable string. Each call is matched by the hash
        // of the method it invokes.
        std::vector<std::string> calls;
        for(const ref_ptr<functor>& call : server->calls)
        {
            // For the two calls with arguments, the arguments are described with the match_test
            // helper. A call to any other method becomes "another call", so an unexpected send
            // still makes a comparison fail.
            if(call->_functor_hash == hash_method(&GameConnection::rpc_c2sRequestLevelChange))
                calls.push_back("rpc_c2sRequestLevelChange(" +
                                match_test::describeArguments(&GameConnection::rpc_c2sRequestLevelChange, *call) +
                                ")");
            else if(call->_functor_hash == hash_method(&GameConnection::rpc_c2sAdminPlayerAction))
                calls.push_back("rpc_c2sAdminPlayerAction(" +
                                match_test::describeArguments(&GameConnection::rpc_c2sAdminPlayerAction, *call) +
                                ")");
            else if(call->_functor_hash == hash_method(&GameConnection::rpc_c2sChangeTeams))
                calls.push_back("rpc_c2sChangeTeams()");
            else
                calls.push_back("another call");
        }
        // Clearing the record means each call to sent() reports only what was sent since the
        // previous one. That is why a test can call it twice and expect different lists.
        server->calls.clear();
        return calls;
    }

    // The server announces one level with its type. The order of these calls gives the levels
    // their indices 0, 1, 2, which the level menu tests rely on.
    void addLevel(const char* name, const char* type) { server->rpc_s2cAddLevel(intern(name), intern(type)); }
    // Appends a new client to the client game's scoreboard under this name. The player menu lists
    // these clients.
    void addPlayer(const char* name) { client->getScoreboard().addClient()->name = intern(name); }
};

// A browser link that sends nothing: the menus' tests run outside a network
// namespace of their own.
class QuietBrowserLink : public ServerBrowserLink
{
public:
    // The clock is fixed at zero, so nothing in the browser depends on real time.
    orvane::time now() override { return orvane::time(0); }
    // Nonces count up from 1, one per request.
    uint64_t newNonce() override { return ++nonces; }
    // Each ping is only counted, never sent.
    void sendPing(const address&, uint64_t) override { pings++; }
    void sendQuery(const address&, uint64_t, uint32_t) override {}
    // Returning false reports that no master server query was made.
    bool queryMaster() override { return false; }
    void joinServer(const address&, uint32_t, bool) override {}

    uint64_t nonces = 0;
    // Read by the main menu test to see how many times the browser pinged.
    int pings = 0;
};

// ---- Main menu -----------------------------------------------------------------

TEST_F(GameMenus, TheMainMenuListsSixItemsOpensOnJoinAndLeadsToEachScreen)
{
    screens.mainMenu.activate();
    // The rows' order differs from their indices' order, and each choice is made by index. The
    // expected vector pins both.
    EXPECT_EQ(itemsOf(screens.mainMenu), (std::vector<Item>{{"BACKSTORY", 6},
                                                             {"INSTRUCTIONS", 3},
                                                             {"JOIN LAN/INTERNET GAME", 1},
                                                             {"HOST GAME", 2},
                                                             {"OPTIONS", 4},
                                                             {"QUIT", 5}}));
    // Position 2 is the third row, JOIN, so the menu opens on joining a game.
    EXPECT_EQ(screens.mainMenu.selectionIndex, 2u);
    EXPECT_STREQ(screens.mainMenu.menuTitle, "ORVANE CORE:");

    // Pairs each item's text with the screen that choosing it should make current.
    const struct
    {
        const char* item;
        const UserInterface* leadsTo;
    } choices[] = {
        {"BACKSTORY", &screens.backstory},   {"INSTRUCTIONS", &screens.instructions},
        {"OPTIONS", &screens.optionsMenu},    {"QUIT", &screens.credits},
        {"JOIN LAN/INTERNET GAME", &screens.serverBrowser},
    };
    // The browser pings the broadcast address when it opens: here its pings
    // are only counted.
    QuietBrowserLink quiet;
    // The link is set before the loop, so the pings sent when JOIN opens the browser reach the
    // quiet link.
    screens.serverBrowser.setLink(&quiet);
    for(const auto& choice : choices)
    {
        // Each choice moves to another screen, so the main menu is shown again before every
        // choice.
        screens.mainMenu.activate();
        choose(screens.mainMenu, choice.item);
        EXPECT_EQ(current(), choice.leadsTo) << choice.item;
    }
    // Of the choices in the loop, only JOIN opens the browser, so exactly one ping is counted.
    EXPECT_EQ(quiet.pings, 1) << "JOIN opened the browser once";
    screens.mainMenu.activate();
    // Down from position 2 goes to position 3, HOST GAME.
    screens.mainMenu.onSpecialKeyDown(key_down);
    EXPECT_EQ(screens.mainMenu.selectionIndex, 3u) << "from JOIN to HOST";
    // Unhooks the local link, so the browser is not left pointing at it once the test ends.
    screens.serverBrowser.setLink(nullptr);
}

TEST_F(GameMenus, TheMessageOfTheDayIsCutTo255AndScrollsInUnsignedArithmetic)
{
    // A 1000-character message is passed through the client game, which hands it on to the main
    // menu cut to 255 characters.
    const std::string long_message(1000, 'x');
    client->setMOTD(long_message.c_str());
    EXPECT_EQ(std::string(screens.mainMenu.getMOTD()), std::string(255, 'x')) << "the client game hands it on";
    screens.mainMenu.setMOTD(long_message.c_str());
    EXPECT_EQ(strlen(screens.mainMenu.getMOTD()), 255u);

    screens.mainMenu.setMOTD("Welcome");
    // The width of "Welcome" at size 20, in canvas units. The scroll wraps at this width plus the
    // 800-unit canvas.
    const uint32_t width = UserInterface::getStringWidth(20, "Welcome");
    // The table fits x = 800 - ((now x 100) / 1000) mod (width + 800), all in 32-bit unsigned
    // arithmetic. For example, 1000 gives 100 and x 700, and 8000 gives 800 and x 0.
    const struct
    {
        uint32_t now;
        int x;
    } positions[] = {
        {0, 800},
        {10, 799},
        {1000, 700},
        {8000, 0},
        // Left by its whole width plus the canvas: in again at the right.
        {(width + 800) * 10, 800},
        {(width + 800) * 10 + 20, 798},
        // (t - arrival) x 100 wraps in 32 bits: 42949673 x 100 = 2^32 + 4.
        {42949673, 800},
        // A clock behind the arrival time wraps too.
        {uint32_t(-1), 800 - int((uint32_t(-100) / 1000) % (width + 800))},
    };
    // Each failure is reported with the clock value it came from.
    for(const auto& position : positions)
        EXPECT_EQ(screens.mainMenu.motdX(position.now), position.x) << position.now;
}

TEST_F(GameMenus, TheMessageOfTheDayIsDrawnAlongTheBottom)
{
    screens.mainMenu.setMOTD("Welcome to the deep field");
    // The spy records each string drawn, with its x, y and size, so the check needs no pixels.
    vantel_test::TextSpy spy;
    orvane::test::gl_recorder gl(false);
    screens.mainMenu.activate();
    screens.mainMenu.render();
    // With no time passed, the message starts at x 800, the canvas's right edge, on the row at y
    // 540 in size 20.
    EXPECT_EQ(spy.find("Welcome to the deep field"),
              (vantel_test::DrawnText{800, 540, 20, "Welcome to the deep field"}));
}

// A failure is said between the subtitle and the items, wrapped inside the
// margins with its control bytes blank, and stays until the next choice or
// the next plain showing of the menu.
TEST_F(GameMenus, TheMainMenuSaysWhyItCameBackUntilTheNextChoice)
{
    // The reason holds a tab and a 0x7F byte. Both should show as blanks, and the reason is long
    // enough to need more than one row.
    const std::string reason = "The server at 10.0.0.7:28000 ended the connection: Server shut down. And a "
                               "long\ttail that the server added\x7F to see that it wraps and stays readable.";
    screens.mainMenu.activateSaying(reason.c_str());
    EXPECT_EQ(current(), &screens.mainMenu);
    // The expected message replaces each tab and each 0x7F byte with a space and keeps every other
    // character.
    std::string blank = reason;
    std::replace(blank.begin(), blank.end(), '\t', ' ');
    std::replace(blank.begin(), blank.end(), '\x7F', ' ');
    EXPECT_EQ(std::string(screens.mainMenu.getMessage()), blank);

    vantel_test::TextSpy spy;
    orvane::test::gl_recorder gl(false);
    screens.mainMenu.render();
    std::string said;
    int rows = 0;
    // Only strings of the message's size, drawn from message_y down to above y 160, count as
    // message rows. This leaves out the title and the items.
    for(const vantel_test::DrawnText& drawn : spy.drawn)
        if(drawn.size == MainMenuUserInterface::message_size && drawn.y >= MainMenuUserInterface::message_y &&
           drawn.y < 160)
        {
            // Each row must sit exactly one message_spacing below the one before it.
            EXPECT_EQ(drawn.y, MainMenuUserInterface::message_y + rows * MainMenuUserInterface::message_spacing);
            EXPECT_GE(drawn.x, 15);
            // Each row must fit between x 15 and x 785, measured with the width of the text as
            // drawn at size 18.
            EXPECT_LE(float(drawn.x) + drawnTextWidth(18, drawn.text.c_str(), uint32_t(drawn.text.size())), 785.0f);
            // The rows, joined with single spaces, must rebuild the message. So a wrap breaks only
            // at a space and drops just that space.
            said += (said.empty() ? "" : " ") + drawn.text;
            rows++;
        }
    EXPECT_EQ(said, blank);
    // Two or more rows show that the long reason did wrap.
    EXPECT_GE(rows, 2);

    // Up from JOIN: INSTRUCTIONS.
    screens.mainMenu.onSpecialKeyDown(key_up);
    // Moving the selection alone leaves the message in place.
    EXPECT_STRNE(screens.mainMenu.getMessage(), "") << "moving the selection keeps it";
    // Return on INSTRUCTIONS is a choice, which both leaves the menu and clears the message.
    screens.mainMenu.onKeyDown(key_return);
    EXPECT_EQ(current(), &screens.instructions);
    EXPECT_STREQ(screens.mainMenu.getMessage(), "") << "a choice ends it";
    screens.mainMenu.activateSaying("again");
    // A plain activate after activateSaying shows the menu with no message.
    screens.mainMenu.activate();
    EXPECT_STREQ(screens.mainMenu.getMessage(), "") << "a plain showing says nothing";
}

// ---- Game menu -----------------------------------------------------------------

TEST_F(GameMenus, TheGameMenuIsRebuiltForTheGameAndTheAdministrator)
{
    // The game menu builds different items for a connected client, so the client connects first.
    connect();
    screens.gameMenu.activate();
    // A connected player who is not an administrator is offered ENTER ADMIN PASSWORD, index 5.
    EXPECT_EQ(itemsOf(screens.gameMenu), (std::vector<Item>{{"OPTIONS", 1},
                                                             {"INSTRUCTIONS", 2},
                                                             {"ENTER ADMIN PASSWORD", 5},
                                                             {"LEAVE GAME", 3}}));
    // Once the server makes the player an administrator, the password entry is replaced by ADMIN,
    // index 4.
    server->rpc_s2cSetIsAdmin();
    screens.gameMenu.selectionIndex = 2;
    screens.gameMenu.activate();
    // The game menu starts again at the top each time it is shown, unlike the administrator menu,
    // which keeps its selection.
    EXPECT_EQ(screens.gameMenu.selectionIndex, 0u);
    EXPECT_EQ(itemsOf(screens.gameMenu),
              (std::vector<Item>{{"OPTIONS", 1}, {"INSTRUCTIONS", 2}, {"ADMIN", 4}, {"LEAVE GAME", 3}}));

    // With no client session, both administrator items are dropped.
    gameServices().clientSession = nullptr;
    screens.gameMenu.activate();
    EXPECT_EQ(itemsOf(screens.gameMenu), (std::vector<Item>{{"OPTIONS", 1}, {"INSTRUCTIONS", 2}, {"LEAVE GAME", 3}}))
        << "without a connection";
}

TEST_F(GameMenus, TheGameTypeAddsChangeTeamsInAGameOfSeveralTeams)
{
    connect();
    // The game type is created as a game object and added to the client game. With one team it
    // adds nothing to the menu.
    GameType* const gameType = new(__FILE__, __LINE__) GameType();
    gameType->addToGame(client.get());
    client->getScoreboard().addTeam(Team());
    screens.gameMenu.activate();
    EXPECT_EQ(itemsOf(screens.gameMenu), (std::vector<Item>{{"OPTIONS", 1},
                                                             {"INSTRUCTIONS", 2},
                                                             {"ENTER ADMIN PASSWORD", 5},
                                                             {"LEAVE GAME", 3}}))
        << "one team";
    // A second team makes the game type add CHANGE TEAMS, index 1000, after INSTRUCTIONS.
    client->getScoreboard().addTeam(Team());
    screens.gameMenu.activate();
    EXPECT_EQ(itemsOf(screens.gameMenu), (std::vector<Item>{{"OPTIONS", 1},
                                                             {"INSTRUCTIONS", 2},
                                                             {"CHANGE TEAMS", 1000},
                                                             {"ENTER ADMIN PASSWORD", 5},
                                                             {"LEAVE GAME", 3}}))
        << "two teams";
    choose(screens.gameMenu, "CHANGE TEAMS");
    EXPECT_EQ(current(), &screens.gameScreen);
    // The choice returns to the game screen and sends the team change request, which has no
    // arguments.
    EXPECT_EQ(sent(), std::vector<std::string>{"rpc_c2sChangeTeams()"});

    // A game type gone by the time of the choice is not asked.
    screens.gameMenu.activate();
    // The game type is deleted, and an idle pass of the client lets the deletion take effect.
    // Calls left over from that are cleared before the choice.
    gameType->deleteObject(0);
    client->idle(1);
    server->calls.clear();
    // The menu is still built with CHANGE TEAMS, so the choice is made by index. It goes back to
    // the game screen and sends nothing.
    screens.gameMenu.processSelection(1000);
    EXPECT_EQ(current(), &screens.gameScreen);
    EXPECT_TRUE(sent().empty());
}

TEST_F(GameMenus, TheGameMenusChoicesLeadToTheirScreens)
{
    connect();
    const struct
    {
        uint32_t index;
        const UserInterface* leadsTo;
    } choices[] = {
        {1, &screens.optionsMenu}, {2, &screens.instructions}, {4, &screens.adminMenu},
        {5, &screens.adminPasswordEntry}, {77, &screens.gameScreen},
    };
    for(const auto& choice : choices)
    {
        screens.gameMenu.activate();
        screens.gameMenu.processSelection(choice.index);
        EXPECT_EQ(current(), choice.leadsTo) << choice.index;
    }
    screens.gameMenu.activate();
    // Leaving the game returns to the main menu.
    choose(screens.gameMenu, "LEAVE GAME");
    EXPECT_EQ(current(), &screens.mainMenu);
}

TEST_F(GameMenus, EscapeLeadsBackFromEveryMenu)
{
    connect();
    // Each case names a menu, whether the client is connected, and where Escape should lead.
    struct Case
    {
        const char* menu;
        UserInterface* screen;
        bool connected;
        const UserInterface* leadsTo;
    };
    const Case cases[] = {
        {"main", &screens.mainMenu, false, &screens.nameEntry},
        {"game", &screens.gameMenu, true, &screens.gameScreen},
        {"admin", &screens.adminMenu, true, &screens.gameScreen},
        {"level", &screens.levelMenu, true, &screens.gameScreen},
        {"player", &screens.playerMenu, true, &screens.gameScreen},
        {"options in a game", &screens.optionsMenu, true, &screens.gameScreen},
        {"options", &screens.optionsMenu, false, &screens.mainMenu},
        {"instructions in a game", &screens.instructions, true, &screens.gameScreen},
        {"instructions", &screens.instructions, false, &screens.mainMenu},
    };
    for(const Case& c : cases)
    {
        // Both the session and the connection state are set. Options and instructions lead back to
        // the game screen or to the main menu depending on whether the player is in a game.
        gameServices().clientSession = c.connected ? client.get() : nullptr;
        server->set_connection_state(c.connected ? connection_established : connection_start);
        c.screen->activate();
        c.screen->onKeyDown(key_escape);
        EXPECT_EQ(current(), c.leadsTo) << c.menu;
    }
}

// ---- Administrator -------------------------------------------------------------

TEST_F(GameMenus, TheAdministratorMenuSetsThePlayerMenusAction)
{
    connect();
    screens.adminMenu.activate();
    EXPECT_STREQ(screens.adminMenu.menuTitle, "ADMINISTRATOR OPTIONS:");
    EXPECT_EQ(itemsOf(screens.adminMenu),
              (std::vector<Item>{{"CHANGE LEVEL", 0}, {"CHANGE A PLAYER'S TEAM", 1}, {"KICK A PLAYER", 2}}));
    screens.adminMenu.selectionIndex = 2;
    screens.adminMenu.activate();
    // The administrator menu keeps its selection when shown again.
    EXPECT_EQ(screens.adminMenu.selectionIndex, 2u) << "the selection is kept";

    choose(screens.adminMenu, "CHANGE A PLAYER'S TEAM");
    EXPECT_EQ(current(), &screens.playerMenu);
    // Choosing a team change sets the player menu's action to 1. Kicking sets it to 0, as the
    // later checks show.
    EXPECT_EQ(screens.playerMenu.mAction, 1u);
    screens.adminMenu.activate();
    choose(screens.adminMenu, "KICK A PLAYER");
    EXPECT_EQ(screens.playerMenu.mAction, 0u);
    screens.adminMenu.activate();
    choose(screens.adminMenu, "CHANGE LEVEL");
    EXPECT_EQ(current(), &screens.levelMenu);
}

TEST_F(GameMenus, TheLevelMenuListsTypesThenTheirLevelsAndAsksForOne)
{
    connect();
    addLevel("ctf1", "Capture the Flag");
    addLevel("zm1", "Zone Control");
    addLevel("ctf2", "Capture the Flag");
    screens.levelMenu.activate();
    EXPECT_STREQ(screens.levelMenu.menuTitle, "CHOOSE LEVEL TYPE:");
    // Types appear in first-seen order, and each type's index is the index of its first level.
    // Zone Control first appears at level 1.
    EXPECT_EQ(itemsOf(screens.levelMenu), (std::vector<Item>{{"Capture the Flag", 0}, {"Zone Control", 1}}));
    choose(screens.levelMenu, "Capture the Flag");
    EXPECT_TRUE(screens.levelMenu.mTypeChosen);
    // Choosing a type lists its levels, each with its own server index, so ctf2 keeps index 2.
    // Nothing is sent until a level is chosen.
    EXPECT_EQ(itemsOf(screens.levelMenu), (std::vector<Item>{{"ctf1", 0}, {"ctf2", 2}}));
    EXPECT_TRUE(sent().empty());
    choose(screens.levelMenu, "ctf2");
    // The request carries the level's server index, 2.
    EXPECT_EQ(sent(), std::vector<std::string>{"rpc_c2sRequestLevelChange(2)"});
    EXPECT_EQ(current(), &screens.gameScreen);
}

TEST_F(GameMenus, TheLevelMenuOfTheIssueExample)
{
    connect();
    addLevel("ctf1", "Capture the Flag");
    addLevel("ctf2", "Capture the Flag");
    addLevel("zm1", "Zone Control");
    screens.levelMenu.activate();
    // Here zm1 is level 2, so Zone Control's index is 2. Capture the Flag's index is 0 because
    // ctf1 is level 0.
    EXPECT_EQ(itemsOf(screens.levelMenu), (std::vector<Item>{{"Capture the Flag", 0}, {"Zone Control", 2}}));
    choose(screens.levelMenu, "Capture the Flag");
    EXPECT_EQ(itemsOf(screens.levelMenu), (std::vector<Item>{{"ctf1", 0}, {"ctf2", 1}}));
    choose(screens.levelMenu, "ctf2");
    EXPECT_EQ(sent(), std::vector<std::string>{"rpc_c2sRequestLevelChange(1)"});
}

TEST_F(GameMenus, LevelTypesDifferingInCaseAreOneTypeButTheirLevelsStayApart)
{
    connect();
    addLevel("a", "CTF");
    addLevel("b", "ctf");
    addLevel("c", "CTF");
    screens.levelMenu.activate();
    // Types differing only in case share one row, under the spelling seen first.
    EXPECT_EQ(itemsOf(screens.levelMenu), (std::vector<Item>{{"CTF", 0}}));
    choose(screens.levelMenu, "CTF");
    // Only levels whose type is spelt exactly as the row's type are listed: a (0) and c (2), while
    // b, typed "ctf", is left out.
    EXPECT_EQ(itemsOf(screens.levelMenu), (std::vector<Item>{{"a", 0}, {"c", 2}}));
}

TEST_F(GameMenus, TheLevelMenuWithoutAListOrAConnectionDoesNothingHarmful)
{
    connect();
    screens.levelMenu.activate();
    sounds();
    screens.levelMenu.onKeyDown(key_return);
    // With no level list, Return leaves the items empty, plays no sound, and stays on the menu.
    EXPECT_TRUE(screens.levelMenu.menuItems.is_empty()) << "no list yet: the items stay as they were";
    EXPECT_EQ(current(), &screens.levelMenu);
    EXPECT_EQ(sounds(), 0u);

    addLevel("ctf1", "Capture the Flag");
    screens.levelMenu.activate();
    choose(screens.levelMenu, "Capture the Flag");
    // The connection drops between choosing the type and choosing the level. Nothing is sent, and
    // the menu goes to the main menu.
    server->set_connection_state(connection_disconnected);
    choose(screens.levelMenu, "ctf1");
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(current(), &screens.mainMenu) << "the connection went";

    connect();
    screens.levelMenu.activate();
    // An index past the level list also sends nothing and goes to the main menu.
    screens.levelMenu.processSelection(7);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(current(), &screens.mainMenu) << "an index past the list";
}

// ---- Players -------------------------------------------------------------------

TEST_F(GameMenus, ThePlayerMenuListsTheScoreboardEachFrameAndActsOnTheChoice)
{
    connect();
    addPlayer("Ann");
    addPlayer("Bob");
    // The action picks both the title and the action code sent with the player's name.
    screens.playerMenu.mAction = PlayerMenuUserInterface::ChangeTeam;
    screens.playerMenu.activate();
    vantel_test::TextSpy spy;
    orvane::test::gl_recorder gl(false);
    screens.playerMenu.render();
    EXPECT_STREQ(screens.playerMenu.menuTitle, "CHOOSE PLAYER WHOSE TEAM TO CHANGE:");
    EXPECT_EQ(itemsOf(screens.playerMenu), (std::vector<Item>{{"Ann", 0}, {"Bob", 1}}));
    addPlayer("Cy");
    screens.playerMenu.render();
    // Each render rebuilds the items from the scoreboard, so the player added after the first
    // frame appears.
    EXPECT_EQ(screens.playerMenu.menuItems.size(), 3u) << "rebuilt every frame";
    choose(screens.playerMenu, "Bob");
    // The request names the player and carries action 1 for a team change.
    EXPECT_EQ(sent(), std::vector<std::string>{"rpc_c2sAdminPlayerAction(\"Bob\", 1)"});
    EXPECT_EQ(current(), &screens.gameScreen);

    screens.playerMenu.mAction = PlayerMenuUserInterface::Kick;
    screens.playerMenu.activate();
    screens.playerMenu.render();
    EXPECT_STREQ(screens.playerMenu.menuTitle, "CHOOSE PLAYER TO KICK:");
    choose(screens.playerMenu, "Cy");
    // Kicking sends action 0.
    EXPECT_EQ(sent(), std::vector<std::string>{"rpc_c2sAdminPlayerAction(\"Cy\", 0)"});

    server->set_connection_state(connection_disconnected);
    screens.playerMenu.activate();
    choose(screens.playerMenu, "Ann");
    // Without a connection, choosing a player sends nothing.
    EXPECT_TRUE(sent().empty()) << "nothing is sent without a connection";
}

// ---- Options -------------------------------------------------------------------

TEST_F(GameMenus, TheOptionsListTheirSettingsAndCycleThem)
{
    screens.optionsMenu.activate();
    EXPECT_STREQ(screens.optionsMenu.menuTitle, "OPTIONS MENU:");
    // The options' index codes run 4, 5, 0, 1, 2, 3, separate from their row order. The colour row
    // is checked as exactly "DEFAULT COLOR:  ", two spaces included.
    EXPECT_EQ(itemsOf(screens.optionsMenu),
              (std::vector<Item>{{std::string("VOICE PACK: ") + OptionsMenuUserInterface::voicePackName(0), 4},
                                 {"DEFAULT COLOR:  ", 5},
                                 {"CONTROLS: ABSOLUTE", 0},
                                 {"VIDEO: WINDOW", 1},
                                 {"INPUT: KEYBOARD + MOUSE", 2},
                                 {"VOICE ECHO: DISABLED", 3}}));
    std::vector<uint32_t> packs, colours;
    // Each value is read before its press, so six rounds show the voice pack and the colour each
    // going through five values and back to 0.
    for(int i = 0; i < 6; i++)
    {
        packs.push_back(screens.optionsMenu.mVoicePack);
        colours.push_back(screens.optionsMenu.mDefaultColor);
        screens.optionsMenu.processSelection(4);
        screens.optionsMenu.processSelection(5);
    }
    EXPECT_EQ(packs, (std::vector<uint32_t>{0, 1, 2, 3, 4, 0}));
    EXPECT_EQ(colours, (std::vector<uint32_t>{0, 1, 2, 3, 4, 0}));
    // After six presses the pack is 1, so one more press makes it 2, which the first row then
    // names.
    screens.optionsMenu.processSelection(4);
    EXPECT_EQ(itemsOf(screens.optionsMenu)[0].text,
              std::string("VOICE PACK: ") + OptionsMenuUserInterface::voicePackName(2));

    choose(screens.optionsMenu, "CONTROLS: ABSOLUTE");
    EXPECT_TRUE(screens.optionsMenu.mRelativeControls);
    EXPECT_EQ(itemsOf(screens.optionsMenu)[2], (Item{"CONTROLS: RELATIVE", 0}));
    choose(screens.optionsMenu, "VOICE ECHO: DISABLED");
    EXPECT_TRUE(screens.optionsMenu.mVoiceEcho);
    EXPECT_EQ(itemsOf(screens.optionsMenu)[5], (Item{"VOICE ECHO: ENABLED", 3}));

    // Choosing the video item switches the rig's window to fullscreen, and the UI then takes the
    // window's new width.
    choose(screens.optionsMenu, "VIDEO: WINDOW");
    EXPECT_TRUE(rig.window.fullscreen);
    EXPECT_EQ(rig.ui.windowWidth, 1920) << "the window's size after the switch";
    EXPECT_EQ(itemsOf(screens.optionsMenu)[3], (Item{"VIDEO: FULLSCREEN", 1}));
    choose(screens.optionsMenu, "VIDEO: FULLSCREEN");
    EXPECT_FALSE(rig.window.fullscreen);
    EXPECT_EQ(itemsOf(screens.optionsMenu)[3], (Item{"VIDEO: WINDOW", 1}));

    // Switched by other means (Alt+Return): the next frame names the mode.
    rig.window.set_fullscreen(true);
    screens.optionsMenu.selectionIndex = 3;
    orvane::test::gl_recorder gl(false);
    screens.optionsMenu.render();
    EXPECT_EQ(itemsOf(screens.optionsMenu)[3], (Item{"VIDEO: FULLSCREEN", 1}));
    EXPECT_EQ(screens.optionsMenu.selectionIndex, 3u) << "the selection stays";
}

TEST_F(GameMenus, TheInputItemGoesThroughThePadsAndBackToKeyboardAndMouse)
{
    // The input setting is the fifth row, position 4.
    auto input = [&] { return itemsOf(screens.optionsMenu)[4].text; };
    screens.optionsMenu.activate();
    screens.optionsMenu.processSelection(2);
    // With no pad, the input item stays on keyboard and mouse and no gamepad is enabled.
    EXPECT_EQ(input(), "INPUT: KEYBOARD + MOUSE") << "no pad: nothing";
    EXPECT_FALSE(rig.ui.gamepadEnabled());

    Gamepad first, second;
    first.id = 3;
    first.name = "Left Pad";
    second.id = 8;
    second.name = "Right Pad";
    rig.ui.gamepads.push_back(first);
    screens.optionsMenu.onGamepadConnected(3);
    screens.optionsMenu.processSelection(2);
    EXPECT_EQ(input(), "INPUT: Left Pad");
    screens.optionsMenu.processSelection(2);
    // With one pad, pressing goes to that pad and then back to keyboard and mouse.
    EXPECT_EQ(input(), "INPUT: KEYBOARD + MOUSE") << "one pad: it and back";

    rig.ui.gamepads.push_back(second);
    // The pad enabled before the arrival is the one the rebuilt item names.
    rig.ui.enabledGamepad = 8;
    screens.optionsMenu.onGamepadConnected(8);
    EXPECT_EQ(input(), "INPUT: Right Pad") << "rebuilt when a pad arrives";
    std::vector<std::string> cycle;
    for(int i = 0; i < 3; i++)
    {
        screens.optionsMenu.processSelection(2);
        cycle.push_back(input());
    }
    // The cycle goes from the last pad to keyboard and mouse, then through the pads in the order
    // they were listed.
    EXPECT_EQ(cycle, (std::vector<std::string>{"INPUT: KEYBOARD + MOUSE", "INPUT: Left Pad", "INPUT: Right Pad"}));
}

} // namespace
