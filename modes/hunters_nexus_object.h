#pragma once
// HuntersNexusObject: the rectangle where hunters hand in their flags. Ships
// fly through it; while the hunters game type holds it open, a ship touching
// it on the server hands in every flag it holds. Every client always sees
// it, drawn beneath the ships.
//
// Level line: "HuntersNexusObject x y [halfWidth halfHeight]": the centre in
// grid units, the half-size in world units (50 by 50 without it).
// Replicated (class "HuntersNexusObject", indexed): the rectangle (state 1).
//
// Lifetime: per level. It joins the game type once (GameTypeMember), as its
// nexus only where that is a hunters game type. Main thread only.

#include "core/rect.h"
#include "game/game_object.h"
#include "modes/game_type_member.h"

namespace orvane
{

class HuntersGameType;

class HuntersNexusObject : public GameObject, public GameTypeMember
{
public:
    static constexpr uint32_t NexusBoundsState = 1;
    // World units.
    static constexpr float default_half_size = 50.0f;

    HuntersNexusObject();

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    // Client: the rectangle becomes the extent.
    void on_replicant_update(replicant_connection* connection, bit_set mask) override;
    // Server: every client sees it. Both sides: joins the game type.
    void onAddedToGame(Game* game) override;
    // Joins the game type when its copy came first.
    void onClientReady() override;
    // The nexus model, lit while the game type reports it open.
    void render() override;
    // Drawn beneath ships, items and shots.
    int32_t getRenderSortValue() override { return -1; }
    // The four corners.
    bool getCollisionPoly(array<vec2>& polygon) override;
    // Never a collision; on the server a live ship touching the open nexus
    // hands in its flags.
    bool collide(GameObject* other) override;
    void processArguments(int32_t argc, const char** argv) override;

    const Rect& getBounds() const { return nexusBounds; }
    // The hunters game type of the object's game holds the nexus open.
    bool isOpen() const;

    // World units; replicated.
    Rect nexusBounds;

protected:
    void registerWith(GameType* gameType) override;

private:
    HuntersGameType* huntersGameType() const;
    // The half-size of the level words (absolute values; 0 keeps the default).
    vec2 readHalfSize(const char* width, const char* height);
};

} // namespace orvane
