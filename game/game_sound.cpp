#include "game/game_sound.h"

namespace orvane
{

namespace
{
GameSoundPlayer* gSoundPlayer = nullptr;
} // namespace

void setGameSoundPlayer(GameSoundPlayer* player)
{
    gSoundPlayer = player;
}

void playGameSound(uint32_t row, const vec2& position, const vec2& velocity, float gain)
{
    if(gSoundPlayer)
        gSoundPlayer->play(row, position, velocity, gain);
}

} // namespace orvane
