/*
 * Holds the sound profile tables and loads every sound table through the current sound manager.
 * init_game_sfx walks tables 0 to 6 in order. For each one, load_table asks plan_of for the
 * table's clip count and profiles and has the manager allocate that many buffers. It then fills
 * each buffer by building the clip's path with format_sound_path and decoding the file with
 * SFXManager::loadWav. The first failure ends the whole load.
 */
#include "vantel/sfx/game_sounds.h"

#include "core/core_assert.h"
#include "vantel/sfx/sfx_manager.h"

#include <cstdio>

namespace orvane
{

// file, at the listener, gain scale, looping, full-gain distance, zero-gain distance
const SFXProfile gameSounds[game_sound_count] = {
    {"phaser.wav", true, 1.0f, false, 0, 0},
    {"phaser.wav", false, 0.45f, false, 150, 600},
    {"phaser.wav", false, 0.45f, false, 150, 600},
    {"phaser_impact.wav", false, 0.7f, false, 150, 600},
    {"bounce.wav", false, 0.45f, false, 150, 600},
    {"bounce_impact.wav", false, 0.7f, false, 150, 600},
    {"triple.wav", false, 0.45f, false, 150, 600},
    {"triple_impact.wav", false, 0.7f, false, 150, 600},
    {"turret.wav", false, 0.45f, false, 150, 600},
    {"turret_impact.wav", false, 0.7f, false, 150, 600},
    {"grenade.wav", false, 0.9f, false, 300, 600},
    {"mine_deploy.wav", false, 0.4f, false, 150, 600},
    {"mine_arm.wav", false, 0.7f, false, 400, 600},
    {"mine_explode.wav", false, 0.8f, false, 300, 800},
    {"ship_explode.wav", false, 1.0f, false, 300, 1000},
    {"ship_heal.wav", false, 1.0f, false, 300, 1000},
    {"ship_turbo.wav", false, 0.15f, true, 150, 500},
    {"bounce_wall.wav", false, 0.7f, false, 150, 600},
    {"bounce_obj.wav", false, 0.7f, false, 150, 600},
    {"bounce_shield.wav", false, 0.7f, false, 150, 600},
    {"ship_shield.wav", false, 0.15f, true, 150, 500},
    {"ship_sensor.wav", false, 0.15f, true, 150, 500},
    {"ship_repair.wav", false, 0.15f, true, 150, 500},
    {"ship_cloak.wav", false, 0.15f, true, 150, 500},
    {"flag_capture.wav", true, 0.45f, false, 0, 0},
    {"flag_drop.wav", true, 0.45f, false, 0, 0},
    {"flag_return.wav", true, 0.45f, false, 0, 0},
    {"flag_snatch.wav", true, 0.45f, false, 0, 0},
    {"flag_grab.wav", true, 0.45f, false, 0, 0},
    {"teleport_in.wav", false, 1.0f, false, 200, 500},
    {"teleport_out.wav", false, 1.0f, false, 200, 500},
    {"forcefield_up.wav", false, 0.7f, false, 150, 600},
    {"forcefield_down.wav", false, 0.7f, false, 150, 600},
    {"boop.wav", true, 0.4f, false, 150, 600},
    {"comm_up.wav", true, 0.4f, false, 150, 600},
    {"comm_down.wav", true, 0.4f, false, 150, 600},
    {"boop.wav", true, 0.25f, false, 150, 600},
};

// Entries 0 to 4 serve tables 1 to 5, and entry 5 (announcer_pack) serves table 6. Their file
// names are empty because voice paths are built from numbers in format_sound_path.
const SFXProfile voicePackProfiles[voice_pack_count + 1] = {
    {"", true, 1.0f, false, 0, 0}, {"", true, 1.0f, false, 0, 0}, {"", true, 1.0f, false, 0, 0},
    {"", true, 1.0f, false, 0, 0}, {"", true, 1.0f, false, 0, 0}, {"", true, 1.0f, false, 0, 0},
};

namespace
{
// What one sound table holds.
struct table_plan
{
    // The number of buffers the table needs, one per clip.
    uint32_t clips;
    // With singleProfile set, this points at one profile shared by every clip; otherwise it is an
    // array with an entry for each clip.
    const SFXProfile* profiles;
    bool singleProfile;
};

// Table 0 is the game sounds, tables 1 to voice_pack_count are the voice packs, and anything
// higher is the announcer. For example, table 3 takes voicePackProfiles[2] with 55 clips, and
// table 6 takes voicePackProfiles[5] with 34.
table_plan plan_of(uint32_t table)
{
    if(table == 0)
        return {game_sound_count, gameSounds, false};
    if(table <= voice_pack_count)
        return {voice_clip_count, &voicePackProfiles[table - 1], true};
    return {announcer_clip_count, &voicePackProfiles[announcer_pack], true};
}

bool load_table(SFXManager& manager, uint32_t table)
{
    const table_plan plan = plan_of(table);
    // Null when the manager gives no buffers; then the table loads nothing and the whole load
    // stops.
    const uint32_t* const names = manager.allocBuffers(plan.clips, plan.profiles, plan.singleProfile);
    if(!names)
        return false;
    char path[sound_path_size];
    for(uint32_t clip = 0; clip < plan.clips; clip++)
    {
        format_sound_path(path, table, clip);
        // Buffers from the failing clip onward are left without data.
        if(!SFXManager::loadWav(path, names[clip]))
            return false;
    }
    return true;
}
} // namespace

void format_sound_path(char (&path)[sound_path_size], uint32_t table, uint32_t clip)
{
    // The clip is checked against the clip count of its own table, so the range differs per table.
    core_assert(table < sound_table_count && clip < plan_of(table).clips);
    // Example: table 2, clip 0 gives "sfx/voice/02/01.wav". snprintf cuts anything longer than 255
    // characters.
    if(table == 0)
        snprintf(path, sound_path_size, "sfx/%s", gameSounds[clip].fileName);
    else if(table <= voice_pack_count)
        snprintf(path, sound_path_size, "sfx/voice/%02u/%02u.wav", table, clip + 1);
    else
        snprintf(path, sound_path_size, "sfx/voice/announce/%02u.wav", clip + 1);
}

bool init_game_sfx()
{
    // With no current manager, the load fails before any buffer is allocated.
    SFXManager* const manager = SFXManager::get_current();
    if(!manager)
        return false;
    // Tables must load in order, since the table numbers match the plan_of layout.
    for(uint32_t table = 0; table < sound_table_count; table++)
        if(!load_table(*manager, table))
            return false;
    return true;
}

} // namespace orvane
