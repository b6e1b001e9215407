// The server browser as a player meets it: the application object of a
// player's run in this process, its window on the private X server, the
// browser opened as the main menu's JOIN opens it.
//
// The browser broadcasts a ping to 255.255.255.255 each time it opens, so
// this program first moves into a network namespace of its own (where the
// kernel refuses one, every test is skipped and says why; none runs outside
// one):
//   - LAN: a dedicated server (build/orvane) runs in a second namespace,
//     joined to this one by a veth pair; the browser lists it as "LAN
//     Server", then under its name with "0 / 8", the dedicated icon and,
//     with a password, the lock; Return joins it (or asks for the password).
//   - Master: the test master on 127.0.0.1 lists 20 ports that this test
//     holds open and never answers from; the browser pings at most 15 at a
//     time, and gives each up after three tries: the first 15 after about
//     4.5 s, the other 5 after about 9 s.
// The window is 1600 x 1200: two pixels per canvas unit.

#include "core/log.h"
#include "game/client_session.h"
#include "game/game.h"
#include "game/game_connection.h"
#include "game/game_services.h"
#include "game/master_server_connection.h"
#include "tests/harness/program_harness.h"
#include "tests/lumarc/private_xvfb.h"
#include "tests/master/test_master.h"
#include "tests/platform/platform_test_support.h"
#include "tests/support/net_namespace.h"
#include "tests/support/taken_port.h"
#include "tests/vantel/screen_rig.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/socket.h>

#include <time.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace orvane;
using namespace orvane::test;
using Browser = orvane::QueryServersUserInterface;

namespace
{

constexpr int pixels_per_unit = 2;
// Canvas y of the table's first row.
constexpr int first_row_y = 90;

// Pixels of a canvas rectangle whose colour is near colour.
int pixelsOf(const rgba_image& frame, int x, int y, int width, int height, rgb colour)
{
    int count = 0;
    for(int j = y * pixels_per_unit; j < (y + height) * pixels_per_unit; j++)
        for(int i = x * pixels_per_unit; i < (x + width) * pixels_per_unit; i++)
            count += frame.contains(i, j) && pixel_is(frame, i, j, colour, 40);
    return count;
}

// Every string drawn, across frames.
class TextLog : public TextObserver
{
public:
    void drewString(int x, int y, int size, const char* text) override
    {
        drawn.push_back({x, y, size, text});
    }
    bool drew(const vantel_test::DrawnText& wanted) const
    {
        return std::find(drawn.begin(), drawn.end(), wanted) != drawn.end();
    }
    std::vector<vantel_test::DrawnText> drawn;
};

class ServerBrowserWindow : public window_test
{
protected:
    void SetUp() override
    {
        window_test::SetUp();
        std::string why;
        if(!net_namespace::in_own_network(why))
            GTEST_SKIP() << "no network namespace could be made here (" << why
                         << "); the browser broadcasts, so it runs only inside one";
        setenv("ALSOFT_DRIVERS", "null", 1);
    }
    void TearDown() override
    {
        master.reset();
        if(core)
        {
            core->ui.textObserver = nullptr;
            core->quit();
        }
        core.reset();
        window_test::TearDown();
    }

    // The player's run, with its window focused.
    void startPlayer(const std::vector<std::string>& args)
    {
        core = std::make_unique<OrvaneCore>((folder.path() + "/orvane.log").c_str());
        ASSERT_TRUE(platform_test::init_with(*core, args));
        keep_gl_drivers_loaded();
        window = screen->find_window("Orvane Core", getpid());
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(x_input::focus(window));
        core->ui.textObserver = &text;
    }

    // One pass of the application, kept in steps: when it began and ended
    // (the kernel's wall clock, which stamps the silent ports' arrivals) and
    // whether the application took a tick in it.
    void step()
    {
        StepSpan span;
        span.start = wall_clock_ms();
        const orvane::time lastTick = core->J.tickClock.lastTickTime;
        SDL_Event event;
        while(SDL_PollEvent(&event))
            core->process_event(&event);
        core->idle();
        if(master)
            master->tick();
        span.ticked = core->J.tickClock.lastTickTime != lastTick;
        span.end = wall_clock_ms();
        steps.push_back(span);
    }
    struct StepSpan
    {
        int64_t start = 0, end = 0;
        bool ticked = false;
    };
    static int64_t wall_clock_ms()
    {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }
    std::vector<StepSpan> steps;
    bool runUntil(const std::function<bool()>& condition, int timeout_ms)
    {
        return wait_until(condition, timeout_ms, [this] { step(); });
    }

    Browser& browser() { return core->screens.serverBrowser; }
    const Browser::ServerRef* rowNamed(const char* name)
    {
        for(const Browser::ServerRef& row : browser().servers)
            if(std::string(row.serverName) == name)
                return &row;
        return nullptr;
    }

    platform_test::ProgramFolder folder;
    std::unique_ptr<OrvaneCore> core;
    std::unique_ptr<test_master::TestMaster> master;
    unsigned long window = 0;
    TextLog text;
};

// ---- LAN ------------------------------------------------------------------

class LanBrowserWindow : public ServerBrowserWindow
{
protected:
    // A dedicated server in a namespace of its own, linked to this one; each
    // test takes a fresh pair of names and a subnet of its own, as the last
    // pair may still be going away.
    void startServer(const std::vector<std::string>& extra)
    {
        static int pairs = 0;
        const std::string n = std::to_string(++pairs);
        std::vector<std::string> args = {"-dedicated", "IP:any:28000", "-hostname", "Veth Arena", "-maxplayers", "8",
                                         "-levels",    "ctf1.txt"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::string error;
        ASSERT_TRUE(server.start(args, error, {}, {"/usr/bin/unshare", "--net", "--"})) << error;
        ASSERT_TRUE(net_namespace::wait_for_own_network(server.pid())) << "the server never left this namespace";
        ASSERT_TRUE(net_namespace::link_by_veth(server.pid(), "obc" + n, "10.47." + n + ".1/24", "obs" + n,
                                                "10.47." + n + ".2/24"));
        serverAddress = "10.47." + n + ".2:28000";
        ASSERT_TRUE(server.wait_for_log("Dedicated server", patience_ms));
    }

    // Opens the browser and waits for the server's row to be complete; it
    // was shown as "LAN Server" first.
    void findServer()
    {
        core->screens.showServerBrowser();
        ASSERT_TRUE(runUntil([&] { return rowNamed("Veth Arena") != nullptr; }, patience_ms));
        for(int i = 0; i < 3; i++)
            step();
        EXPECT_TRUE(text.drew({3, first_row_y, 21, "LAN Server"})) << "the broadcast answer is listed first";
        EXPECT_TRUE(text.drew({3, first_row_y, 21, "Veth Arena"}));
        EXPECT_TRUE(text.drew({420, first_row_y, 21, "0 / 8"}));
        EXPECT_TRUE(text.drew({550, first_row_y, 21, serverAddress.c_str()}));
        EXPECT_EQ(browser().servers.size(), 1u);
    }

    // The frame with the server's row drawn, icons and all.
    const rgba_image& rowFrame()
    {
        wait_for_frame(
            window, patience_ms,
            [&](const rgba_image& frame) { return pixelsOf(frame, 255, first_row_y + 2, 16, 21, {0, 255, 0}) > 20; },
            [this] { step(); });
        return frame();
    }

    void expectRowPixels(const rgba_image& shown, bool locked)
    {
        // The selection bar behind the row, dark blue, between the name and
        // the STAT column.
        EXPECT_TRUE(pixel_is(shown, 200 * pixels_per_unit, (first_row_y + 12) * pixels_per_unit, {0, 0, 102}));
        // The dedicated icon at (255, y + 2), 15 by 20 units, in green; the
        // lock beside it at (275, y + 2).
        EXPECT_GT(pixelsOf(shown, 254, first_row_y + 1, 17, 22, {0, 255, 0}), 40);
        const int lock = pixelsOf(shown, 274, first_row_y + 1, 17, 22, {0, 255, 0});
        if(locked)
            EXPECT_GT(lock, 30);
        else
            EXPECT_EQ(lock, 0);
        // "0 / 8" in yellow: nobody there yet.
        EXPECT_GT(pixelsOf(shown, 420, first_row_y, 60, 21, {255, 255, 0}), 20);
    }

    program_run server;
    std::string serverAddress;
};

TEST_F(LanBrowserWindow, AServerOnTheLanIsListedAndJoined)
{
    ASSERT_NO_FATAL_FAILURE(startServer({}));
    ASSERT_NO_FATAL_FAILURE(startPlayer({"-name", "Bob", "-window"}));
    ASSERT_NO_FATAL_FAILURE(findServer());
    const Browser::ServerRef* const row = rowNamed("Veth Arena");
    EXPECT_TRUE(row->dedicated);
    EXPECT_FALSE(row->passwordRequired);
    EXPECT_FALSE(row->isFromMaster);
    expectRowPixels(rowFrame(), false);

    ASSERT_TRUE(x_input::key("Return"));
    ASSERT_TRUE(runUntil(
        [&] {
            GameConnection* const connection = gameServices().clientSession->getConnectionToServer();
            return connection && connection->get_connection_state() == connection_established;
        },
        patience_ms));
    EXPECT_EQ(core->ui.currentInterface, &core->screens.gameScreen);
    EXPECT_TRUE(browser().servers.is_empty()) << "joining empties the table";
    EXPECT_EQ(std::string(gameServices().clientSession->getConnectionToServer()->get_remote_address().to_string().c_str()),
              serverAddress);
}

TEST_F(LanBrowserWindow, APasswordServerShowsTheLockAndAsksForThePassword)
{
    ASSERT_NO_FATAL_FAILURE(startServer({"-password", "s3cret"}));
    ASSERT_NO_FATAL_FAILURE(startPlayer({"-name", "Bob", "-window"}));
    ASSERT_NO_FATAL_FAILURE(findServer());
    EXPECT_TRUE(rowNamed("Veth Arena")->passwordRequired);
    expectRowPixels(rowFrame(), true);

    ASSERT_TRUE(x_input::key("Return"));
    ASSERT_TRUE(runUntil([&] { return core->ui.currentInterface == &core->screens.passwordEntry; }, patience_ms));

    // Back on the browser, a second search lists the server again.
    core->screens.showServerBrowser();
    EXPECT_TRUE(browser().servers.is_empty());
    ASSERT_TRUE(runUntil([&] { return rowNamed("Veth Arena") != nullptr; }, patience_ms));
}

// ---- the master's list ----------------------------------------------------

// UDP ports on 127.0.0.1 that take datagrams and never answer; the arrival
// times of what comes in are kept per port, as the kernel stamped them, so a
// slow frame of the browser between a send and the test's read moves nothing.
class SilentPorts
{
public:
    explicit SilentPorts(int count)
    {
        for(int i = 0; i < count; i++)
        {
            held.push_back(std::make_unique<test_support::taken_port>());
            const int on = 1;
            setsockopt(held.back()->handle(), SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
            fcntl(held.back()->handle(), F_SETFL, O_NONBLOCK);
            ports.push_back(held.back()->port());
        }
    }
    void read()
    {
        for(const auto& port : held)
            while(const std::optional<int64_t> at = receive(port->handle()))
                arrivals.push_back({port->port(), *at});
    }
    struct Arrival
    {
        uint16_t port;
        int64_t at; // ms of the kernel's wall clock
    };
    std::vector<std::unique_ptr<test_support::taken_port>> held;
    std::vector<uint16_t> ports;
    std::vector<Arrival> arrivals;

private:
    // One datagram's arrival time, or nothing when none is waiting.
    static std::optional<int64_t> receive(int handle)
    {
        char datagram[2048];
        iovec data{datagram, sizeof datagram};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
        msghdr message{};
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        if(recvmsg(handle, &message, 0) < 0)
            return std::nullopt;
        for(cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header))
            if(header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_TIMESTAMPNS)
            {
                timespec stamp;
                memcpy(&stamp, CMSG_DATA(header), sizeof stamp);
                return int64_t(stamp.tv_sec) * 1000 + stamp.tv_nsec / 1000000;
            }
        ADD_FAILURE() << "a datagram without its arrival stamp";
        return int64_t(0);
    }
};

TEST_F(ServerBrowserWindow, TwentyMasterServersThatNeverAnswerTimeOutFifteenAtATime)
{
    ASSERT_NO_FATAL_FAILURE(startPlayer({"-name", "Bob", "-window"}));
    SilentPorts silent(20);
    master = std::make_unique<test_master::TestMaster>();
    master->useListedServers = true;
    for(int i = 0; i < 20; i++)
    {
        master->listedIds.push_back(uint32_t(700 + i));
        master->listedAddresses.push_back(address(named_address::localhost, silent.ports[size_t(i)]));
    }
    // The player's game finds the master through its setting.
    gameServices().settings.masterAddress = master->getAddress();
    ASSERT_TRUE(runUntil(
        [&] {
            MasterServerConnection* const link = gameServices().clientGame->getConnectionToMaster();
            return link && link->get_connection_state() == connection_established;
        },
        patience_ms));

    core->screens.showServerBrowser();
    std::map<uint32_t, size_t> givenUpIn; // by localId: the step it was given up in
    std::map<uint32_t, uint16_t> portOf;  // by localId
    ASSERT_TRUE(runUntil(
        [&] {
            silent.read();
            for(const Browser::ServerRef& row : browser().servers)
                if(row.state == Browser::Complete && !givenUpIn.count(row.localId) && !steps.empty())
                {
                    givenUpIn[row.localId] = steps.size() - 1;
                    portOf[row.localId] = row.serverAddress.get_port();
                }
            return givenUpIn.size() == 20;
        },
        patience_ms));
    silent.read();

    for(const Browser::ServerRef& row : browser().servers)
    {
        EXPECT_STREQ(row.serverName, "PingTimedOut");
        EXPECT_EQ(row.pingTime, 999u);
        EXPECT_EQ(row.playerCount, 0);
        EXPECT_TRUE(row.isFromMaster);
    }
    // Every try times out after 1500 ms, at the first tick after that and
    // never before: the next ping goes out then, and after the third the row
    // is given up. Judged against the steps this test drove and the kernel's
    // arrival stamps, so a slow machine, which ticks late, moves nothing.
    constexpr int64_t timeout = Browser::request_timeout_ms;
    constexpr int64_t slack = 10; // between the clock readings and the stamps
    const auto stepAt = [&](int64_t when) {
        size_t k = 0;
        while(k + 1 < steps.size() && steps[k].end < when)
            k++;
        return k;
    };
    // Whether step k holds the first tick at which something due at due
    // could happen: no earlier step that began after due took a tick.
    const auto firstTickAfter = [&](size_t k, int64_t due) {
        for(size_t j = k; j > 0 && steps[j - 1].start > due + slack; j--)
            if(steps[j - 1].ticked)
                return false;
        return true;
    };
    std::map<uint32_t, std::vector<int64_t>> pingsOf; // by localId, in order
    for(uint32_t id = 1; id <= 20; id++)
    {
        for(const SilentPorts::Arrival& arrival : silent.arrivals)
            if(arrival.port == portOf[id])
                pingsOf[id].push_back(arrival.at);
        std::sort(pingsOf[id].begin(), pingsOf[id].end());
        ASSERT_EQ(pingsOf[id].size(), 3u) << "row " << id;
    }
    int64_t firstFreeSlot = INT64_MAX; // when the first of rows 1 to 15 was due to be given up
    for(uint32_t id = 1; id <= 15; id++)
        firstFreeSlot = std::min(firstFreeSlot, pingsOf[id].back() + timeout);
    for(uint32_t id = 1; id <= 20; id++)
    {
        SCOPED_TRACE(testing::Message() << "row " << id);
        const std::vector<int64_t>& pings = pingsOf[id];
        for(size_t i = 1; i < pings.size(); i++)
        {
            EXPECT_GE(pings[i], pings[i - 1] + timeout - slack) << "try " << i + 1 << " went early";
            EXPECT_TRUE(firstTickAfter(stepAt(pings[i]), pings[i - 1] + timeout)) << "try " << i + 1 << " went late";
        }
        const int64_t due = pings.back() + timeout;
        EXPECT_GE(steps[givenUpIn[id]].end, due - slack) << "given up early";
        EXPECT_TRUE(firstTickAfter(givenUpIn[id], due)) << "given up late";
        // Rows 1 to 15 (the master's order) go first; 16 to 20 once slots
        // free up.
        if(id > 15)
        {
            EXPECT_GE(pings.front(), firstFreeSlot - slack) << "pinged before a slot was free";
        }
    }
    // Never more than 15 pings within a time-out.
    for(const SilentPorts::Arrival& arrival : silent.arrivals)
    {
        const auto within = std::count_if(silent.arrivals.begin(), silent.arrivals.end(), [&](const auto& other) {
            return other.at <= arrival.at && other.at > arrival.at - 1400;
        });
        EXPECT_LE(within, 15) << "pings outstanding at " << arrival.at;
    }

    // The table as the player sees it: 999 in red on every row.
    wait_for_frame(
        window, patience_ms,
        [&](const rgba_image& frame) { return pixelsOf(frame, 330, first_row_y, 40, 21, {255, 0, 0}) > 20; },
        [this] { step(); });
    EXPECT_GT(pixelsOf(frame(), 330, first_row_y, 40, 21, {255, 0, 0}), 20);
    EXPECT_GT(pixelsOf(frame(), 330, first_row_y + 24 * 16, 40, 21, {255, 0, 0}), 20) << "the 17th row";
    EXPECT_TRUE(text.drew({3, first_row_y + 24 * 16, 21, "PingTimedOut"}));
}

} // namespace
