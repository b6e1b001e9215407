/*
 * Sets up a server game for tests in a known state. The fixture makes its context current on the
 * thread, swaps two class rows for recording classes, fills the process's game services, clears
 * the shared event list, and moves into a fresh temporary directory that has a levels folder.
 * Tests then write level files, call host to make the server, and read what happened from events()
 * and the log. The recording classes push to events() when they are freed, idled or given bot
 * objectives, so a test sees the order of those steps across all objects. The destructor undoes
 * each step in turn.
 */
#pragma once
// A server game for tests: registered classes, a random generator, levels
// written into a temporary directory that the test runs in, and recording
// classes registered in the places of the game-type and object rows they
// stand for.

#include "core/random_generator.h"
#include "core/type_database.h"
#include "game/game_connection.h"
#include "game/game_services.h"
#include "game/game_type.h"
#include "game/net_class_registry.h"
#include "game/server_game.h"
#include "tests/game/game_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace game_test
{

// What recording objects saw, in order, across all of them.
inline std::vector<std::string>& events()
{
    // A function-local static, so every recording object in every test writes to one list; the
    // fixture's constructor clears it so each test starts empty.
    static std::vector<std::string> list;
    return list;
}

// Stands in the "CTFGameType" row: claims "Team" lines and keeps its
// arguments.
class RecordingGameType : public GameType
{
public:
    // Returns this class's record, which register_class ties to the "CTFGameType" name, so level
    // lines with that name make a RecordingGameType.
    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db)
    {
        // Registers the record under the game-type row's name with GameType as its parent; a level
        // line naming "CTFGameType" then builds this class.
        db.begin_class("CTFGameType", get_global_type_record<RecordingGameType>(),
                       get_global_type_record<GameType>(), true);
        db.end_class();
    }
    bool processLevelItem(int32_t argc, const char** argv) override
    {
        // The match ignores case, so "team" and "Team" are both claimed; any other word returns
        // false and is left to the server.
        if(strcasecmp(argv[0], "Team") != 0)
            return false;
        // Keeps the whole line, including the word itself, so claimed[i][1] is the team's name.
        claimed.emplace_back(argv, argv + argc);
        return true;
    }
    void processArguments(int32_t argc, const char** argv) override { arguments.assign(argv, argv + argc); }
    // The team argument is not used; tests count "add client" events to see how many clients the
    // game type was given.
    void serverAddClient(GameConnection*, int32_t team) override { events().push_back("add client"); }
    // The name is indexed in the string table of the thread's current context, the one the fixture
    // sets up.
    void setLevelName(const char* name) { mLevelName = indexed_string(context::get_current()->get_string_table(), name); }

    std::vector<std::vector<std::string>> claimed;
    std::vector<std::string> arguments;
};

// Stands in the "TestItem" row: a level object that records its arguments
// and its idles.
class RecordingObject : public GameObject
{
public:
    RecordingObject() = default;
    explicit RecordingObject(std::string label) : label(std::move(label)) {}
    // Records "freed <label>" so tests can see which objects were freed and, from the event order,
    // when.
    ~RecordingObject() override { events().push_back("freed " + label); }
    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db)
    {
        db.begin_class("TestItem", get_global_type_record<RecordingObject>(), get_global_type_record<GameObject>(),
                       true);
        db.end_class();
    }
    // The first argument becomes the label, so "TestItem first 1 2" is labelled "first"; a line
    // with no arguments keeps the label it was built with.
    void processArguments(int32_t argc, const char** argv) override
    {
        arguments.assign(argv, argv + argc);
        if(argc > 0)
            label = argv[0];
    }
    void addBotObjective(Game*) override { events().push_back("objective " + label); }
    // Records the call path and the current move's time, then runs onIdle, which lets a test add
    // or delete objects in the middle of a tick.
    void idle(IdleCallPath path) override
    {
        events().push_back("idle " + label + " " + std::to_string(path) + " " +
                           std::to_string(getCurrentMove().time));
        if(onIdle)
            onIdle(this);
    }

    std::string label;
    std::vector<std::string> arguments;
    std::function<void(RecordingObject*)> onIdle;
};

// A bot's connection as the bot system makes one: no socket, no calls.
class TestBotConnection : public GameConnection
{
public:
    // Marks the connection as a bot's and names it; canPostNetEvent returning false keeps the
    // server from posting calls to it.
    explicit TestBotConnection(const std::string& name)
    {
        setIsBotAI();
        setClientName(name.c_str());
    }
    bool canPostNetEvent() const override { return false; }
};

// The bot system: records its tick and level start, and makes bots named
// "Bot 1", "Bot 2", ...
class RecordingBots : public BotSystem
{
public:
    bool botsEnabled() override { return enabled; }
    // The milliseconds are cut to a whole number in the event, so a tick of 10 records "bots 10".
    void tick(float milliseconds) override { events().push_back("bots " + std::to_string(int(milliseconds))); }
    void initialize(Game*) override { events().push_back("bots initialize"); }
    GameConnection* newBotConnection() override
    {
        // The count goes up before the name is made, so the first bot is "Bot 1".
        made++;
        return new(__FILE__, __LINE__) TestBotConnection("Bot " + std::to_string(made));
    }
    bool enabled = true;
    int made = 0;
};

class ServerFixture : public testing::Test
{
protected:
    // The two class registrations are set before register_orvane_net_classes runs, so the
    // recording classes fill the "CTFGameType" and "TestItem" rows when the database is filled.
    ServerFixture()
    {
        engine.set_current_on_thread();
        setNetClassRegistration("CTFGameType", &RecordingGameType::register_class);
        setNetClassRegistration("TestItem", &RecordingObject::register_class);
        register_orvane_net_classes(db);
        gameServices().typeDatabase = &db;
        gameServices().random = &random;
        gameServices().settings = GameSettings();
        events().clear();
        make_directory();
    }

    // The server is deleted first, while the services and registrations it may use are still set.
    // After that, the services are reset to a default GameServices so the next test starts from
    // nothing.
    ~ServerFixture() override
    {
        delete server;
        setNetClassRegistration("CTFGameType", nullptr);
        setNetClassRegistration("TestItem", nullptr);
        gameServices() = GameServices();
        if(chdir(previous_directory.c_str()) != 0)
            ADD_FAILURE() << "cannot go back to " << previous_directory;
        system(("rm -rf " + directory).c_str());
    }

    // The path is relative, so it depends on the constructor having moved into the temporary
    // directory; on a failed open, ASSERT_NE returns only from this helper.
    void write_level(const std::string& name, const std::string& text)
    {
        FILE* const file = fopen(("levels/" + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(text.data(), 1, text.size(), file);
        fclose(file);
    }

    ServerGame* host()
    {
        // Port 0 leaves the choice of a free port to the system. Each call makes a new server, so
        // tests that host twice delete the previous one first.
        server = new(__FILE__, __LINE__) ServerGame(address(named_address::localhost, 0), 128, "test host");
        return server;
    }

    // The game's objects of class T.
    template <class T>
    std::vector<T*> objects_of()
    {
        // Keeps the order of the game's object list, so index 0 is the first matching object the
        // level made.
        std::vector<T*> found;
        for(GameObject* object : server->getGameObjectList())
            if(T* const typed = dynamic_cast<T*>(object))
                found.push_back(typed);
        return found;
    }

    context engine;
    type_database db{&engine};
    random_generator random;
    GameLog log;
    ServerGame* server = nullptr;

private:
    void make_directory()
    {
        char cwd[4096];
        // If the working directory can't be read, "/" is used as the place to return to.
        previous_directory = getcwd(cwd, sizeof cwd) ? cwd : "/";
        // The pattern is a writable array because mkdtemp fills in the X characters in place.
        char pattern[] = "/tmp/orvane_levels_XXXXXX";
        directory = mkdtemp(pattern);
        mkdir((directory + "/levels").c_str(), 0700);
        if(chdir(directory.c_str()) != 0)
            ADD_FAILURE() << "cannot enter " << directory;
    }

    std::string previous_directory;
    std::string directory;
};

} // namespace game_test
