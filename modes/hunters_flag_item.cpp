/*
 * Implements a hunters flag that works either as a ship's flag counter or as a loose flag on the
 * map. A counter is created at 0 and mounted on a ship. Each loose flag that ship touches on the
 * server raises the count by one and is removed. When the carrier dies, the server spills count +
 * 1 loose flags, zeroes the count and removes the counter. The count is replicated so that clients
 * can play the pick-up sound and choose the counter's colours through flagCounterLook.
 */
#include "modes/hunters_flag_item.h"

#include "game/net_field.h"

#include "core/core_assert.h"
#include "core/random_generator.h"
#include "core/type_database.h"
#include "game/client_ref.h"
#include "game/game.h"
#include "game/game_services.h"
#include "game/game_sound.h"
#include "game/ship.h"
#include "modes/flag_mode_rules.h"
#include "modes/level_object_checks.h"
#include "modes/mode_messages.h"

#include <cmath>

namespace orvane
{

namespace
{
// The spill's full turn; kept at this value so that spills replay as they
// always have.
constexpr float spill_turn = 2 * 3.14f;
} // namespace

HuntersFlagItem::HuntersFlagItem(const vec2& position) : Item(position, true, flag_radius, flag_mass)
{
    // Adds the flag type and command-map visibility bits to those the Item base already set.
    mObjectTypeMask |= FlagType | CommandMapVisType;
    set_replicable();
}

void HuntersFlagItem::register_class(type_database& db)
{
    db.begin_class("HuntersFlagItem", get_global_type_record<HuntersFlagItem>(), get_global_type_record<Item>(),
                   true);
    // The count travels under FlagCountState, so clients receive it only when that state is marked
    // dirty.
    db.add_public_slot("mFlagCount", ORVANE_NET_FIELD(HuntersFlagItem, mFlagCount), FlagCountState);
    db.end_class();
}

void HuntersFlagItem::changeFlagCount(uint32_t count)
{
    mFlagCount = count;
    // Marking the state dirty is what sends the new count to clients; assigning mFlagCount
    // directly would change it on the server only.
    set_dirty_state(FlagCountState);
}

HuntersFlagItem* findFlagCounter(Ship* ship)
{
    const array<safe_ptr<Item>>& items = ship->getMountedItems();
    // Counts down from size, so an empty list never enters the loop, and the first match found is
    // the last mounted counter.
    for(uint32_t i = items.size(); i-- > 0;)
        if(HuntersFlagItem* const counter = dynamic_cast<HuntersFlagItem*>(items[i].get_pointer()))
            return counter;
    return nullptr;
}

// ---- Pick-up ----------------------------------------------------------------------------------

bool HuntersFlagItem::collide(GameObject* other)
{
    // A mounted counter never collides, and neither does a loose flag that has already been taken.
    if(mIsMounted || !mIsCollideable)
        return false;
    const uint32_t mask = other->getObjectTypeMask();
    // Returning true for barriers makes a loose flag bounce off walls on both server and client.
    if(mask & BarrierType)
        return true;
    // Only the server hands out flags, and only ships can take them.
    if(is_replicant() || !(mask & ShipType))
        return false;
    Ship* const ship = dynamic_cast<Ship*>(other);
    if(!ship || ship->isDestroyed())
        return false;
    pickUp(ship);
    return true;
}

// A ship without a counter still takes the flag off the map.
void HuntersFlagItem::pickUp(Ship* ship)
{
    if(HuntersFlagItem* const counter = findFlagCounter(ship))
    {
        counter->changeFlagCount(counter->getFlagCount() + 1);
        if(ClientRef* const record = shipRecord(ship))
            record->flagValue = int32_t(counter->getFlagCount());
    }
    // Clearing this first means a second ship touching the flag in the same tick fails the check
    // in collide and gains nothing.
    mIsCollideable = false;
    removeFromLevel(this);
}

// ---- Death ----------------------------------------------------------------------------------------

void HuntersFlagItem::onMountDestroyed()
{
    Ship* const carrier = getMount();
    // On a client, or when the game is missing or shutting down, the item leaves as an ordinary
    // item and nothing spills.
    if(is_replicant() || !carrier || !mGame || mGame->shuttingDown())
    {
        Item::onMountDestroyed();
        return;
    }
    // Must run before the count is zeroed, because spill reads mFlagCount to decide how many flags
    // to make.
    spill(carrier);
    changeFlagCount(0);
    dismount();
    removeFromLevel(this);
}

void HuntersFlagItem::spill(Ship* carrier)
{
    random_generator* const random = gameServices().random;
    core_assert(random != nullptr && "a spill draws from the program's random generator");
    const vec2 place = carrier->getActualPos();
    const vec2 carrierVelocity = carrier->getActualVel();
    // The loop runs count + 1 times, so a counter at 3 throws out 4 flags and one at 0 still drops
    // 1.
    for(uint32_t i = 0; i <= mFlagCount; i++)
    {
        // Drawn in this order, so a journal replays them.
        const float angle = random->random_unit_float() * spill_turn;
        // Maps a unit draw to the range -spill_speed to +spill_speed, so a flag can also fly out
        // opposite to its angle.
        const float speed = (2 * random->random_unit_float() - 1) * spill_speed;
        HuntersFlagItem* const flag = new(__FILE__, __LINE__) HuntersFlagItem(place);
        flag->addToGame(mGame);
        // The wreck's velocity is added so the spilled flags drift along with it.
        flag->setActualVel(vec2(std::cos(angle) * speed, std::sin(angle) * speed) + carrierVelocity);
    }
}

// ---- Client ----------------------------------------------------------------------------------------

void HuntersFlagItem::on_replicant_pre_update(replicant_connection* connection, bit_set mask)
{
    Item::on_replicant_pre_update(connection, mask);
    // Saves the count before the incoming update overwrites it, so on_replicant_update can tell
    // whether the count grew.
    mPreviousCount = mFlagCount;
}

void HuntersFlagItem::on_replicant_update(replicant_connection* connection, bit_set mask)
{
    Item::on_replicant_update(connection, mask);
    // The sound plays only on growth, so a reset to 0 at hand-in or on death stays silent.
    if(mFlagCount > mPreviousCount && mFlagCount != 0)
        playGameSound(FlagGrabSound, getActualPos(), vec2(), 1.0f);
}

// ---- Drawing ----------------------------------------------------------------------------------------

FlagCounterLook flagCounterLook(uint32_t count)
{
    // A one-digit count sits at -7 and a longer count moves to -13 to make room.
    const float textOffsetX = count < 10 ? -7.0f : -13.0f;
    // For example, a count of 12 fails the tests below 5 and below 10 and falls into the next
    // band: a yellow flag with dark-blue text, offset -13.
    if(count < 5)
        return {Color(0, 0, 1), Color(1, 1, 0), textOffsetX};
    if(count < 10)
        return {Color(0, 0.75f, 0), Color(1, 1, 1), textOffsetX};
    if(count < 20)
        return {Color(1, 1, 0), Color(0, 0, 0.25f), textOffsetX};
    // Twenty or more flags: a red flag with white text.
    return {Color(0.75f, 0, 0), Color(1, 1, 1), textOffsetX};
}

} // namespace orvane
