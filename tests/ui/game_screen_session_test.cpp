// The in-game screen in a game: a server game and the client game in this
// process over real UDP on 127.0.0.1, the real screens installed. The
// screen's move flies the ship, and its keys reach the server: the
// scoreboard request, weapon cycling, chat to everyone and to the team
// (which comes back into the message area), voice with the echo on, and
// Escape while connected.

#include "client/client_voice_playback.h"
#include "game/client_ref.h"
#include "game/game_connection.h"
#include "game/intern.h"
#include "game/main.h"
#include "game/scoreboard.h"
#include "game/server_game.h"
#include "game/ship.h"
#include "notify_sockets/notify_socket.h"
#include "tests/e2e/test_client.h"
#include "tests/lumarc/shipped_art.h"
#include "tests/support/real_time_ticks.h"
#include "tests/ui/screens_fixture.h"
#include "tests/vantel/fake_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

using namespace orvane;
using namespace ui_test;

namespace
{

// A server game on one level of tests/ui/levels, joined as Bob.
class HostedGame : public ScreensTest
{
protected:
    void host(const char* level)
    {
        previous = std::filesystem::current_path();
        folder = ::testing::TempDir() + "orvane_session_XXXXXX";
        ASSERT_TRUE(mkdtemp(folder.data()));
        std::filesystem::current_path(folder);
        std::filesystem::create_directory_symlink(orvane::test::repository_root() + "/tests/ui/levels", "levels");
        gameServices().screens = &screens;
        type(screens.nameEntry, "Bob");
        server = new(__FILE__, __LINE__) ServerGame(address(named_address::localhost, 0), 8, "screen");
        gameServices().serverGame = server;
        server->setLevelList(level);
        joinGame(server->getNetInterface()->get_socket()->get_first_bound_interface_address(), 0, false);
        ASSERT_EQ(current(), &game);
    }
    void TearDown() override
    {
        delete gameServices().serverGame;
        gameServices().serverGame = nullptr;
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Ticks the server, the screen and the client by the real time that
    // passes until done() or limitMs, at most 100 ms a tick: a stalled
    // machine slows the game down rather than skipping through it.
    bool runUntil(const std::function<bool()>& done, uint32_t limitMs = 10000)
    {
        return orvane::test::tick_real_time_until(
            done,
            [&](uint32_t ms) {
                ms = ms < 100 ? ms : 100;
                if(gameServices().serverGame)
                    gameServices().serverGame->idle(ms);
                game.idle(ms);
                client.game->idle(ms);
            },
            limitMs);
    }
    // The message area's line holding text, or -1.
    int lineWith(const std::string& text) const
    {
        for(uint32_t i = 0; i < GameMessageArea::line_count; i++)
            if(game.getMessages().line(i) == text)
                return int(i);
        return -1;
    }
    ClientRef* record() const { return server->getScoreboard().getClient(0); }
    Ship* ship() const
    {
        GameConnection* const connection = record()->clientConnection;
        return connection ? dynamic_cast<Ship*>(connection->getControlObject()) : nullptr;
    }

    e2e::TestClient client{"Bob"};
    GameUserInterface& game = screens.gameScreen;
    ServerGame* server = nullptr;
    std::filesystem::path previous;
    std::string folder;
};

class GameScreenSession : public HostedGame
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(host("game_screen.txt"));
        ASSERT_TRUE(runUntil([&] { return client.game->hasValidControlObject(); })) << "the ship arrives";
    }
};

TEST_F(GameScreenSession, TheScreensMoveFliesTheShipOnTheServer)
{
    ASSERT_NE(ship(), nullptr);
    game.onKeyDown('s');
    game.onMouseDown(0, 0);
    ASSERT_TRUE(runUntil([&] { return float(ship()->getCurrentMove().down) == 1 && ship()->getCurrentMove().fire; }));
    game.onKeyUp('s');
    game.onMouseUp(0, 0);
    EXPECT_TRUE(runUntil([&] { return float(ship()->getCurrentMove().down) == 0 && !ship()->getCurrentMove().fire; }));
}

TEST_F(GameScreenSession, TabAndEReachTheServer)
{
    game.onKeyDown(key_tab);
    EXPECT_TRUE(runUntil([&] { return record()->wantsScoreboardUpdates; }));
    game.onKeyUp(key_tab);
    EXPECT_TRUE(runUntil([&] { return !record()->wantsScoreboardUpdates; }));

    const uint32_t slot = ship()->getActiveWeaponSlot();
    game.onKeyDown('e');
    EXPECT_TRUE(runUntil([&] { return ship()->getActiveWeaponSlot() == (slot + 1) % 3; }));
}

TEST_F(GameScreenSession, ChatComesBackIntoTheMessageArea)
{
    tapKey(game, 'g');
    type(game, "hello");
    tapKey(game, key_return);
    EXPECT_EQ(game.getMode(), GameUserInterface::PlayMode);
    ASSERT_TRUE(runUntil([&] { return lineWith("Bob: hello") >= 0; }));
    EXPECT_EQ(game.getMessages().lineColor(lineWith("Bob: hello")).r, globalChatColor().r);

    tapKey(game, 't');
    type(game, "to the team");
    tapKey(game, key_return);
    ASSERT_TRUE(runUntil([&] { return lineWith("Bob: to the team") >= 0; }));
    const Color team = game.getMessages().lineColor(lineWith("Bob: to the team"));
    EXPECT_TRUE(team.r == 0 && team.g == 1 && team.b == 0);
}

// Q and five choices ask for boost and shield, phaser, three-way and mine
// dropper; the level's loadout zone, right of the spawn, fits them to the
// ship that crosses it.
TEST_F(GameScreenSession, TheLoadoutMenuAsksAndTheZoneFits)
{
    for(char key : {'q', '1', '2', '1', '3', '5'})
        game.onKeyDown(unsigned(key));
    EXPECT_EQ(game.getMode(), GameUserInterface::PlayMode) << "the fifth choice closes the menu";
    game.onKeyDown('d');
    EXPECT_TRUE(runUntil([&] {
        return ship()->getModule(0) == 1 && ship()->getModule(1) == 0 && ship()->getWeapon(0) == 0 &&
               ship()->getWeapon(1) == 2 && ship()->getWeapon(2) == 4;
    })) << "at " << ship()->getActualPos().x;
}

// R held records; the voice goes to the server and, with the echo setting
// on, comes back to the player's own voice sound.
TEST_F(GameScreenSession, HoldingRSendsVoiceThatTheServerEchoes)
{
    test_sfx::scripted_capture microphone;
    sound.set_capture(microphone);
    screens.optionsMenu.mVoiceEcho = true;
    game.onKeyDown('r');
    ASSERT_TRUE(game.getVoiceRecorder().isRecording());
    std::vector<int16_t> tone(2400);
    for(size_t i = 0; i < tone.size(); i++)
        tone[i] = int16_t(6000 * std::sin(0.2 * double(i)));
    microphone.feed(tone);
    ClientRef* const own = client.game->getScoreboard().findClientRef(intern("Bob"));
    ASSERT_NE(own, nullptr);
    auto* const voice = dynamic_cast<ClientVoicePlayback*>(own->voice.get_pointer());
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(runUntil([&] { return voice->sound().stream.is_valid(); })) << "the voice came back";
    EXPECT_EQ(game.getVoiceRecorder().getFramesCoded(), 13u);
    EXPECT_GE(game.getVoiceRecorder().getCallsSent(), 1u);
    game.onKeyUp('r');
    EXPECT_FALSE(microphone.capturing);
}

TEST_F(GameScreenSession, EscapeWhileConnectedOpensTheGameMenu)
{
    game.onKeyDown(key_escape);
    EXPECT_EQ(current(), &screens.gameMenu);
    EXPECT_NE(gameServices().serverGame, nullptr) << "the game goes on";
}

// A level without a spawn point for the player's team leaves the player
// without a ship: the words say why, in the middle of the screen, for as
// long as that lasts; on a level with one they never show.
using SpawnNotice = HostedGame;

constexpr const char* no_spawn_words = "Team Blue has no spawn point on this level";

bool drawsNoSpawnWords(GameUserInterface& game)
{
    vantel_test::TextSpy spy;
    game.render();
    return spy.find(no_spawn_words).size != 0;
}

TEST_F(SpawnNotice, ALevelWithoutASpawnPointForThePlayersTeamSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(host("no_spawn_point.txt"));
    ASSERT_TRUE(runUntil([&] { return drawsNoSpawnWords(game); }));
    vantel_test::TextSpy spy;
    game.render();
    const vantel_test::DrawnText words = spy.find(no_spawn_words);
    EXPECT_EQ(words.y, 288);
    EXPECT_EQ(words.x, (800 - int(UserInterface::getStringWidth(24, no_spawn_words))) / 2);
    EXPECT_EQ(lineWith(no_spawn_words), -1) << "not in the message area";

    // Still said after the server's next tries.
    bool saidThroughout = true;
    runUntil([&] {
        saidThroughout = saidThroughout && drawsNoSpawnWords(game);
        return false;
    }, 4000);
    EXPECT_TRUE(saidThroughout);
    EXPECT_FALSE(client.game->hasValidControlObject());

    // Red has a spawn point: the words go as the ship comes.
    client.game->getConnectionToServer()->call(&GameConnection::rpc_c2sChangeTeams);
    ASSERT_TRUE(runUntil([&] { return client.game->hasValidControlObject(); }));
    EXPECT_FALSE(drawsNoSpawnWords(game));
}

TEST_F(SpawnNotice, ALevelWithASpawnPointSaysNothing)
{
    ASSERT_NO_FATAL_FAILURE(host("game_screen.txt"));
    bool said = false;
    runUntil([&] {
        said = said || drawsNoSpawnWords(game);
        return false;
    }, 3000);
    EXPECT_FALSE(said);
    EXPECT_TRUE(client.game->hasValidControlObject());
}

} // namespace
