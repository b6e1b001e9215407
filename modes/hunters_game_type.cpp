/*
 * Runs the hunters match. A repeating timer alternates the nexus between closed and open phases;
 * the server flips it and replicates both the timer and the open flag. Each spawned ship is given
 * a flag counter. Kills with large counts announce a yard sale, and a ship touching the open nexus
 * turns its flags into score. Clients use the replicated state for the countdown text, the arrow
 * and the announcer's place calls. Bots gather flags and head for the nexus once they hold enough.
 */
#include "modes/hunters_game_type.h"

#include "game/net_field.h"

#include "core/log.h"
#include "core/type_database.h"
#include "game/client_ref.h"
#include "game/game.h"
#include "game/game_connection.h"
#include "game/game_services.h"
#include "game/game_sound.h"
#include "game/intern.h"
#include "game/scoreboard.h"
#include "game/ship.h"
#include "modes/flag_mode_rules.h"
#include "modes/hunters_flag_item.h"
#include "modes/hunters_nexus_object.h"
#include "modes/mode_bots.h"
#include "modes/mode_messages.h"
#include "sim_objects/level_words.h"

#include <algorithm>
#include <cstdio>

namespace orvane
{

namespace
{

// The announcer's voice pack and its clips for a change of place.
constexpr uint32_t announcer_pack = 5;
constexpr uint32_t lost_the_lead_clip = 33;
constexpr uint32_t took_the_lead_clip = 32;
constexpr uint32_t other_place_clip = 25;

// words × unitMs as a period, or fallback (logged) when that is not a
// positive number of ms a timer can hold.
uint32_t readPeriod(const char* words, int64_t unitMs, uint32_t fallback, const char* what)
{
    // For example, a closed time of "3" minutes gives 3 × 60000 = 180000 ms. The product is taken
    // in 64 bits so the range check sees the true value.
    const int64_t ms = int64_t(levelInteger(words)) * unitMs;
    // Zero, negative and over-large values all fall back, because a timer period of 0 ms would
    // flip the nexus on every tick.
    if(ms > 0 && ms <= int64_t(UINT32_MAX))
        return uint32_t(ms);
    ORVANE_LOG("orvane_game", "HuntersGameType: the %s %s is out of range; %u ms is used", what, words, fallback);
    return fallback;
}

} // namespace

HuntersGameType::HuntersGameType()
{
    // Sets the mask, name and instruction text that identify this game type.
    mGameTypeMask = HuntersGameTypeMask;
    mGameTypeString = intern("Hunters");
    mInstructionString = intern("Collect flags from opposing players and bring them to the Nexus!");
}

void HuntersGameType::register_class(type_database& db)
{
    db.begin_class("HuntersGameType", get_global_type_record<HuntersGameType>(), get_global_type_record<GameType>(),
                   true);
    db.add_public_slot("mNexusTimer", ORVANE_NET_FIELD(HuntersGameType, mNexusTimer), NexusState);
    db.add_public_slot("mCanNexusCap", ORVANE_NET_FIELD(HuntersGameType, mCanNexusCap), NexusState);
    db.end_class();
}

void HuntersGameType::onAddedToGame(Game* game)
{
    GameType::onAddedToGame(game);
    // On a client, the nexus copy may have arrived before this game type did, so members that were
    // waiting join now.
    if(is_replicant())
        joinWaitingMembers(game);
}

void HuntersGameType::processArguments(int32_t argc, const char** argv)
{
    // The base sees only the first word, the match minutes. The later words are the nexus periods
    // and the score limit.
    GameType::processArguments(std::min(argc, 1), argv);
    if(argc >= 2)
        mClosedPeriod = readPeriod(argv[1], 60000, default_closed_ms, "closed time in minutes");
    if(argc >= 3)
        mOpenPeriod = readPeriod(argv[2], 1000, default_open_ms, "open time in seconds");
    if(argc >= 4)
        mScoreLimit = levelInteger(argv[3]);
    // The timer restarts with the closed period, so every match begins with the nexus closed,
    // matching mCanNexusCap's initial false.
    mNexusTimer.reset(mClosedPeriod);
}

// ---- The nexus cycle ---------------------------------------------------------------------

void HuntersGameType::idle(IdleCallPath path)
{
    GameType::idle(path);
    const uint32_t dt = getCurrentMove().time;
    // Clients advance their copy of the timer only to show the countdown. Only the server acts
    // when it runs out.
    if(is_replicant())
        mNexusTimer.update(dt);
    else if(mNexusTimer.update(dt))
        switchNexus();
}

void HuntersGameType::switchNexus()
{
    // Toggling and then resetting to the new phase's length gives closed, then open, then closed
    // again: with the defaults, 60 s closed and 15 s open.
    mCanNexusCap = !mCanNexusCap;
    mNexusTimer.reset(mCanNexusCap ? mOpenPeriod : mClosedPeriod);
    // One dirty state carries both the timer and the open flag, so clients' countdowns and arrow
    // colours change together.
    set_dirty_state(NexusState);
    if(mCanNexusCap)
        announceText(this, mode_message_color, FlagSnatchSound, "The Nexus is now OPEN!");
    else
        announceText(this, mode_message_color, FlagDropSound, "The Nexus is now CLOSED.");
}

void HuntersGameType::addNexus(HuntersNexusObject* nexus)
{
    mNexus = nexus;
}

// n flags score n(n + 1)/2 (capped at what a score holds).
void HuntersGameType::shipTouchNexus(Ship* ship, HuntersNexusObject*)
{
    HuntersFlagItem* const counter = findFlagCounter(ship);
    // A ship with no counter touching the nexus scores nothing and changes nothing.
    if(!counter)
        return;
    const uint32_t flags = counter->getFlagCount();
    if(ClientRef* const record = shipRecord(ship))
    {
        // With 4 flags this adds 4 × 5 / 2 = 10 points. The arithmetic is done in 64 bits so a
        // large count cannot wrap before the cap is applied.
        const int64_t score = int64_t(record->score) + int64_t(flags) * (int64_t(flags) + 1) / 2;
        record->score = int32_t(std::min<int64_t>(score, INT32_MAX));
        record->flagValue = 0;
    }
    // Collide calls this on every contact, so the message goes out only when there were flags to
    // hand in.
    if(flags > 0)
    {
        array<indexed_string> names;
        names.push_back(ship->getPlayerName());
        array<int32_t> numbers;
        numbers.push_back(int32_t(flags));
        ref_ptr<functor> call = GameConnection::call_prepare(
            &GameConnection::rpc_s2cDisplayMessageESI, GameConnection::MessageColorValue(int(mode_message_color)),
            GameConnection::MessageSoundValue(int(FlagCaptureSound)), intern("%e0 returned %i0 flag(s) to the Nexus!"),
            names, array<string>(), numbers);
        getScoreboard().postRPCToAll(call);
    }
    // Zeroing the count means later contacts in the same visit score 0 more.
    counter->changeFlagCount(0);
}

// ---- Ships ---------------------------------------------------------------------------------------

bool HuntersGameType::spawnShip(GameConnection* connection)
{
    if(!GameType::spawnShip(connection))
        return false;
    ClientRef* const record = connection->getClientRef();
    // Resets the displayed flag value, since a new life starts with an empty counter.
    record->flagValue = 0;
    setClientShipLoadout(record, connection->getLoadout());
    if(Ship* const ship = dynamic_cast<Ship*>(connection->getControlObject()))
    {
        HuntersFlagItem* const counter = new(__FILE__, __LINE__) HuntersFlagItem(ship->getActualPos());
        counter->addToGame(mGame);
        counter->mountToShip(ship);
        // The counter already starts at 0; this call marks the count dirty so clients receive the
        // 0.
        counter->changeFlagCount(0);
    }
    return true;
}

// The spill itself follows, when the ship's items are destroyed.
void HuntersGameType::controlObjectForClientKilled(GameConnection* client, GameObject* clientObject,
                                                   GameObject* killerObject)
{
    // A wreck is dead already: a second blast announces nothing again.
    if(clientObject && clientObject->isDestroyed())
        return;
    GameType::controlObjectForClientKilled(client, clientObject, killerObject);
    // The type-mask test rules out non-ships before the dynamic_cast is tried.
    Ship* const ship =
        clientObject && (clientObject->getObjectTypeMask() & ShipType) ? dynamic_cast<Ship*>(clientObject) : nullptr;
    HuntersFlagItem* const counter = ship ? findFlagCounter(ship) : nullptr;
    // This runs before the ship's items are destroyed, so the counter still holds its count. After
    // the spill it would read 0.
    if(counter && counter->getFlagCount() >= yard_sale_flags)
        announceYardSale(ship, counter);
}

void HuntersGameType::announceYardSale(Ship* ship, HuntersFlagItem* counter)
{
    char label[16];
    // Sixteen bytes holds any uint32_t in decimal, which is at most 10 digits.
    snprintf(label, sizeof label, "%u", counter->getFlagCount());
    const vec2 place = counter->getActualPos();
    // The waypoint is placed at the counter's position, which is the wreck's place, and is shown
    // for yard_sale_marker_ms on every client.
    ref_ptr<functor> marker = GameConnection::call_prepare(&GameConnection::rpc_s2cAddWaypoint, place.x, place.y,
                                                           string(label), yard_sale_marker_ms);
    getScoreboard().postRPCToAll(marker);
    announce(this, FlagSnatchSound, "%e0 is having a YARD SALE!", {ship->getPlayerName()});
}

// ---- Bots ------------------------------------------------------------------------------------------

void HuntersGameType::registerGameTasks(Ship* botShip)
{
    GameType::registerGameTasks(botShip);
    addShipTask(botShip, AIShipTask::GatherHunterFlags);
    addShipTask(botShip, AIShipTask::OffensiveGamePoint);
}

// With many flags and the nexus open, the nexus; otherwise the yard sales
// this game type marks.
void HuntersGameType::getAIGoalPoints(Ship* ship, array<vec2>& goals, array<vec2>&)
{
    HuntersFlagItem* const counter = findFlagCounter(ship);
    // A ship with no counter counts as holding one flag, which is never above bot_hand_in_flags,
    // so it goes after the waypoints.
    const uint32_t flags = counter ? counter->getFlagCount() : 1;
    // All three must hold: the nexus is open, the ship has more than 25 flags, and the level has a
    // nexus.
    if(mCanNexusCap && flags > bot_hand_in_flags && mNexus)
    {
        goals.push_back(mNexus->getExtent().getCenter());
        return;
    }
    for(const Waypoint& waypoint : mWaypoints)
        goals.push_back(waypoint.position);
}

// ---- The client --------------------------------------------------------------------------------------

void HuntersGameType::highScoreChanged(int32_t oldPlace, int32_t newPlace)
{
    GameSoundPlayer* const sounds = gameServices().sounds;
    if(!sounds)
        return;
    uint32_t clip = other_place_clip;
    // From first to second, the lost-the-lead clip plays; from third to first, the took-the-lead
    // clip plays; any other move, such as second to third, plays the other-place clip. Staying at
    // 1 also picks the took-the-lead clip.
    if(oldPlace == 1 && newPlace != 1)
        clip = lost_the_lead_clip;
    else if(newPlace == 1)
        clip = took_the_lead_clip;
    sounds->playVoice(announcer_pack, clip, 1.0f);
}

void HuntersGameType::collectObjectiveArrows(array<ObjectiveArrow>& arrows)
{
    // Adds nothing when the game type has no nexus.
    if(HuntersNexusObject* const nexus = mNexus)
        arrows.push_back(ObjectiveArrow{nexus, mCanNexusCap ? Color(0, 1, 0) : Color(0.5f, 0, 0), 1.0f});
}

void HuntersGameType::formatNexusCountdown(char* text, uint32_t size) const
{
    // Whole seconds are used and the remainder is dropped: for example, 75400 ms becomes 75 s,
    // shown as "01:15".
    const uint32_t seconds = mNexusTimer.getCurrent() / 1000;
    snprintf(text, size, "%02u:%02u", seconds / 60, seconds % 60);
}

} // namespace orvane
