// The in-game screen's chat line: starting it, typing it, sending it and
// its blinking cursor.
#include "ui/game_user_interface.h"

#include "core/string.h"
#include "game/game_connection.h"
#include "ui/server_connection.h"
#include "vantel/key_codes.h"

#include <cstring>

namespace orvane
{

namespace
{

// Chat lines hold printable ASCII only: the low byte of a function or keypad
// key would type some other character, and a 0 would end the line early.
bool isPrintable(unsigned key)
{
    return key >= 32 && key <= 126;
}

} // namespace

// What the chat line acts on: it types, edits, sends and closes with these.
bool GameUserInterface::chatTakes(unsigned key)
{
    return isTypingKey(key) || key == key_return || key == key_escape;
}

bool GameUserInterface::isTypingKey(unsigned key)
{
    return isPrintable(key) || key == key_backspace || key == key_delete;
}

// Key releases are not seen while typing: the held controls let go.
void GameUserInterface::startChat(bool team)
{
    if(team)
        mTeamChat = 1;
    mChatBlinkTimer = 0;
    mChatBlink = true;
    changeMode(ChatMode);
}

void GameUserInterface::typeChatKey(unsigned key)
{
    if(key == key_return)
        issueChat();
    else if(key == key_backspace || key == key_delete)
    {
        if(mChatLength > 0)
            mChatBuffer[--mChatLength] = 0;
    }
    else if(key == key_escape)
        cancelChat();
    else if(isPrintable(key) && mChatLength < max_chat_length)
        mChatBuffer[mChatLength++] = char(key);
}

void GameUserInterface::issueChat()
{
    if(mChatLength > 0)
        if(GameConnection* const server = connectedServer())
            server->call(&GameConnection::rpc_c2sSendChat, mTeamChat == 0, string(mChatBuffer));
    cancelChat();
}

void GameUserInterface::cancelChat()
{
    memset(mChatBuffer, 0, sizeof mChatBuffer);
    mChatLength = 0;
    changeMode(PlayMode);
}

void GameUserInterface::blinkChatCursor(unsigned ms)
{
    mChatBlinkTimer += ms;
    if(mChatBlinkTimer > chat_blink_ms)
    {
        mChatBlink = !mChatBlink;
        mChatBlinkTimer = 0;
    }
}

} // namespace orvane
