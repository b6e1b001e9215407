#pragma once
// GameConnection: the one connection class between a playing client and a
// server game. The client makes it as the initiator when it joins; the
// server's connection manager makes the host end when the connect request
// arrives (connection type 0x71e571e5). Bots use a subclass without a socket.
//
// On top of the control-object protocol, the replication and the remote
// calls below it, it adds: the connect request (password, player name, ship
// colour) and the server's acceptance rules; the process-wide list of the
// server's clients; what the game keeps per client (name, scoreboard record,
// administrator flag, loadout request, commander map, chat flood record); the
// 39 game calls in their registration order (their bodies live in the
// game_connection_*.cpp files by purpose); and the reactions when the
// connection is established, refused, dropped or timed out.
//
// Client list: every host-side game connection (clients and bots), newest
// first. A connection joins it when established and leaves it when
// destroyed. Process-wide, main thread only.
//
// Lifetime: held by ref_ptr (the manager's table, the client game, the
// scoreboard's safe pointers); a host end lives from the accepted connect
// request until the connection ends.

#include "core/array.h"
#include "core/byte_buffer.h"
#include "core/indexed_string.h"
#include "core/log_budget.h"
#include "core/net_type_io.h"
#include "core/ranged_values.h"
#include "core/string.h"
#include "game/connection_end_text.h"
#include "game/control_object_connection.h"
#include "game/level_wall_feed.h"
#include "game/voice_relay_budget.h"

#include <cstdint>

namespace orvane
{

class ClientRef;
class GameType;
class ServerGame;

class GameConnection : public ControlObjectConnection
{
public:
    // Bytes of an expanded message, its terminating zero included.
    static constexpr uint32_t message_capacity = 256;
    // Characters of a player name that are kept.
    static constexpr uint32_t max_client_name = 30;
    // The longest text of the connect request's password and name.
    static constexpr uint32_t max_request_text = 255;
    // Chat lines a client may send in any chat_window_ms.
    static constexpr uint32_t max_chat_lines = 4;
    static constexpr uint32_t chat_window_ms = 10000;
    static constexpr uint32_t kick_ban_ms = 30000;
    // 3 replication calls, then the 39 game calls.
    static constexpr uint32_t game_call_count = 42;

    // The wire ranges of the calls' bounded values.
    using MessageColorValue = int_ranged<0, 7>;
    using MessageSoundValue = int_ranged<0, 37>;
    using VoiceSetValue = int_ranged<0, 4>;
    using VoiceCommandValue = int_ranged<0, 55>;
    using PingValue = int_ranged<0, 999>;
    using ScoreValue = int_ranged<-128000, 128000>;
    using CountValue = int_ranged<0, 4096>;
    using PlaceValue = int_ranged<1, 64>;
    using ShipColorValue = int_ranged<0, 4>;

    // The reasons a connection ends with that the client reacts to.
    static constexpr const char* password_refusal = "PASSWORD";
    static constexpr const char* full_refusal = "Server Full.";
    static constexpr const char* kick_reason = "You were kicked from the game.";

    explicit GameConnection(bool is_initiator = false);
    // Leaves the client list.
    ~GameConnection() override;

    type_record* get_type_record() const override { return get_global_type_record(this); }

    // ---- Connection life -------------------------------------------------------
    void write_connect_request(bit_stream& stream) override;
    bool read_connect_request(const address& remote, bit_stream& request, bit_stream& response) override;
    void on_connection_rejected(bit_stream& reason) override;
    void on_connection_disconnected(ref_ptr<byte_buffer>& reason) override;
    void on_connection_timed_out() override;
    void on_connection_established() override;
    // A budget this side keeps ended the connection: on the server the client
    // leaves the game, on a client the main menu comes back, saying why.
    void on_connection_ending(const char* why) override;
    // The level's walls still on their way go out as the connection drains.
    void prepare_write_packet() override;
    // A packet that breaks the protocol ends the connection from this side:
    // on the server the client then leaves the game as it would otherwise,
    // on a client the main menu comes back, saying so.
    void on_packet(uint32_t sequence, bit_stream& stream) override;
    // False for a connection that must never be sent calls (a bot's).
    virtual bool canPostNetEvent() const { return true; }

    // Server: ends this client's connection from this side with reason,
    // removing the client from the game first.
    void disconnectFromServer(const char* reason);
    // Server: sends gameType's walls, then the calls that close the level's
    // start, paced as the connection takes them (level_wall_feed.h). The
    // client has been sent the empty void list that clears its walls.
    void sendLevelWalls(GameType* gameType);
    bool isSendingLevelWalls() const { return mWallFeed.isFeeding(); }

    // ---- The client list ---------------------------------------------------------
    // The first client (the newest), or null; then each next one, null after
    // the last.
    static GameConnection* getClientList();
    GameConnection* getNextClient() const { return mNextClient; }
    void linkToClientList();
    bool isInClientList() const;
    // The first client whose name is exactly name, or null.
    static GameConnection* findClient(const indexed_string& name);

    // ---- Per-client state --------------------------------------------------------
    const indexed_string& getClientName() const { return mClientName; }
    void setClientName(const char* name);
    ClientRef* getClientRef() const;
    void setClientRef(ClientRef* record);
    const array<uint32_t>& getLoadout() const { return mLoadout; }
    bool isAdmin() const { return mIsAdmin; }
    void setIsAdmin(bool admin) { mIsAdmin = admin; }
    bool isBotAI() const { return mIsBotAI; }
    void setIsBotAI() { mIsBotAI = true; }
    bool isInCommanderMap() const { return mInCommanderMap; }
    int32_t getTeamAffinity() const { return mTeamAffinity; }
    void setTeamAffinity(int32_t team) { mTeamAffinity = team; }
    uint32_t getClientShipColor() const { return mClientShipColor; }
    void setClientShipColor(uint32_t color) { mClientShipColor = color; }
    bool getAnnounce() const { return mAnnounce; }
    const array<indexed_string>& getLevelNames() const { return mLevelNames; }
    const array<indexed_string>& getLevelTypes() const { return mLevelTypes; }

    // ---- Messages --------------------------------------------------------------------
    // Expands format into output (capacity bytes, always terminated): "%eN",
    // "%sN" and "%iN" (N one digit) take entry N of the interned, text and
    // integer lists (nothing when the list is absent or short); every other
    // character is copied; the text is cut at capacity - 1 characters.
    static void formatOutputString(char* output, uint32_t capacity, const char* format,
                                   const array<indexed_string>* eArgs, const array<string>* sArgs,
                                   const array<int32_t>* iArgs);
    // Server: true when the client may send a chat line now (at most
    // max_chat_lines in chat_window_ms); otherwise the client is told how
    // long to wait.
    bool spamCheckTimeout();
    // Send a message call unless the connection takes no calls.
    void sendMessage(uint32_t color, uint32_t sound, const char* message);
    void sendMessageE(uint32_t color, uint32_t sound, const char* format, const array<indexed_string>& eArgs);

    // ---- The game calls, in registration order ---------------------------------------
    void rpc_c2sAdminPassword(const string& password);
    void rpc_s2cSetIsAdmin();
    void rpc_c2sAdminPlayerAction(const indexed_string& name, uint32_t action);
    void rpc_c2sRequestCommanderMap();
    void rpc_c2sReleaseCommanderMap();
    void rpc_c2sRequestLoadout(const array<uint32_t>& loadout);
    void rpc_s2cDisplayMessageESI(MessageColorValue color, MessageSoundValue sound, const indexed_string& format,
                                  const array<indexed_string>& eArgs, const array<string>& sArgs,
                                  const array<int32_t>& iArgs);
    void rpc_s2cDisplayMessageE(MessageColorValue color, MessageSoundValue sound, const indexed_string& format,
                                const array<indexed_string>& eArgs);
    void rpc_s2cDisplayMessage(MessageColorValue color, MessageSoundValue sound, const indexed_string& message);
    void rpc_s2cAddLevel(const indexed_string& name, const indexed_string& gameType);
    void rpc_c2sRequestLevelChange(int32_t index);
    void rpc_s2cEnterLoadoutMenu();
    void rpc_s2cCancelLoadoutMenu();
    void rpc_s2cAddVOStaticWaypoint(float x, float y, uint32_t command);
    void rpc_s2cAddWaypoint(float x, float y, const string& label, uint32_t durationMs);
    void rpc_c2sVoiceChat(bool echo, const ref_ptr<byte_buffer>& data);
    void rpc_s2cVoiceChat(const indexed_string& name, const ref_ptr<byte_buffer>& data);
    void rpc_s2cResetScoreboard(const indexed_string& levelName, const indexed_string& levelDescription,
                                const indexed_string& gameTypeString, const indexed_string& instructionString,
                                uint32_t gameTypeMask, int32_t scoreLimit);
    void rpc_s2cAddBarriers(const array<float>& points, float width);
    void rpc_s2cAddVoid(const array<float>& points);
    void rpc_s2cAddTeam(const indexed_string& name, float red, float green, float blue);
    void rpc_s2cAddClient(const indexed_string& name, bool isReceiver, bool announce, bool isBot);
    void rpc_s2cClientJoinedTeam(const indexed_string& name, uint32_t team, bool announce);
    void rpc_s2cSyncMessagesComplete(uint32_t sequence);
    void rpc_c2sSyncMessagesComplete(uint32_t sequence);
    void rpc_s2cSetGameOver(bool gameOver);
    void rpc_s2cSetTimeRemaining(uint32_t ms);
    void rpc_s2cRemoveClient(const indexed_string& name, bool announce);
    void rpc_s2cSetTeamScore(uint32_t team, uint32_t score);
    void rpc_c2sRequestScoreboardUpdates(bool wanted);
    void rpc_s2cScoreboardUpdate(const array<PingValue>& pingTimes, const array<ScoreValue>& scores,
                                 const array<CountValue>& flagValues, const array<CountValue>& kills,
                                 const array<CountValue>& deaths);
    void rpc_c2sAdvanceWeapon(bool unused);
    void rpc_c2sChangeTeams();
    void rpc_c2sSendChat(bool global, const string& text);
    void rpc_c2sSendChatSTE(bool global, VoiceSetValue voiceSet, VoiceCommandValue command,
                            const indexed_string& text);
    void rpc_s2cDisplayChatMessage(bool global, const indexed_string& sender, const string& text);
    void rpc_s2cDisplayChatMessageSTE(bool global, VoiceSetValue voiceSet, VoiceCommandValue command,
                                      const indexed_string& sender, const indexed_string& text);
    void rpc_s2cKillMessage(const indexed_string& victim, const indexed_string& killer);
    void rpc_s2cPlaceUpdate(PlaceValue place, bool notifyGameType);

protected:
    bool allowRefusalLog() override;
    void onControlUpdate(bool corrected) override;

private:
    void registerGameCalls();
    void unlinkFromClientList();
    // The server game this host end belongs to, or null.
    ServerGame* getServerGame() const;
    // On the server, once per connection: the client leaves the game.
    void leaveServerGame();
    // On a client: the main menu, saying how the connection ended (with the
    // server's reason, its first reasonLength bytes, when it gave one).
    void showEnd(ConnectionEnd how, const char* reason = "", uint32_t reasonLength = 0);
    // The connect request's checks, in order.
    bool refuse(bit_stream& response, const char* reason);
    bool readPasswordAndName(const address& remote, bit_stream& request, bit_stream& response);
    void logRefusedRequest(const address& remote, const char* reason);
    void storeUniqueName(const char* requested);
    // Shows a message the server sent, once its colour and sound are known
    // rows; otherwise drops it with a log line.
    void showMessage(uint32_t color, uint32_t sound, const char* text);
    void kickClient(GameConnection* target);
    void sendToEveryClient(uint32_t color, uint32_t sound, const char* format, const array<indexed_string>& eArgs);
    void relayChat(ref_ptr<functor>& call, bool global);

    uint32_t mChatTimes[max_chat_lines] = {};
    uint32_t mChatCount = 0;
    bool mInCommanderMap = false;
    bool mIsAdmin = false;
    indexed_string mClientName;
    safe_ptr<ClientRef> mClientRef;
    array<uint32_t> mLoadout;
    bool mIsBotAI = false;
    int32_t mTeamAffinity = -1;
    uint32_t mClientShipColor = 0;
    bool mAnnounce = true;
    array<indexed_string> mLevelNames;
    array<indexed_string> mLevelTypes;
    // Set once the server has removed this client from its game.
    bool mLeftServerGame = false;
    // Set once the connection came up: its end then is no refusal.
    bool mEstablished = false;
    // The lines this peer can cause by sending what the game refuses.
    log_budget mRefusalLines;
    // Server side: the voice this client may have relayed.
    VoiceRelayBudget mVoiceBudget;
    // Server side: the level's walls not yet queued for this client.
    LevelWallFeed mWallFeed;

    GameConnection* mNextClient = nullptr;
    GameConnection* mPrevClient = nullptr;
};

} // namespace orvane
