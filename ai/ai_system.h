#pragma once
// AISystem: the bots as the game world sees them, installed as the game's
// bot door (gameServices().bots). It makes the bots' connections and ships,
// keeps the list of live bot ships, sets up each level for them (the
// navigation graph, the designer hint paths, the engineered objects' attack
// points), answers a player's voice orders ("Help!", "Repair me.") with the
// nearest free bot of the team, and passes the game modes' flag events and
// task reports to each team's task manager.
//
// Its switches are the game's settings (gameServices().settings):
// botsEnabled, botChat, botDifficulty, aiDebugLog; it reaches the
// navigation graph and the profile manager through aiServices().
//
// Lifetime: one per application, for the whole run; live bot ships list
// themselves while they exist (not owned). Main thread only.

#include "ai/ai_frame_data.h"
#include "core/array.h"
#include "game/game_services.h"
#include "game/timer.h"

#include <cstdint>

namespace orvane
{

class AIShip;

class AISystem : public BotSystem
{
public:
    // Every few hundred milliseconds each team's task manager offers its
    // open tasks to the team's bots.
    static constexpr uint32_t task_offer_period_ms = 400;

    bool botsEnabled() override;
    // Forwards to the navigation graph; offers the open team tasks on their
    // period while the bots are on.
    void tick(float milliseconds) override;
    // Level start: with bots on the navigation graph is built; always, the
    // hint paths are collected and every engineered object is handed the
    // positions of the level's attack points. The offers' period starts
    // afresh.
    void initialize(Game* game) override;

    // ---- The live bot ships ------------------------------------------------------------------
    // A newly spawned bot ship joins the list.
    void addShip(AIShip* ship);
    // Moves the last entry into the ship's place; nothing when it is not
    // listed.
    void removeShip(AIShip* ship);
    const array<AIShip*>& getShips() const { return mAIShips; }
    // Releases the list's and the frame data's storage (the application's
    // end).
    void clear()
    {
        mAIShips.clear();
        mFrameData.release();
    }
    // What the bot thinking now perceives.
    AIFrameData& getFrameData() { return mFrameData; }

    // ---- Voice orders --------------------------------------------------------------------------
    // The nearest bot of the asker's team that is free to escort it, or to
    // repair it; null when none is. The list stays sorted nearest the asker.
    // A bot whose ship is a wreck, or at health 0, is not asked.
    AIShip* findAIEscorter(Ship* asker);
    AIShip* findAIRepairer(Ship* asker);

    // ---- BotSystem ------------------------------------------------------------------------------
    bool botChatEnabled() override;
    void quickChatKilledSomeone(GameConnection* bot) override;
    void quickChatDied(GameConnection* bot) override;
    Ship* makeBotShip(GameConnection* bot, int32_t team, const vec2& position) override;
    // The bot's own tasks (ai_system_ship_tasks.cpp); nothing for a ship
    // that is not a bot's.
    void addBaseTasks(Ship* botShip) override;
    void addShipTask(Ship* botShip, AIShipTask task) override;
    bool sendEscort(Ship* ship) override;
    bool sendRepairer(Ship* ship) override;
    AITaskManager* makeTaskManager(int32_t team) override;
    void freeTaskManager(AITaskManager* manager) override;
    // A team task of that kind about target for the manager's team; nothing
    // when target is not of the kind the task is about.
    void addTeamTask(AITaskManager* manager, AITeamTask task, GameObject* target) override;
    void assignmentFailed(AITaskManager* manager, Ship* ship) override;
    void assignmentCompleted(AITaskManager* manager, Ship* ship) override;
    void updateRepairableTasks(AITaskManager* manager) override;
    void shipTookFlag(AITaskManager* manager, Ship* ship) override;
    void shipReturnedFlag(AITaskManager* manager, Ship* ship) override;
    void shipCapturedFlag(AITaskManager* manager, Ship* ship) override;
    void onClientKilled(AITaskManager* manager, Ship* ship) override;
    // A bot with a profile of the set difficulty; null, with a log line,
    // when no profile is free.
    GameConnection* newBotConnection() override;

private:
    // The nearest listed bot of the asker's team that is alive and free by
    // isFree.
    AIShip* findFreeBot(Ship* asker, bool (*isFree)(AIShip*));
    void setupAttackPoints(Game* game);
    // Every team's task manager of the server game offers its open tasks.
    void offerTeamTasks();

    array<AIShip*> mAIShips;
    AIFrameData mFrameData;
    Timer mTaskOfferTimer{task_offer_period_ms};
};

} // namespace orvane
