// The server browser's search: activation, the answers, the pacing of pings
// and queries, and the keys. Drawing and sorting are in query_servers_render
// and query_servers_table.
#include "ui/query_servers_user_interface.h"

#include "core/log.h"
#include "game/outside_text.h"
#include "ui/screens.h"
#include "vantel/gamepad.h"
#include "vantel/key_codes.h"
#include "vantel/sfx/sfx_object.h"

#include <cstdio>

namespace orvane
{

namespace
{
void setName(QueryServersUserInterface::ServerRef& row, const char* name)
{
    // Copies at most 23 characters into the 24-byte serverName, always terminated.
    snprintf(row.serverName, sizeof row.serverName, "%s", name);
}
} // namespace

// The columns' second values are their left x on the 800-pixel canvas. link starts at the
// browser's own gameLink.
QueryServersUserInterface::QueryServersUserInterface(Screens& screens_)
    : columns{{"SERVER NAME", 3}, {"STAT", 250}, {"PING", 330}, {"PLAYERS", 420}, {"ADDRESS", 550}},
      screens(screens_), link(&gameLink)
{
}

void QueryServersUserInterface::setLink(ServerBrowserLink* link_)
{
    // Passing null restores the program's own link.
    link = link_ ? link_ : &gameLink;
}

void QueryServersUserInterface::onActivate()
{
    // The list is emptied, but lastUsedServerId and selectedId are not reset, so localIds stay
    // unique for the run.
    servers.clear();
    fullLogged = false;
    sortColumn = NameColumn;
    pendingPings = 0;
    pendingQueries = 0;
    sortAscending = true;
    // Answers carrying this nonce are taken as new LAN rows in gotPingResponse. Its send time is
    // kept so the broadcast's answers get a measured ping.
    broadcastNonce = link->newNonce();
    ORVANE_LOG("orvane_net", "pinging broadcast servers...");
    broadcastPingTime = link->now();
    link->sendPing(address(named_address::broadcast, broadcast_port), broadcastNonce);
    link->queryMaster();
}

// ---- answers ----------------------------------------------------------------

void QueryServersUserInterface::addPingServers(const array<uint32_t>& ids, const array<address>& addresses)
{
    // The master client hands over lists of one length; only pairs are rows.
    const uint32_t count = ids.size() < addresses.size() ? ids.size() : addresses.size();
    for(uint32_t i = 0; i < count; i++)
    {
        if(!takesRow(addresses[i]))
            continue;
        ServerRef row;
        row.state = PingPending;
        // Pre-incremented, so the first id is 1.
        row.localId = ++lastUsedServerId;
        // sendPings replaces this nonce on every try, so it never reaches the network itself.
        row.nonce = link->newNonce();
        row.masterServerId = ids[i];
        row.serverAddress = addresses[i];
        row.isFromMaster = true;
        row.pingTime = unmeasured_ping;
        setName(row, "Internet Server");
        servers.push_back(row);
    }
}

bool QueryServersUserInterface::takesRow(const address& server)
{
    // A server both listed by the master and answering the broadcast gets one row, whichever came
    // first.
    for(const ServerRef& row : servers)
        if(row.serverAddress == server)
            return false;
    if(servers.size() < max_servers)
        return true;
    // fullLogged limits the message to one line per search; onActivate clears it.
    if(!fullLogged)
        ORVANE_LOG("orvane_net", "server list full at %u servers: further answers dropped", max_servers);
    fullLogged = true;
    return false;
}

void QueryServersUserInterface::gotPingResponse(const address& server, uint64_t nonce, uint32_t token)
{
    // A broadcast answer makes a new row straight at QueryPending, keeping the broadcast nonce for
    // its query. This branch returns before the sort flag is set, so the row is sorted in at the
    // next answer or Space.
    if(nonce == broadcastNonce)
    {
        if(!takesRow(server))
            return;
        ServerRef row;
        row.state = QueryPending;
        row.localId = ++lastUsedServerId;
        row.nonce = nonce;
        row.identityToken = token;
        row.serverAddress = server;
        row.pingTime = msSince(broadcastPingTime);
        setName(row, "LAN Server");
        servers.push_back(row);
        return;
    }
    for(ServerRef& row : servers)
        if(row.nonce == nonce && row.serverAddress == server && row.state == PingSent)
        {
            row.pingTime = msSince(row.sendTime);
            row.state = QueryPending;
            row.identityToken = token;
            pendingPings--;
            break;
        }
    shouldSortOnNextRender = true;
}

void QueryServersUserInterface::gotQueryResponse(const address& server, uint64_t nonce, const char* hostName,
                                                 uint32_t playerCount, uint32_t maxPlayers, bool dedicated,
                                                 bool passwordRequired)
{
    for(ServerRef& row : servers)
        if(row.nonce == nonce && row.serverAddress == server && row.state == QuerySent)
        {
            row.playerCount = int32_t(playerCount);
            row.maxPlayers = int32_t(maxPlayers);
            row.dedicated = dedicated;
            row.passwordRequired = passwordRequired;
            // A server's name is its own text: its control bytes and DEL
            // show as blanks.
            char name[max_name_length + 1];
            // name holds max_name_length + 1 bytes, so a host name is cut to 20 characters before
            // its control bytes are blanked.
            snprintf(name, sizeof name, "%s", hostName);
            replaceControlBytes(name, ' ');
            setName(row, name);
            row.state = Complete;
            pendingQueries--;
        }
    shouldSortOnNextRender = true;
}

uint32_t QueryServersUserInterface::msSince(time since)
{
    // A clock that went back gives 0; a gap past UINT32_MAX ms is clamped to it.
    const int64_t elapsed = (link->now() - since).get_milliseconds();
    if(elapsed < 0)
        return 0;
    return elapsed > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(elapsed);
}

// ---- pacing -------------------------------------------------------------------

void QueryServersUserInterface::idle(unsigned ms)
{
    // Time-outs run first so that freed slots can be used by this round's pings. Queries come
    // last, since they wait for all pings to finish.
    timeOutRequests();
    sendPings();
    sendQueries();
}

void QueryServersUserInterface::timeOutRequests()
{
    const time now = link->now();
    for(ServerRef& row : servers)
    {
        if(row.state != PingSent && row.state != QuerySent)
            continue;
        // wait_is_over with request_timeout_ms (1500) decides the time-out; a timed-out request
        // falls back to its Pending state for another try.
        if(!wait_is_over(row.sendTime, now, request_timeout_ms))
            continue;
        if(row.state == PingSent)
        {
            row.state = PingPending;
            pendingPings--;
        }
        else
        {
            row.state = QueryPending;
            pendingQueries--;
        }
    }
}

bool QueryServersUserInterface::takeTry(ServerRef& row, const char* timedOutName)
{
    // For example, a row whose ping is answered at the first try (tryCount 1) can send its query
    // at tries 2 and 3. The fourth call passes max_tries and gives the row up.
    row.tryCount++;
    if(row.tryCount <= max_tries)
        return true;
    setName(row, timedOutName);
    // 0 / 0 players, which the table draws in red as full.
    row.playerCount = 0;
    row.maxPlayers = 0;
    row.state = Complete;
    shouldSortOnNextRender = true;
    return false;
}

void QueryServersUserInterface::sendPings()
{
    for(ServerRef& row : servers)
    {
        // The cap is checked before each row, so the loop stops at 15 outstanding pings. Rows left
        // over keep PingPending for the next idle.
        if(pendingPings >= max_pending_pings)
            return;
        if(row.state != PingPending)
            continue;
        if(!takeTry(row, "PingTimedOut"))
        {
            // The row is now Complete with ping 999, which replaces the unmeasured 9999.
            row.pingTime = timed_out_ping;
            continue;
        }
        row.state = PingSent;
        row.sendTime = link->now();
        // A fresh nonce on each try means a late answer to an earlier try matches no row.
        row.nonce = link->newNonce();
        link->sendPing(row.serverAddress, row.nonce);
        pendingPings++;
    }
}

void QueryServersUserInterface::sendQueries()
{
    // Queries go out only while no ping is outstanding.
    if(pendingPings != 0)
        return;
    for(ServerRef& row : servers)
    {
        if(pendingQueries >= max_pending_queries)
            return;
        if(row.state != QueryPending)
            continue;
        if(!takeTry(row, "QueryTimedOut"))
            continue;
        row.state = QuerySent;
        row.sendTime = link->now();
        // The nonce from the last ping (or the broadcast's) ties the query's answer to this row in
        // gotQueryResponse.
        link->sendQuery(row.serverAddress, row.nonce, row.identityToken);
        pendingQueries++;
    }
}

// ---- keys ---------------------------------------------------------------------

void QueryServersUserInterface::onKeyDown(unsigned key)
{
    switch(key)
    {
    case key_return: joinSelected(); break;
    case key_escape: leave(); break;
    case key_space:
        // Space on the column sorted by last flips the direction; on a new column it sorts
        // ascending.
        if(sortColumn == lastSortColumn)
            sortAscending = !sortAscending;
        else
        {
            lastSortColumn = sortColumn;
            sortAscending = true;
        }
        sort();
        break;
    }
}

void QueryServersUserInterface::onSpecialKeyDown(unsigned key)
{
    // With an empty list, Left and Right do not change the sort column either.
    if(servers.is_empty())
        return;
    int32_t index = findSelectedIndex();
    // With no selection the keys move from row 0; for example, Down selects row 1.
    if(index < 0)
        index = 0;
    switch(key)
    {
    case key_up: index--; break;
    case key_down: index++; break;
    case key_page_up: index -= page_rows; break;
    case key_page_down: index += page_rows; break;
    case key_left:
        if(sortColumn > 0)
            sortColumn--;
        break;
    case key_right:
        if(sortColumn + 1 < ColumnCount)
            sortColumn++;
        break;
    }
    const int32_t last = int32_t(servers.size()) - 1;
    // The index is clamped to the list; for example, PageDown from row 5 of 12 rows gives 25 and
    // stops at 11.
    index = index < 0 ? 0 : index > last ? last : index;
    // The selection is stored as the row's localId, so a later sort keeps it on the same server.
    selectedId = servers[uint32_t(index)].localId;
}

void QueryServersUserInterface::onSpecialKeyRepeat(unsigned key)
{
    onSpecialKeyDown(key);
}

void QueryServersUserInterface::onGamepadButtonDown(unsigned button)
{
    // Pad buttons are passed on as keys, so the pad's join and exit behave exactly like Return and
    // Escape.
    if(button == GamepadButtonSouth)
        onKeyDown(key_return);
    else if(button == GamepadButtonEast)
        onKeyDown(key_escape);
}

void QueryServersUserInterface::joinSelected()
{
    if(servers.is_empty())
        return;
    const int32_t index = findSelectedIndex();
    // The row is copied before the list is cleared, so its address and master id survive for
    // joinServer.
    const ServerRef row = servers[index < 0 ? 0u : uint32_t(index)];
    servers.clear();
    playBoop();
    link->joinServer(row.serverAddress, row.masterServerId, row.isFromMaster);
}

void QueryServersUserInterface::leave()
{
    playBoop();
    screens.returnToMainMenu();
}

} // namespace orvane
