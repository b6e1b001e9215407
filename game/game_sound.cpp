/*
 * Passes game sounds to the installed sound player; with none installed a played sound is dropped
 * and a started one returns null.
 */
#include "game/game_sound.h"

#include "game/game_services.h"

namespace orvane
{

void playGameSound(uint32_t row, const vec2& position, const vec2& velocity, float gain)
{
    if(GameSoundPlayer* const player = gameServices().sounds)
        player->play(row, position, velocity, gain);
}

ref_ptr<GameSound> startGameSound(uint32_t row, const vec2& position, const vec2& velocity, float gain)
{
    if(GameSoundPlayer* const player = gameServices().sounds)
        return player->start(row, position, velocity, gain);
    return ref_ptr<GameSound>();
}

} // namespace orvane
