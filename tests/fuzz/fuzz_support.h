#pragma once
// What every fuzz target shares: a log sink that swallows lines while the
// channels are on (so the formatting of every refusal runs under the
// sanitizers without flooding the terminal), seed inputs, and the start of
// a target that runs on an engine context.
//
// Seeds: a target lists a few valid inputs. Started with -write_seeds=DIR it
// writes them to DIR as seed_0, seed_1, ... and exits before fuzzing, so a
// run can start from inputs that reach past the first checks. Every seed is
// built here, from the formats the code documents.

#include "core/context.h"
#include "core/log.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace fuzz
{

using bytes = std::vector<uint8_t>;

class silent_log : public orvane::log_consumer
{
public:
    void log_c_str(const char*) override {}
};

// Turns on every channel the libraries log refusals on, into a silent sink.
inline void enable_logging()
{
    static silent_log sink;
    ORVANE_LOG_ENABLE("journal");
    ORVANE_LOG_ENABLE("vantel");
    ORVANE_LOG_ENABLE("value_codec");
    ORVANE_LOG_ENABLE("udp_socket");
    ORVANE_LOG_ENABLE("asymmetric_key");
    ORVANE_LOG_ENABLE("notify_socket");
    ORVANE_LOG_ENABLE("notify_connection");
    ORVANE_LOG_ENABLE("net_connection");
    ORVANE_LOG_ENABLE("net_interface");
    ORVANE_LOG_ENABLE("rpc_connection");
    ORVANE_LOG_ENABLE("replicant_connection");
}

// When the command line holds -write_seeds=DIR: writes seeds there and exits.
inline void write_seeds_if_asked(int argc, char** argv, std::vector<bytes> (*make_seeds)())
{
    static const char flag[] = "-write_seeds=";
    for(int i = 1; i < argc; i++)
    {
        if(strncmp(argv[i], flag, sizeof(flag) - 1) != 0)
            continue;
        const std::string directory = argv[i] + sizeof(flag) - 1;
        const std::vector<bytes> seeds = make_seeds();
        for(size_t n = 0; n < seeds.size(); n++)
        {
            const std::string path = directory + "/seed_" + std::to_string(n);
            FILE* file = fopen(path.c_str(), "wb");
            if(!file || fwrite(seeds[n].data(), 1, seeds[n].size(), file) != seeds[n].size())
            {
                fprintf(stderr, "cannot write %s\n", path.c_str());
                exit(1);
            }
            fclose(file);
        }
        exit(0);
    }
}

// The start of a target that runs on an engine context: logging on, then
// `engine` made and current on this thread for the whole run, then the seeds
// (which may use it) written when asked.
inline void start_with_context(orvane::context*& engine, int argc, char** argv, std::vector<bytes> (*make_seeds)())
{
    enable_logging();
    engine = new orvane::context();
    engine->set_current_on_thread();
    write_seeds_if_asked(argc, argv, make_seeds);
}

// Little-endian appends, the byte order of the handshake and journal fields.
inline void append_u16(bytes& out, uint16_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

inline void append_u32(bytes& out, uint32_t value)
{
    for(int i = 0; i < 4; i++)
        out.push_back(uint8_t(value >> (8 * i)));
}

inline void append_u64(bytes& out, uint64_t value)
{
    for(int i = 0; i < 8; i++)
        out.push_back(uint8_t(value >> (8 * i)));
}

inline void append(bytes& out, const bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

// [length, u16 little-endian][more]: how the targets' inputs carry a packet,
// a datagram or a block (each well under 64 KiB).
inline void append_sized(bytes& out, const bytes& more)
{
    append_u16(out, uint16_t(more.size()));
    append(out, more);
}

} // namespace fuzz
