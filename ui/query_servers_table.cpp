// The server browser's table: the order of its rows and the window of rows
// on the screen.
#include "ui/query_servers_user_interface.h"

#include <algorithm>
#include <strings.h>

namespace orvane
{

namespace
{
// -1, 0 or 1 by < and >: a difference of two values may overflow.
template <typename T> int threeWay(T a, T b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}
} // namespace

int QueryServersUserInterface::compareRows(const ServerRef& a, const ServerRef& b, uint32_t column)
{
    switch(column)
    {
    // strcasecmp may return any negative or positive number; comparing it with 0 folds it into -1,
    // 0 or 1.
    case NameColumn: return threeWay(strcasecmp(a.serverName, b.serverName), 0);
    case PingColumn: return threeWay(a.pingTime, b.pingTime);
    case PlayersColumn:
        // Equal player counts fall through to capacity; for example, 4 / 8 sorts before 4 / 16.
        if(const int players = threeWay(a.playerCount, b.playerCount))
            return players;
        return threeWay(a.maxPlayers, b.maxPlayers);
    // Only the host is compared, so two servers on one host with different ports order as equal.
    case AddressColumn: return threeWay(a.serverAddress.get_host(), b.serverAddress.get_host());
    }
    return 0;
}

void QueryServersUserInterface::sort()
{
    // STAT has no order (compareRows gives 0 for it), so the rows keep their order.
    if(sortColumn == StatColumn)
        return;
    const uint32_t column = sortColumn;
    ServerRef* const rows = servers.begin();
    std::sort(rows, rows + servers.size(),
              [column](const ServerRef& a, const ServerRef& b) { return compareRows(a, b, column) < 0; });
    // Descending order is the ascending sort reversed; since std::sort is not stable, rows that
    // compare equal may change places on any sort.
    if(!sortAscending)
        std::reverse(rows, rows + servers.size());
}

int32_t QueryServersUserInterface::findSelectedIndex() const
{
    for(uint32_t i = 0; i < servers.size(); i++)
        if(servers[i].localId == selectedId)
            return int32_t(i);
    return -1;
}

QueryServersUserInterface::RowWindow QueryServersUserInterface::rowWindow(int32_t count, int32_t s,
                                                                           int32_t visibleRows)
{
    // For example, with 15 visible rows, half is 7. With s = 3 the window would be -4..10; it
    // becomes 0..14, and with count 10 it is cut to 0..9. With s = 20 and count 22 the window is
    // 13..27, cut to 13..21; near the end it is not moved up, so fewer rows show.
    const int32_t half = visibleRows / 2;
    RowWindow window{s - half, s + half};
    if(window.first < 0)
    {
        window.last = 2 * half;
        window.first = 0;
    }
    if(window.last >= count)
        window.last = count - 1;
    return window;
}

} // namespace orvane
