#pragma once
// FlagItem: the flag of the flag modes (capture the flag, retrieve, bust-in,
// zone control, rabbit). A level places it at its home with a team (-1 for a
// neutral flag); a ship that touches it on the server hands the touch to the
// game type, which decides whether the ship takes, returns or scores with
// it. A carried flag is mounted on its carrier and drops where the carrier
// dies; a loose flag bounces off walls and force fields and lets ships pass.
//
// Replicated (class "FlagItem", indexed): the team in the creating update;
// position, velocity, mount and zone as every item.
//
// Lifetime: made by the level (server) or by replication (client), freed
// with the level's objects. It joins the game type's flag list once
// (GameTypeMember). Main thread only.

#include "game/item.h"
#include "modes/game_type_member.h"

namespace orvane
{

class FlagItem : public Item, public GameTypeMember
{
public:
    static constexpr float flag_radius = 20.0f;

    explicit FlagItem(const vec2& position = vec2());

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    // Joins the game type's flag list.
    void onAddedToGame(Game* game) override;
    // The game type's bot tasks for this flag (level load, bots on).
    void addBotObjective(Game* game) override;
    // Never while carried; bounces off walls and force fields; a live ship
    // touching it on the server is handed to the game type and passes.
    bool collide(GameObject* other) override;
    // "team x y": the team (-1..15; another number refuses the line and the
    // flag leaves the level), then the place in grid units, which is also
    // home. Fewer words leave a team-0 flag at (0, 0).
    void processArguments(int32_t argc, const char** argv) override;
    // The carrier is being destroyed: the game type hears of the drop (on
    // the server), then the flag lies where the carrier was.
    void onMountDestroyed() override;
    // The shaded flag in its team colour, beside the carrier while carried.
    void renderItem(const vec2& position) override;

    // Back at home, at rest; clients glide there.
    void sendHome();
    // The actual position is exactly home.
    bool isAtHome() const;
    const vec2& getHomePos() const { return mHomePos; }
    void setTeam(int32_t team) { mTeam = team; }

    // Where the flag is drawn for the position renderItem is given: there,
    // or beside the carrier while carried.
    vec2 getDrawPosition(const vec2& position) const;

protected:
    void registerWith(GameType* gameType) override;

private:
    // World units.
    vec2 mHomePos;
};

// FlagHomePoint: a marker of a flag's home that a level line too short for
// the game type's "FlagHomePoint" keyword makes. It is never drawn and
// nothing reads it.
class FlagHomePoint : public Item
{
public:
    FlagHomePoint();

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);
};

// What the flag modes put in a connection's scope of a flag, after the base
// query: a flag at home or resting in a goal zone; a flag carried by a ship
// of the scope object's team, with its carrier. Loose flags and flags of
// other teams' carriers are left to the base query.
void scopeFlag(GameConnection* connection, FlagItem* flag, GameObject* scopeObject);

} // namespace orvane
