#pragma once
// QueryServersUserInterface: the server browser behind the main menu's JOIN.
// It finds servers by a ping broadcast on the local network (port 28000) and
// in the master's list, measures each one's round trip with a ping, asks it
// for its name and player counts with a query, and shows them in a table
// that sorts by a chosen column; Return joins the selected server.
//
// Pacing: at most 15 pings and 10 queries are outstanding, and queries go out
// only while no ping is; an unanswered ping or query times out after
// 1500 ms and is tried again. One try counter covers a row's pings and
// queries: the fourth try gives the row up ("PingTimedOut" with ping 999, or
// "QueryTimedOut" with the ping it measured; "0 / 0" players). Every ping try
// carries a fresh nonce, so an answer to an earlier try matches nothing.
// Rows move PingPending -> PingSent -> QueryPending -> QuerySent -> Complete,
// falling back from the two Sent states at a time-out; rows from the
// broadcast start at QueryPending. The pending counters change only with
// those state changes.
//
// Sorting is by the highlighted column (Left / Right): name ignoring case,
// ping, players then capacity, address (as the unsigned host number); STAT
// keeps the order. Space sorts, reversing the direction when the column is
// the one sorted by last. An answer re-sorts the table before the next frame
// by the highlighted column in the last direction. The selection is a row's
// localId, so it stays on its server through every sort.
//
// It is the game's server-browser door (game/server_browser.h) in a client
// run. Lifetime: a member of the screens object for the whole run; every
// activation empties the table and starts a new search. Main thread only.

#include "core/array.h"
#include "core/time.h"
#include "game/server_browser.h"
#include "notify_sockets/address.h"
#include "ui/server_browser_link.h"
#include "vantel/user_interface.h"

#include <cstdint>

namespace orvane
{

class Screens;

class QueryServersUserInterface : public UserInterface, public ServerBrowser
{
public:
    static constexpr uint16_t broadcast_port = 28000;
    static constexpr uint32_t max_pending_pings = 15;
    static constexpr uint32_t max_pending_queries = 10;
    static constexpr int64_t request_timeout_ms = 1500;
    // A row is given up when its try count passes this.
    static constexpr uint32_t max_tries = 3;
    static constexpr uint32_t unmeasured_ping = 9999;
    static constexpr uint32_t timed_out_ping = 999;
    static constexpr uint32_t no_selection = 0xFFFFFF;
    static constexpr uint32_t max_name_length = 20;
    static constexpr int32_t page_rows = 20;
    // The longest list: answers past it (a flood of LAN answers, a master's
    // long reply) are dropped with one log line per search.
    static constexpr uint32_t max_servers = 300;

    enum State : uint32_t
    {
        PingPending = 0,
        PingSent = 1,
        QueryPending = 2,
        QuerySent = 3,
        Complete = 4,
    };

    enum Column : uint32_t
    {
        NameColumn = 0,
        StatColumn = 1,
        PingColumn = 2,
        PlayersColumn = 3,
        AddressColumn = 4,
        ColumnCount = 5,
    };

    // One row of the table, from the master's list or a broadcast answer
    // until the next activation.
    struct ServerRef
    {
        uint32_t state = PingPending;
        // Given by the browser, unique for the run.
        uint32_t localId = 0;
        // Measured round trip, ms.
        uint32_t pingTime = unmeasured_ping;
        // From the ping answer; the query carries it back.
        uint32_t identityToken = 0;
        // When the last ping or query went out.
        time sendTime;
        // Pings and queries sent so far.
        uint32_t tryCount = 0;
        // Listed by the master: joining goes through it.
        bool isFromMaster = false;
        bool dedicated = false;
        bool passwordRequired = false;
        // Ties answers to this row.
        uint64_t nonce = 0;
        char serverName[24] = {};
        uint32_t masterServerId = 0;
        address serverAddress;
        // -1 until the query answers.
        int32_t playerCount = -1;
        int32_t maxPlayers = -1;
    };

    struct ColumnInfo
    {
        const char* title;
        int32_t x;
    };

    // The rows drawn: first to last, both included.
    struct RowWindow
    {
        int32_t first;
        int32_t last;
    };

    explicit QueryServersUserInterface(Screens& screens);

    // ---- UserInterface ----
    void onActivate() override;
    void idle(unsigned ms) override;
    void render() override;
    // Return, Escape, Space.
    void onKeyDown(unsigned key) override;
    // The arrows, PageUp and PageDown.
    void onSpecialKeyDown(unsigned key) override;
    // A held arrow or page key moves on through the list and the columns.
    void onSpecialKeyRepeat(unsigned key) override;
    // South as Return, east as Escape; nothing else.
    void onGamepadButtonDown(unsigned button) override;

    // ---- ServerBrowser ----
    void gotPingResponse(const address& server, uint64_t nonce, uint32_t token) override;
    void gotQueryResponse(const address& server, uint64_t nonce, const char* hostName, uint32_t playerCount,
                          uint32_t maxPlayers, bool dedicated, bool passwordRequired) override;
    void addPingServers(const array<uint32_t>& ids, const array<address>& addresses) override;

    // Position of the selected row, or -1.
    int32_t findSelectedIndex() const;
    // By sortColumn, then reversed when not ascending.
    void sort();
    // Three-way order of two rows by a column (0 for STAT).
    static int compareRows(const ServerRef& a, const ServerRef& b, uint32_t column);
    // The rows shown around the selected one s of count rows, with
    // visibleRows (odd) rows on the screen.
    static RowWindow rowWindow(int32_t count, int32_t s, int32_t visibleRows);
    // Line drawings in a 3 by 4 box, in the current colour and model-view.
    static void renderDedicatedIcon();
    static void renderLockIcon();

    // Where pings, queries, the clock and joining go; the program's own by
    // default. A test's must outlive the browser's use of it.
    void setLink(ServerBrowserLink* link);

    uint32_t selectedId = no_selection;
    uint32_t sortColumn = NameColumn;
    uint32_t lastSortColumn = NameColumn;
    bool sortAscending = true;
    bool shouldSortOnNextRender = false;
    uint64_t broadcastNonce = 0;
    uint32_t pendingPings = 0;
    uint32_t pendingQueries = 0;
    time broadcastPingTime;
    uint32_t lastUsedServerId = 0;
    array<ServerRef> servers;
    ColumnInfo columns[ColumnCount];
    // The full list was logged in this search.
    bool fullLogged = false;

private:
    // Whether an answer from server may add a row: not when that address
    // is listed already or the list is full.
    bool takesRow(const address& server);
    void timeOutRequests();
    void sendPings();
    void sendQueries();
    // The row's try count goes up; false (the row given up, named
    // timedOutName) when it passes max_tries.
    bool takeTry(ServerRef& row, const char* timedOutName);
    // Milliseconds from since to now, 0 when the clock went back.
    uint32_t msSince(time since);
    void joinSelected();
    void leave();
    void renderColumnHeads(int32_t top);
    void renderRow(const ServerRef& row, int32_t y, bool selected);
    void renderGrid(int32_t top, int32_t bottom);

    Screens& screens;
    GameServerBrowserLink gameLink;
    ServerBrowserLink* link;
};

} // namespace orvane
