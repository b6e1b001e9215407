// Journal playback of a damaged file. The input is written to a file and
// played back by a journal with the platform's ten input entry points and two
// more that read every kind of recorded block: the clock, a generator seed,
// and the socket calls (bind, receive, send, bound address, interface list,
// unbind). Playback must end, finished or failed with a named check, and
// never assert. The sockets are fake, so nothing is sent even when a damaged
// block makes a call go live.
// The value codecs come before the functor templates that call them.
#include "core/base_type_io.h"

#include "core/array.h"
#include "core/journal.h"
#include "core/random_generator.h"
#include "core/time.h"
#include "notify_sockets/udp_socket.h"
#include "tests/fuzz/fuzz_sockets.h"
#include "tests/fuzz/fuzz_support.h"
#include "vantel/vantel_journal.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

using namespace orvane;

namespace
{

// Entry points 10 and 11 after the platform's ten.
class fuzz_journal : public vantel_journal
{
public:
    fuzz_journal()
    {
        register_callable(&fuzz_journal::clock_and_seed);
        register_callable(&fuzz_journal::network);
    }

    void clock_and_seed()
    {
        time::get_current();
        random_generator generator;
        generator.random_integer();
    }

    void network(unsigned int port)
    {
        udp_socket socket;
        socket.bind(address(named_address::localhost, uint16_t(port)), true, 0, false, 32768, 32768);
        if(recording_seed)
        {
            const uint8_t datagram[] = {33, 1, 2, 3};
            fuzz::fake_network::deliver(uint16_t(port), 40000, datagram, sizeof datagram);
        }
        uint8_t buffer[udp_socket::max_datagram_size];
        address source;
        uint32_t received = 0;
        if(socket.recv_from(&source, buffer, sizeof buffer, &received) == udp_socket::recv_from_success &&
           received > sizeof buffer)
            abort(); // a recorded byte count above the buffer was let through
        socket.send_to(address(named_address::localhost, 28000), buffer, received);
        socket.get_bound_address();
        array<address> interfaces;
        get_interface_addresses(interfaces);
        socket.unbind();
    }

    // While recording the seed, the network entry receives a datagram.
    static inline bool recording_seed = false;
};

std::string journal_path;

std::vector<fuzz::bytes> make_seeds()
{
    // A recording of every entry point, the network one receiving a datagram.
    fuzz_journal::recording_seed = true;
    {
        fuzz_journal recorder;
        recorder.set_current_on_thread();
        if(!recorder.start_record(journal_path.c_str()))
            abort();
        recorder.call(&vantel_journal::windowResized, 800, 600);
        recorder.call(&vantel_journal::mouseDragged, 10, 20, 1.5f, -2.0f);
        recorder.call(&vantel_journal::key, 65u, true, 3u);
        recorder.call(&vantel_journal::gamepad_added, 1u, string("pad"), string("mapping"), 0u, 1u, 2u, 3u);
        recorder.call(&vantel_journal::gamepad_axis, 1u, 2u, -0.5f);
        recorder.call(&fuzz_journal::clock_and_seed);
        recorder.call(&fuzz_journal::network, 28001u);
        recorder.end_record();
    }
    fuzz_journal::recording_seed = false;
    std::ifstream in(journal_path, std::ios::binary);
    return {fuzz::bytes(std::istreambuf_iterator<char>(in), {})};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::enable_logging();
    fuzz::fake_network::install();
    char path[] = "/tmp/orvane_fuzz_journal_XXXXXX";
    const int handle = mkstemp(path);
    if(handle < 0)
        abort();
    close(handle);
    journal_path = path;
    atexit([] { unlink(journal_path.c_str()); });
    fuzz::write_seeds_if_asked(*argc, *argv, make_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if(size > 16384)
        return 0;
    FILE* file = fopen(journal_path.c_str(), "wb");
    if(!file || fwrite(data, 1, size, file) != size || fclose(file) != 0)
        abort();

    fuzz_journal player;
    player.set_current_on_thread();
    if(!player.start_playback(journal_path.c_str()))
        abort(); // the file is there and readable
    journal_playback_state state = journal_playback_running;
    // Every replayed entry takes at least 34 bits, so this bound is never
    // what stops a playback.
    for(uint32_t entries = 0; state == journal_playback_running && entries <= 8 * 16384 / 34 + 1; entries++)
        state = player.process_next_entry();
    if(state != journal_playback_finished && state != journal_playback_failed)
        abort(); // a playback that does not end
    if((state == journal_playback_failed) != (player.get_failed_check() != nullptr))
        abort(); // a failure without its check, or a check without a failure
    return 0;
}
