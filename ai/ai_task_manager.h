#pragma once
// AITaskManager: one team's shared tasks (carry a flag, repair a projector,
// ...) and who holds each. The game type makes one per team of its level
// while the bots are on and tells it of flag pickups, captures, returns and
// bot deaths; bots report through their team's manager when they give up or
// finish a task.
//
// A flag pickup in retrieve or bust-in hands a task to a bot: the bot that
// took the flag gets that flag's task (and gives up what it held, as does the
// task's previous holder). The other kinds of task are offered to the team's
// bots every few hundred milliseconds (offerOpenTasks): each open one goes to
// the bot its own candidate search picks. A task ends with its holder: each
// offer first takes back what dead bots hold, in every game type.
//
// Trace lines go to "orvane_ai" while the bots' debug log is on.
//
// Lifetime: owns its tasks and frees each exactly once, when it is freed
// with its level's game type (through the bot system). Main thread only.

#include "core/array.h"

#include <cstdint>

namespace orvane
{

class AIShip;
class AITask;
class GameObject;
class Ship;

// One slot of a manager's list. Freeing a slot does not free its task.
struct AITeamTaskHeader
{
    AITask* task = nullptr;
};

class AITaskManager
{
public:
    explicit AITaskManager(int32_t team) : mTeamIndex(team) {}
    // Frees every task of the list.
    ~AITaskManager();
    AITaskManager(const AITaskManager&) = delete;
    AITaskManager& operator=(const AITaskManager&) = delete;

    // Takes the team task: stamps the team on it and appends it.
    void addTask(AITask* task);
    // The slot of the bot's flag-return task when it holds one, otherwise of
    // its team task; -1 when this list holds neither.
    int32_t findWorkersTaskHeaderIdx(AIShip* bot);
    // A bot ship holding a flag-return or team task: that task is unassigned
    // and ownerless again (the bot drops its own pointer itself). The task
    // must be in this list. Nothing for a human ship or a bot holding none.
    void removeAssignment(Ship* ship);
    // A bot of the team gave up, or finished, what it holds; nothing for a
    // bot that holds nothing.
    void assignmentFailed(Ship* ship);
    void assignmentCompleted(Ship* ship);
    // A bot of the team saw an engineered object: the repair tasks about it
    // know it now.
    void observedObject(GameObject* object);
    // Reports every engineered object of the world to observedObject.
    void updateRepairableTasks();
    // First every task held by a bot of bots that died (its wreck still in
    // the game) goes back to the team, whatever the game type. Then offers
    // the open tasks, kind by kind in the order of their offer rank, to the
    // live bots of the team among bots: a task that can be assigned now goes
    // to the bot its candidate search picks (a flag-return task as that
    // bot's flag-return assignment). A bot holding a flag-return task is
    // offered nothing.
    void offerOpenTasks(const array<AIShip*>& bots);

    // ---- Flag and death events of the team's ships --------------------------------
    // Retrieve and bust-in: the bot that took a flag gets that flag's task.
    void shipTookFlag(Ship* ship);
    // A bot that captured, or returned its team's flag, finishes every flag
    // task (flag-return task) it owns.
    void shipCapturedFlag(Ship* ship);
    void shipReturnedFlag(Ship* ship);
    // A bot that died gives up what it holds.
    void onClientKilled(Ship* ship);

    int32_t getTeam() const { return mTeamIndex; }
    uint32_t getTaskCount() const { return mTeamTasks.size(); }
    AITask* getTask(uint32_t index) const { return mTeamTasks[index].task; }

private:
    // The bot's flag-return task, else its team task; null for a human ship
    // or a bot holding neither.
    static AITask* heldTask(Ship* ship);
    void reportAssignment(Ship* ship, const char* outcome);
    // Every task of the list with a type bit of mask and owned by the ship's
    // bot finishes.
    void completeOwnedTasks(Ship* ship, uint32_t mask);
    // The dead of the team among bots give up what they hold.
    void releaseTasksOfTheDead(const array<AIShip*>& bots);
    void offer(AITask* task, const array<AIShip*>& bots);

    array<AITeamTaskHeader> mTeamTasks;
    int32_t mTeamIndex;
};

} // namespace orvane
