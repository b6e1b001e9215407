#pragma once
// A game world for tests of ships, shots, grenades, mines and items: a game
// with a game type that records kills and can end the match, ships that let
// a test set their energy and health, a connection that keeps the calls the
// server sends, screens that keep the messages shown, and a move runner.

#include "core/type_database.h"
#include "game/client_screens.h"
#include "game/game_connection.h"
#include "game/game_type.h"
#include "game/grenade_projectile.h"
#include "game/mine.h"
#include "game/net_class_registry.h"
#include "game/pickup_item.h"
#include "game/projectile.h"
#include "game/ship.h"
#include "tests/game/game_test_support.h"

#include <string>
#include <vector>

namespace game_test
{

class TestGameType : public GameType
{
public:
    type_record* get_type_record() const override { return get_global_type_record(this); }
    void controlObjectForClientKilled(GameConnection* client, GameObject* clientObject,
                                      GameObject* killerObject) override
    {
        kills.push_back({client, clientObject, killerObject});
    }
    void setGameOver(bool over) { mGameOver = over; }

    struct Kill
    {
        GameConnection* client;
        GameObject* victim;
        GameObject* killer;
    };
    std::vector<Kill> kills;
};

// A ship whose state a test may set directly.
class TestShip : public Ship
{
public:
    using Ship::Ship;
    type_record* get_type_record() const override { return get_global_type_record(this); }
    // Takes the bot ship's row, so that tests can replicate one.
    static void register_class(type_database& db)
    {
        db.begin_class("AIShip", get_global_type_record<TestShip>(), get_global_type_record<Ship>(), true);
        db.end_class();
    }
    void setEnergy(int32_t energy) { mEnergy = energy; }
    void setHealth(float health) { mHealth = health; }
    void setTeam(int32_t team) { mTeam = team; }
    // A slot no ship holds, as a broken server might send one.
    void forceActiveSlot(uint32_t slot)
    {
        mActiveWeapon = slot;
        markDirty(ShipWeaponSlotState);
    }
    void setAngle(float angle)
    {
        for(MoveState& state : mMoveState)
            state.angle = angle;
    }
    vec2 pos() { return mMoveState[ActualState].pos; }
    vec2 vel() { return mMoveState[ActualState].vel; }
};

// Keeps every call queued for the peer instead of sending it.
class RecordingConnection : public GameConnection
{
public:
    RecordingConnection() : GameConnection(false) {}
    void _call(ref_ptr<functor>& the_call) override { calls.push_back(the_call); }
    // Runs every kept call on a client-side connection, in order.
    void deliverTo(GameConnection* client)
    {
        for(ref_ptr<functor>& call : calls)
            call->dispatch(static_cast<GameConnection*>(client));
        calls.clear();
    }
    std::vector<ref_ptr<functor>> calls;
};

// Keeps every message the client would show, and hands the client game
// the move a test sets.
class RecordingScreens : public ClientScreens
{
public:
    RecordingScreens() { gameServices().screens = this; }
    ~RecordingScreens() override { gameServices().screens = nullptr; }
    void displayMessage(uint32_t color, uint32_t soundRow, const char* text) override
    {
        shown.push_back({color, soundRow, text});
    }
    void displayColoredMessage(const Color& color, const char* text) override { lines.push_back(text); }
    const char* getServerPassword(const address&) override { return password.c_str(); }
    const char* getPlayerName() override { return playerName.c_str(); }
    void showGameScreen() override { screensShown.push_back("game"); }
    void showMainMenu(const char* reason) override
    {
        screensShown.push_back("main menu");
        reasons.push_back(reason ? reason : "");
    }
    void showPasswordEntry(const address& server) override
    {
        screensShown.push_back("password");
        passwordServer = server;
    }
    void receivedControlUpdate(bool corrected) override { corrections += corrected; }
    void enterLoadout(bool gamepad) override { screensShown.push_back("loadout"); }
    void cancelLoadout() override { screensShown.push_back("loadout closed"); }
    Move getCurrentMove() override { return input; }

    struct Shown
    {
        uint32_t color;
        uint32_t sound;
        std::string text;
    };
    std::vector<Shown> shown;
    // Coloured lines: chat, joins, kills.
    std::vector<std::string> lines;
    std::vector<std::string> screensShown;
    // What the main menu was to say, each time it was shown.
    std::vector<std::string> reasons;
    std::string password;
    std::string playerName;
    // The server the password screen would join again.
    address passwordServer;
    uint32_t corrections = 0;
    // The player's input: the move every client tick takes.
    Move input;
};

class ShipWorld : public GameFixture
{
protected:
    ShipWorld()
    {
        gameType = new(__FILE__, __LINE__) TestGameType();
        gameType->addToGame(game);
    }
    ~ShipWorld() override { gameServices() = GameServices(); }

    TestShip* makeShip(vec2 position, int32_t team = 0)
    {
        TestShip* const ship = new(__FILE__, __LINE__) TestShip(intern("pilot"), team, 0, position, 1.0f);
        ship->addToGame(game);
        return ship;
    }

    // Runs the ship count times with move on path, each move move.time ms,
    // advancing the game clock with it.
    void fly(Ship* ship, const Move& move, uint32_t count, IdleCallPath path = ServerIdleControlFromClient)
    {
        for(uint32_t i = 0; i < count; i++)
        {
            game->idle(move.time);
            Move prepared = move;
            prepared.prepare();
            ship->setCurrentMove(prepared);
            ship->idle(path);
        }
    }

    // One server tick of every object (no ship moves), dt ms.
    void tick(uint32_t dt)
    {
        game->idle(dt);
        for(uint32_t i = 0; i < game->getGameObjectList().size(); i++)
        {
            GameObject* const object = game->getGameObjectList()[i];
            if(object->isDeleted())
                continue;
            Move move = object->getCurrentMove();
            move.time = dt;
            object->setCurrentMove(move);
            object->idle(ServerIdleMainLoop);
        }
        game->processDeleteList(dt);
    }

    template <class T> std::vector<T*> objectsOf()
    {
        std::vector<T*> found;
        for(GameObject* object : game->getGameObjectList())
            if(T* const typed = dynamic_cast<T*>(object))
                found.push_back(typed);
        return found;
    }

    static indexed_string intern(const char* text)
    {
        return indexed_string(context::get_current()->get_string_table(), text);
    }

    TestGameType* gameType = nullptr;
};

inline Move thrust(float left, float right, float up, float down, uint32_t time = 10)
{
    Move move;
    move.left = left;
    move.right = right;
    move.up = up;
    move.down = down;
    move.time = time;
    return move;
}

} // namespace game_test
