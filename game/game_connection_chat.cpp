// Chat and voice: the server's flood check, relaying lines and voice to all
// clients or one team, and the client's showing and playing of them.
#include "game/game_connection.h"

#include "core/log.h"
#include "game/client_ref.h"
#include "game/client_screens.h"
#include "game/game.h"
#include "game/game_services.h"
#include "game/game_sound.h"
#include "game/game_type.h"
#include "game/intern.h"
#include "game/outside_text.h"
#include "game/server_game.h"

#include <cstdio>

namespace orvane
{

namespace
{
// Colour and sound rows for the flood warning; showMessage on the client drops any pair that lies
// outside its tables.
constexpr uint32_t flood_color = 6;
constexpr uint32_t flood_sound = 33;
// A voice command that plays no clip.
constexpr uint32_t silent_voice_command = 55;
} // namespace

// At most max_chat_lines in any chat_window_ms; once they are used, a line
// passes (unrecorded, emptying the record) only chat_window_ms after the
// newest.
bool GameConnection::spamCheckTimeout()
{
    ServerGame* const server = getServerGame();
    // Without a server the time is 0, so each stored time is compared against 0.
    const uint32_t now = server ? server->getCurrentTime() : 0;
    uint32_t wait = 0;
    // A full record is not pruned first: older entries may already have expired, yet the check
    // waits on the newest one alone.
    if(mChatCount == max_chat_lines)
    {
        // Times are appended in order, so the last slot holds the newest. Example: with the newest
        // at T and now at T + chat_window_ms - 2500, the wait is 2500 ms.
        const uint32_t free_at = mChatTimes[max_chat_lines - 1] + chat_window_ms;
        if(now < free_at)
            wait = free_at - now;
        else
            mChatCount = 0;
        // A zero wait means the window has passed. The line goes through but is not stored, so the
        // next line starts a fresh record.
        if(!wait)
            return true;
    }
    else
    {
        uint32_t kept = 0;
        // Drops the times that have left the window and packs the rest to the front in their
        // order, so the newest stays last.
        for(uint32_t i = 0; i < mChatCount; i++)
            if(now < mChatTimes[i] + chat_window_ms)
                mChatTimes[kept++] = mChatTimes[i];
        mChatCount = kept;
        // There is room here: the count was below max_chat_lines before pruning, and pruning only
        // lowers it.
        mChatTimes[mChatCount++] = now;
        return true;
    }
    // The warning uses only %i0, so the e and s lists go out empty.
    array<indexed_string> none;
    array<string> texts;
    array<int32_t> seconds;
    // Whole seconds, rounded down: a wait of 2500 ms is shown as 2.
    seconds.push_back(int32_t(wait / 1000));
    if(canPostNetEvent())
        call(&GameConnection::rpc_s2cDisplayMessageESI, MessageColorValue(int(flood_color)),
             MessageSoundValue(int(flood_sound)), intern("FLOOD PROTECTION: You must wait %i0 seconds..."), none,
             texts, seconds);
    // The line is refused whether or not the warning could be posted.
    return false;
}

void GameConnection::relayChat(ref_ptr<functor>& call, bool global)
{
    ServerGame* const server = getServerGame();
    if(!server)
        return;
    // The same prepared call goes to every client when global. Otherwise it goes only to the
    // sender's team, and a sender with no client record reaches nobody.
    if(global)
        server->getScoreboard().postRPCToAll(call);
    else if(ClientRef* const record = getClientRef())
        server->getScoreboard().postRPCToTeam(call, record->team);
}

// A line is relayed without its control bytes, so no client is sent them.
void GameConnection::rpc_c2sSendChat(bool global, const string& text)
{
    // A line the flood check refuses is dropped, and only the warning goes back to the sender.
    if(!spamCheckTimeout())
        return;
    // The sender is named by this connection's mClientName, never by anything the client sent in
    // the call.
    ref_ptr<functor> line =
        call_prepare(&GameConnection::rpc_s2cDisplayChatMessage, global, mClientName, cleanChatText(text.c_str()));
    relayChat(line, global);
}

void GameConnection::rpc_c2sSendChatSTE(bool global, VoiceSetValue voiceSet, VoiceCommandValue command,
                                        const indexed_string& text)
{
    // The codec holds both to their ranges; a value past them must never be
    // written on to other clients.
    if(!VoiceSetValue::in_range(voiceSet) || !VoiceCommandValue::in_range(command))
    {
        if(allowRefusalLog())
            ORVANE_LOG("orvane_net", "%s: quick chat %d/%d has no clip; dropped",
                       get_remote_address().to_string().c_str(), int(voiceSet), int(command));
        return;
    }
    // This runs after the range test, so a dropped quick chat takes no slot in the flood record.
    if(!spamCheckTimeout())
        return;
    // The text is cleaned before it is interned, so the interned text carries no control bytes.
    const string cleaned = cleanChatText(text.c_str());
    ref_ptr<functor> line = call_prepare(&GameConnection::rpc_s2cDisplayChatMessageSTE, global, voiceSet, command,
                                         mClientName, intern(cleaned.c_str()));
    // The game type acts on the command on the server before the line is relayed. Without a game
    // type, the line is only relayed.
    if(ServerGame* const server = getServerGame())
        if(GameType* const game_type = server->getGameType())
            game_type->processVOCommand(this, uint32_t(int(command)));
    relayChat(line, global);
}

// What a server relays is shown without control bytes whatever it sent.
void GameConnection::rpc_s2cDisplayChatMessage(bool global, const indexed_string& sender, const string& text)
{
    // snprintf cuts any line longer than message_capacity.
    char line[message_capacity];
    snprintf(line, sizeof line, "%s: %s", sender.c_str(), text.c_str());
    // This runs after the join, so control bytes in the sender's name are replaced too.
    replaceControlBytes(line, ' ');
    if(ClientScreens* const screens = gameServices().screens)
        screens->displayColoredMessage(global ? globalChatColor() : teamChatColor(), line);
}

void GameConnection::rpc_s2cDisplayChatMessageSTE(bool global, VoiceSetValue voiceSet, VoiceCommandValue command,
                                                  const indexed_string& sender, const indexed_string& text)
{
    char line[message_capacity];
    snprintf(line, sizeof line, "%s: %s", sender.c_str(), text.c_str());
    replaceControlBytes(line, ' ');
    if(ClientScreens* const screens = gameServices().screens)
        screens->displayColoredMessage(global ? globalChatColor() : teamChatColor(), line);
    // The text has already been shown; for this command only the clip is skipped.
    if(uint32_t(int(command)) == silent_voice_command)
        return;
    if(GameSoundPlayer* const sounds = gameServices().sounds)
        sounds->playVoice(uint32_t(int(voiceSet)), uint32_t(int(command)), 1.0f);
}

void GameConnection::rpc_c2sVoiceChat(bool echo, const ref_ptr<byte_buffer>& data)
{
    ServerGame* const server = getServerGame();
    ClientRef* const record = getClientRef();
    // Voice needs a sender with a client record, because the relayed call names the speaker by
    // record->name.
    if(!server || !record || !data.is_valid())
        return;
    // The budget judges the buffer's size and how fast calls arrive. Any verdict other than Relay
    // drops the data.
    const VoiceRelayBudget::Verdict verdict = mVoiceBudget.admit(*data, server->getCurrentTime());
    if(verdict != VoiceRelayBudget::Relay)
    {
        if(allowRefusalLog())
            ORVANE_LOG("orvane_net", "%s: voice of %u bytes %s; dropped", get_remote_address().to_string().c_str(),
                       data->get_buffer_size(),
                       verdict == VoiceRelayBudget::TooLarge ? "is longer than one call may be"
                                                             : "comes faster than its budget");
        return;
    }
    ref_ptr<functor> voice = call_prepare(&GameConnection::rpc_s2cVoiceChat, record->name, data);
    // With echo, the sender gets its own voice back; otherwise it is left out.
    server->getScoreboard().postRPCToAllExcept(voice, echo ? nullptr : this);
}

void GameConnection::rpc_s2cVoiceChat(const indexed_string& name, const ref_ptr<byte_buffer>& data)
{
    Game* const game = gameServices().clientGame;
    // The speaker is looked up by name on the client's own scoreboard. An unknown name, or a
    // record with no valid voice player, plays nothing.
    ClientRef* const record = game ? game->getScoreboard().findClientRef(name) : nullptr;
    if(record && record->voice.is_valid() && data.is_valid())
        record->voice->play(*data);
}

} // namespace orvane
