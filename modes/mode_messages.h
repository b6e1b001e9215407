#pragma once
// The modes' announcements: a display message in a message colour with a
// game sound, sent to every client on the scoreboard.

#include "core/indexed_string.h"

#include <cstdint>
#include <initializer_list>

namespace orvane
{

class GameType;

// Rows of the game sound table that the modes' messages and flags play.
enum ModeSound : uint32_t
{
    FlagCaptureSound = 24,
    FlagDropSound = 25,
    FlagReturnSound = 26,
    FlagSnatchSound = 27,
    FlagGrabSound = 28,
};

// The colour of every mode announcement.
constexpr uint32_t mode_message_color = 6;

// Posts rpc_s2cDisplayMessageE(mode_message_color, sound, format, names) to
// each client record's connection, in scoreboard order. The game type must
// be in a game.
void announce(GameType* gameType, ModeSound sound, const char* format, std::initializer_list<indexed_string> names);
// The same in another colour of the message colour table, with any row of
// the game sound table.
void announceIn(GameType* gameType, uint32_t color, uint32_t sound, const char* format,
                std::initializer_list<indexed_string> names);
// A message without arguments (rpc_s2cDisplayMessage).
void announceText(GameType* gameType, uint32_t color, uint32_t sound, const char* text);

// The name of the level's team, or an empty name for a team the level does
// not have.
indexed_string teamName(GameType* gameType, int32_t team);

} // namespace orvane
