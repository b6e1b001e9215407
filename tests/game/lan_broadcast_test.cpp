// A ping broadcast on the LAN finds a server. It runs in a child process that
// first moves into a network namespace of its own, with only its loopback
// device, so the broadcast never leaves it; where no namespace can be made
// (it needs root or CAP_SYS_ADMIN) the test is skipped.
#include "core/context.h"
#include "game/game_services.h"
#include "game/server_game.h"
#include "tests/game/lan_test_support.h"
#include "tests/support/net_namespace.h"

#include <cerrno>
#include <sched.h>
#include <sys/wait.h>

using namespace lan_test;

namespace
{

// Exit statuses of the child.
constexpr int found_the_server = 0;
constexpr int no_namespace = 77;
constexpr int failed = 1;

// A server bound to every address of the namespace, and a client game whose
// browser broadcasts a ping to the server's port and queries whoever answers.
int findServerByBroadcast()
{
    context engine;
    engine.set_current_on_thread();
    RecordingBrowser browser;
    gameServices().serverBrowser = &browser;
    ServerGame* const server =
        new(__FILE__, __LINE__) ServerGame(address(named_address::any, 0), 128, "namespace host");
    ClientGameStandIn* const client = new(__FILE__, __LINE__) ClientGameStandIn();
    browser.browsingFrom = client;

    address everyone(named_address::localhost, addressOf(server).get_port());
    everyone.set_host(0x7FFFFFFF);
    client->getNetInterface()->sendPing(everyone, 31);
    const bool found = runUntil(
        [&] {
            server->getNetInterface()->process_socket();
            client->getNetInterface()->process_socket();
        },
        [&] { return !browser.queryAnswers.empty(); });
    const bool right = found && browser.queryAnswers[0].hostName == "namespace host" &&
                       browser.queryAnswers[0].server.get_port() == addressOf(server).get_port();
    if(!right)
        fprintf(stderr, "no query answer from the server after the broadcast ping\n");
    delete client;
    delete server;
    gameServices() = GameServices();
    return right ? found_the_server : failed;
}

TEST(LanBroadcast, ABroadcastPingFindsTheServer)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if(child == 0)
    {
        // Ends a child that hangs; the parent then sees the signal.
        alarm(60);
        if(unshare(CLONE_NEWNET) != 0)
        {
            fprintf(stderr, "unshare(CLONE_NEWNET): %s\n", strerror(errno));
            _exit(no_namespace);
        }
        if(!net_namespace::bring_loopback_up())
        {
            fprintf(stderr, "cannot bring the namespace's loopback device up: %s\n", strerror(errno));
            _exit(no_namespace);
        }
        _exit(findServerByBroadcast());
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    if(WEXITSTATUS(status) == no_namespace)
        GTEST_SKIP() << "no network namespace could be made here (root or CAP_SYS_ADMIN is needed); "
                        "broadcasts are sent only inside one";
    EXPECT_EQ(WEXITSTATUS(status), found_the_server);
}

} // namespace
