#pragma once
// GameConnection: the connection between a client and a server game. What
// stands here is what the game world needs of it today: the class (so objects
// can name their owner and controlling client), the server's client list, the
// bot flag, the move-time credit and the message calls by which the server
// tells a player what happened. The remaining calls, the connect request and
// the control-object protocol arrive with the game sessions.
//
// Client list: every host-side game connection of the server game (clients
// and bots), newest first. A connection is linked in when it is established
// and unlinked by its destructor. Process-wide, main thread only.

#include "core/array.h"
#include "core/indexed_string.h"
#include "core/net_type_io.h"
#include "core/ranged_values.h"
#include "core/string.h"
#include "game/refusal_log.h"
#include "replicator/replicant_connection.h"

#include <cstdint>

namespace orvane
{

class GameConnection : public replicant_connection
{
public:
    // The most move time a server keeps in hand for one client.
    static constexpr uint32_t max_move_time_credit = 512;
    // Bytes of an expanded message, its terminating zero included.
    static constexpr uint32_t message_capacity = 256;

    // The wire ranges of a message's colour and sound; only colours below
    // MessageColorCount and sound rows below SFXRowCount are shown.
    using MessageColorValue = int_ranged<0, 7>;
    using MessageSoundValue = int_ranged<0, 37>;

    explicit GameConnection(bool is_initiator = false);
    ~GameConnection() override;

    type_record* get_type_record() const override { return get_global_type_record(this); }

    // The host side joins the client list.
    void on_connection_established() override;

    // False for a connection that must never be sent calls (a bot's).
    virtual bool canPostNetEvent() const { return true; }

    // The first client (the newest), or null; then each next one, null after
    // the last.
    static GameConnection* getClientList();
    GameConnection* getNextClient() const { return mNextClient; }
    void linkToClientList();
    bool isInClientList() const;

    bool isBotAI() const { return mIsBotAI; }
    void setIsBotAI() { mIsBotAI = true; }

    // The time credit grows by ms, up to max_move_time_credit.
    void addToTimeCredit(uint32_t ms);
    uint32_t getTimeCredit() const { return mMoveTimeCredit; }

    // Expands format into output (capacity bytes, always terminated): "%eN",
    // "%sN" and "%iN" (N one digit) take entry N of the interned, text and
    // integer lists (nothing when the list is absent or short); every other
    // character is copied; the text is cut at capacity - 1 characters.
    static void formatOutputString(char* output, uint32_t capacity, const char* format,
                                   const array<indexed_string>* eArgs, const array<string>* sArgs,
                                   const array<int32_t>* iArgs);

    // ---- Calls (server to client) -----------------------------------------
    void rpc_s2cDisplayMessageE(MessageColorValue color, MessageSoundValue sound, const indexed_string& format,
                                const array<indexed_string>& eArgs);
    void rpc_s2cDisplayMessage(MessageColorValue color, MessageSoundValue sound, const indexed_string& message);

    // Sends rpc_s2cDisplayMessage unless the connection takes no calls.
    void sendMessage(uint32_t color, uint32_t sound, const char* message);
    // Sends rpc_s2cDisplayMessageE unless the connection takes no calls.
    void sendMessageE(uint32_t color, uint32_t sound, const char* format, const array<indexed_string>& eArgs);

protected:
    // Whether a refusal of this peer's data may be logged now.
    bool allowRefusalLog();

private:
    void unlinkFromClientList();
    // Shows a message the server sent, once its colour and sound are known
    // rows; otherwise drops it with a log line.
    void showMessage(uint32_t color, uint32_t sound, const char* text);

    GameConnection* mNextClient = nullptr;
    GameConnection* mPrevClient = nullptr;
    bool mIsBotAI = false;
    uint32_t mMoveTimeCredit = 0;
    RefusalLogBudget mRefusalLog;
};

} // namespace orvane
