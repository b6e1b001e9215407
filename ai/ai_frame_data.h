#pragma once
// AIFrameData: what one bot perceives in one think, refilled at the start of
// each bot's think (AIShip::collectFrameData) and read by that think and its
// tasks. One record serves every bot, so the lists hold nothing across
// thinks and a think allocates nothing once they have grown.
//
// Lifetime: one per application (the bot system's member); the pointers in
// the lists are valid only during the think that filled them. Main thread
// only.

#include "core/array.h"
#include "core/vector_math.h"

namespace orvane
{

class GameObject;
class HuntersFlagItem;
class Mine;
class Projectile;
class RepairItem;
class Ship;

struct AIFrameData
{
    // Every object in the view box (the query's working list), or all ships
    // of the world while a target that left through a teleporter is sought.
    array<GameObject*> mObjects;
    // Shots that endanger the bot, nearest first.
    array<Projectile*> mThreatProjectiles;
    // Ships the bot may hunt, the target first.
    array<Ship*> mEnemyShips;
    // Loose hunters flags in view, in query order.
    array<HuntersFlagItem*> mHunterFlags;
    // The game type's two lists of places to steer for, each nearest first.
    array<vec2> mGoalPoints;
    array<vec2> mSecondaryGoalPoints;
    // Repair items in view, nearest first.
    array<RepairItem*> mRepairItems;
    // Team mates in view, nearest first.
    array<Ship*> mFriendlyShips;
    // Mines in view, nearest first.
    array<Mine*> mMines;

    // Empties every list, keeping their storage.
    void empty()
    {
        mObjects.resize(0);
        mThreatProjectiles.resize(0);
        mEnemyShips.resize(0);
        mHunterFlags.resize(0);
        mGoalPoints.resize(0);
        mSecondaryGoalPoints.resize(0);
        mRepairItems.resize(0);
        mFriendlyShips.resize(0);
        mMines.resize(0);
    }

    // Empties every list and gives its storage back.
    void release()
    {
        mObjects.clear();
        mThreatProjectiles.clear();
        mEnemyShips.clear();
        mHunterFlags.clear();
        mGoalPoints.clear();
        mSecondaryGoalPoints.clear();
        mRepairItems.clear();
        mFriendlyShips.clear();
        mMines.clear();
    }
};

} // namespace orvane
