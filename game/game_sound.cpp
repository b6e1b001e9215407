#include "game/game_sound.h"

#include "game/game_services.h"

namespace orvane
{

void playGameSound(uint32_t row, const vec2& position, const vec2& velocity, float gain)
{
    if(GameSoundPlayer* const player = gameServices().sounds)
        player->play(row, position, velocity, gain);
}

} // namespace orvane
