// End-to-end check of voice chat: speech played into the push-to-talk
// recorder of a client joined to the program as a dedicated server on
// 127.0.0.1, with the echo setting on, comes back from the server and is
// heard through OpenAL Soft's wave writer, while a second client lists the
// speaker as talking.
//
//   e2e_voice_check speak <orvane> <speech.wav> [<folder>]
//       the driver: starts the server and the listener, speaks, and judges
//       what its own wave writer wrote; with a folder, keeps the written
//       voice there (voice_heard.wav) with the figures (voice_figures.txt)
//   e2e_voice_check listen <port> <output.wav>
//       the second client, started by the driver: draws the game type's
//       overlay each tick on a recording canvas and prints "TALKING
//       <names>" whenever the list of talking players it shows changes
//   e2e_voice_check judge <speech.wav> <voice_heard.wav>
//       the speech found in a kept written voice, with its figures
//
// The capture source is the speech file played in real time (the wave
// writer has no capture). Judged by the program's own signals and counts,
// never by how long anything took: every frame the recorder coded comes back
// to the speaker (the frames its own voice was handed, counted as the server
// counts them); on the written voice against a codec-only decode of the same
// file, the frame-energy envelopes correlate at 0.9 or more once the speech
// is found in the output, wherever it starts and with whatever silence a
// late client let into it (to an eighth of a frame); no sample reaches
// -32768 and hardly any is at full scale (speech, not clipped noise); the
// stream buffer pool is back at 32 once the voice has played; the speaker
// heard its own voice; the listener saw the speaker talking. A failure says
// which of these failed, with the figures.

#include "client/client_voice_playback.h"
#include "game/client_ref.h"
#include "game/game_type.h"
#include "game/intern.h"
#include "game/main.h"
#include "game/scoreboard.h"
#include "game/voice_relay_budget.h"
#include "lpc10/lpc10.h"
#include "tests/e2e/dedicated_server.h"
#include "tests/e2e/wave_writer.h"
#include "tests/lumarc/gl_recorder.h"
#include "tests/vantel/fake_capture.h"
#include "tests/vantel/screen_rig.h"
#include "ui/voice_recorder.h"
#include "vantel/sfx/sfx_manager.h"
#include "vantel/sfx/wav_reader.h"
#include "vantel/voiceCodec.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using e2e::wave_writer;

namespace
{

const char* const levels = "ctf1.txt";
constexpr double frame_seconds = 180.0 / 8000.0; // one codec frame
constexpr double required_correlation = 0.9;

int fail(const std::string& what)
{
    printf("FAIL: %s\n", what.c_str());
    return 1;
}

// The record of name in the client's scoreboard, or null.
orvane::ClientRef* record_of(e2e::TestClient& client, const char* name)
{
    return client.game->getScoreboard().findClientRef(orvane::intern(name));
}

// The speaker's own voice as the client plays it, with the frames it was
// handed counted (as the server counts a call's frames).
class counted_voice : public orvane::ClientVoicePlayback
{
public:
    void play(const orvane::byte_buffer& data) override
    {
        frames += orvane::VoiceRelayBudget::countFrames(data);
        ClientVoicePlayback::play(data);
    }
    uint32_t frames = 0;
};

// ---- The listener ----

// The names the game type's overlay lists as talking, as drawn on a
// recording canvas: text of size 20 at x 10, from y 150 down in steps of 25.
std::string listed_talkers(orvane::GameType* gameType)
{
    orvane::test::gl_recorder canvas_calls;
    vantel_test::TextSpy spy;
    gameType->renderInterfaceOverlay(false);
    std::string names;
    int y = 150;
    for(const vantel_test::DrawnText& drawn : spy.drawn)
        if(drawn.x == 10 && drawn.size == 20 && drawn.y == y)
        {
            names += std::string(names.empty() ? "" : " ") + drawn.text;
            y += 25;
        }
    return names;
}

int listen(uint16_t port, const std::string& output)
{
    const std::string folder = output.substr(0, output.find_last_of('/'));
    wave_writer(folder, "listener", output, true);
    orvane::SFXManager sound;
    sound.init();
    if(!sound.initialized)
        return fail("the listener's wave writer did not open");
    vantel_test::ScreenRig screen;
    e2e::TestClient client("Listener");
    orvane::joinGame(orvane::address(orvane::named_address::localhost, port), 0, false);
    std::string said;
    int64_t last = e2e::now_ms();
    // Runs until the driver ends it.
    for(;;)
    {
        const int64_t now = e2e::now_ms();
        if(now - last < 10)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        client.game->idle(uint32_t(now - last));
        last = now;
        orvane::GameType* const gameType = client.game->getGameType();
        const std::string talking = gameType ? listed_talkers(gameType) : "";
        if(talking != said)
        {
            printf("TALKING %s\n", talking.c_str());
            fflush(stdout);
            said = talking;
        }
    }
}

// ---- Measures ----

std::vector<float> read_mono(const std::string& path, uint32_t& rate, uint32_t& channels, int16_t& lowest,
                             int16_t& highest, size_t& full_scale)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    orvane::wav_layout layout;
    std::vector<float> mono;
    if(orvane::read_wav_layout(bytes.data(), uint32_t(bytes.size()), layout) || layout.bits_per_sample != 16)
        return mono;
    rate = layout.sample_rate;
    channels = layout.channels;
    lowest = 0;
    highest = 0;
    full_scale = 0;
    for(uint32_t at = 0; at + layout.frame_bytes <= layout.sample_bytes; at += layout.frame_bytes)
    {
        float sum = 0;
        for(uint32_t c = 0; c < layout.channels; c++)
        {
            const uint8_t* const p = layout.samples + at + 2 * c;
            const int16_t value = int16_t(p[0] | p[1] << 8);
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
            full_scale += value >= 32767 || value <= -32767;
            sum += value;
        }
        mono.push_back(sum / float(layout.channels));
    }
    return mono;
}

// RMS of consecutive frames of frame_seconds, the first from sample start.
std::vector<double> envelope(const std::vector<float>& samples, uint32_t rate, size_t start = 0)
{
    const double length = frame_seconds * rate;
    std::vector<double> out;
    for(size_t frame = 0; start + size_t(double(frame + 1) * length) <= samples.size(); frame++)
    {
        const size_t begin = start + size_t(double(frame) * length);
        const size_t end = start + size_t(double(frame + 1) * length);
        double sum = 0;
        for(size_t i = begin; i < end; i++)
            sum += double(samples[i]) * samples[i];
        out.push_back(std::sqrt(sum / double(end - begin)));
    }
    return out;
}

double correlation(const std::vector<double>& a, const std::vector<double>& b)
{
    const size_t n = a.size();
    double ma = 0, mb = 0;
    for(size_t i = 0; i < n; i++)
    {
        ma += a[i];
        mb += b[i];
    }
    ma /= double(n);
    mb /= double(n);
    double sab = 0, saa = 0, sbb = 0;
    for(size_t i = 0; i < n; i++)
    {
        const double x = a[i] - ma;
        const double y = b[i] - mb;
        sab += x * y;
        saa += x * x;
        sbb += y * y;
    }
    return saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : 0;
}

// The level loud frames of an envelope reach: its 90th percentile.
double loud_level(std::vector<double> frames)
{
    std::sort(frames.begin(), frames.end());
    const double level = frames.empty() ? 0 : frames[frames.size() * 9 / 10];
    return level > 0 ? level : 1;
}

// The speech found in the written voice: every frame of the reference
// envelope matched, in order, to a frame of the output's. The output may
// hold anything before and after the speech, and quiet frames anywhere
// inside it: the voice's sound starts when the first call arrives and runs
// dry for a moment whenever the client falls behind, which lets silence in
// and changes nothing else, while a lost or garbled stretch has no match.
// The match is the one of least squared difference between the envelopes,
// each scaled by its loud level; its correlation is taken over the matched
// frames.
struct speech_match
{
    double correlation = -1;
    // From the first loud frame of the speech to its last: how many frames
    // later than in the reference it starts in the output, and how many
    // quiet frames the output holds in between beyond the reference's.
    ptrdiff_t delay = 0;
    ptrdiff_t inserted = 0;
};

speech_match find_speech(const std::vector<double>& reference, const std::vector<double>& output)
{
    constexpr double quiet = 0.1; // of the loud level
    const size_t n = reference.size();
    const size_t m = output.size();
    if(n == 0 || m < n)
        return {};
    const double reference_loud = loud_level(reference);
    const double output_loud = loud_level(output);
    // cost(i, j): the least cost of matching reference[0, i) within
    // output[0, j); matched(i, j): whether output[j - 1] is matched to
    // reference[i - 1] on that way, or passed over as quiet.
    const double none = std::numeric_limits<double>::infinity();
    std::vector<double> cost((n + 1) * (m + 1), none);
    std::vector<bool> matched((n + 1) * (m + 1), false);
    const auto at = [m](size_t i, size_t j) { return i * (m + 1) + j; };
    for(size_t j = 0; j <= m; j++)
        cost[at(0, j)] = 0;
    for(size_t i = 1; i <= n; i++)
        for(size_t j = i; j <= m; j++)
        {
            const double difference = reference[i - 1] / reference_loud - output[j - 1] / output_loud;
            double best = cost[at(i - 1, j - 1)] + difference * difference;
            bool match = true;
            if(output[j - 1] / output_loud < quiet && cost[at(i, j - 1)] < best)
            {
                best = cost[at(i, j - 1)];
                match = false;
            }
            cost[at(i, j)] = best;
            matched[at(i, j)] = match;
        }
    size_t end = n;
    for(size_t j = n; j <= m; j++)
        if(cost[at(n, j)] < cost[at(n, end)])
            end = j;
    std::vector<double> heard(n);
    std::vector<ptrdiff_t> place(n); // the output frame each reference frame matched
    for(size_t i = n, j = end; i > 0; j--)
        if(matched[at(i, j)])
        {
            heard[--i] = output[j - 1];
            place[i] = ptrdiff_t(j - 1);
        }
    ptrdiff_t first = -1, last = -1;
    for(size_t i = 0; i < n; i++)
        if(reference[i] / reference_loud >= quiet)
        {
            first = first < 0 ? ptrdiff_t(i) : first;
            last = ptrdiff_t(i);
        }
    speech_match found;
    found.correlation = correlation(reference, heard);
    if(first >= 0)
    {
        found.delay = place[first] - first;
        found.inserted = (place[last] - place[first]) - (last - first);
    }
    return found;
}

// The speech through the codec alone: every whole frame coded and decoded.
std::vector<float> codec_only(const std::vector<int16_t>& speech)
{
    orvane::ref_ptr<orvane::VoiceEncoder> encoder = new orvane::LPC10VoiceEncoder();
    orvane::ref_ptr<orvane::VoiceDecoder> decoder = new orvane::LPC10VoiceDecoder();
    orvane::ref_ptr<orvane::byte_buffer> samples = new orvane::byte_buffer(uint32_t(speech.size() * 2));
    memcpy(samples->get_buffer(), speech.data(), speech.size() * 2);
    std::vector<float> out;
    const orvane::ref_ptr<orvane::byte_buffer> coded = encoder->compressBuffer(samples);
    // Decoded a call's worth (45 frames) at a time, as a client decodes.
    uint32_t at = 0;
    while(coded.is_valid() && at < coded->get_buffer_size())
    {
        uint32_t end = at;
        for(int frame = 0; frame < 45 && end < coded->get_buffer_size(); frame++)
            end += uint32_t(orvane::vbr_lpc10_frame_length(coded->get_buffer()[end]));
        end = std::min(end, coded->get_buffer_size());
        const orvane::byte_buffer part(coded->get_buffer() + at, end - at);
        const orvane::ref_ptr<orvane::byte_buffer> decoded = decoder->decompressBuffer(part);
        const int16_t* values = reinterpret_cast<const int16_t*>(decoded->get_buffer());
        out.insert(out.end(), values, values + decoded->get_buffer_size() / 2);
        at = end;
    }
    return out;
}

// What the wave writer wrote, against the speech.
struct written_voice
{
    size_t frames = 0; // sample frames (one sample a channel)
    uint32_t rate = 0, channels = 0;
    int16_t lowest = 0, highest = 0;
    size_t full_scale = 0; // samples at full scale
    speech_match match;
    double delay_seconds = 0, inserted_seconds = 0;
    double clipped_share() const { return frames ? double(full_scale) / double(frames * channels) : 0; }
};

// The written voice's figures, and the speech found in it to an eighth of
// a frame: the written frames start at each eighth in turn.
written_voice judge_written(const std::string& path, const std::vector<int16_t>& speech)
{
    written_voice out;
    const std::vector<float> written = read_mono(path, out.rate, out.channels, out.lowest, out.highest, out.full_scale);
    out.frames = written.size();
    if(written.empty())
        return out;
    const std::vector<double> reference = envelope(codec_only(speech), 8000);
    for(uint32_t eighth = 0; eighth < 8; eighth++)
    {
        const size_t start = size_t(frame_seconds * out.rate * eighth / 8);
        if(const speech_match found = find_speech(reference, envelope(written, out.rate, start));
           found.correlation > out.match.correlation)
        {
            out.match = found;
            out.delay_seconds = (double(found.delay) + eighth / 8.0) * frame_seconds;
            out.inserted_seconds = double(found.inserted) * frame_seconds;
        }
    }
    return out;
}

// Whether the listener, by its lines, lists name as talking (it says so
// while the voice plays; the lines are read until it has, or patience runs
// out).
bool listener_listed(e2e::child_process& listener, const std::string& name)
{
    const int64_t deadline = e2e::now_ms() + e2e::patience_ms;
    std::string line;
    while(listener.read_line(line, deadline))
        if(line == "TALKING " + name)
            return true;
    return false;
}

// ---- The speaker ----

int speak(const std::string& program, const std::string& speech_path, const std::string& keep)
{
    char pattern[] = "/tmp/orvane_voice_XXXXXX";
    if(!mkdtemp(pattern) || chdir(pattern) != 0)
        return fail("cannot make a working folder");
    const std::string folder = pattern;
    const std::vector<int16_t> speech = test_sfx::read_mono16_wav(speech_path);
    if(speech.size() < 8000)
        return fail("cannot read the speech file " + speech_path);

    const std::string heard = folder + "/speaker.wav";
    wave_writer(folder, "speaker", heard, true);
    orvane::SFXManager sound;
    sound.init();
    if(!sound.initialized)
        return fail("the speaker's wave writer did not open");
    test_sfx::realtime_capture microphone(speech);
    sound.set_capture(microphone);

    const uint16_t port = e2e::free_port();
    e2e::child_process server("server");
    if(!e2e::start_server(server, program, port, levels))
        return fail("the server did not start");
    e2e::child_process listener("listener");
    const std::vector<std::string> listener_env = wave_writer(folder, "listener", folder + "/listener.wav", false);
    if(!listener.start({"/proc/self/exe", "listen", std::to_string(port), folder + "/listener.wav"}, listener_env))
        return fail("cannot start the listener");

    e2e::TestClient client("Speaker");
    orvane::joinGame(orvane::address(orvane::named_address::localhost, port), 0, false);
    const auto joined = [&] {
        return client.established() && record_of(client, "Speaker") && record_of(client, "Listener");
    };
    if(!e2e::run_client(client, server, joined, e2e::now_ms() + e2e::patience_ms))
        return fail("the speaker and the listener did not both join");
    // The speaker's own voice, counted.
    orvane::ClientRef* const own_record = record_of(client, "Speaker");
    if(!dynamic_cast<orvane::ClientVoicePlayback*>(own_record->voice.get_pointer()))
        return fail("the speaker's own record has no voice");
    counted_voice* const own = new counted_voice();
    own_record->voice = own;

    // Push to talk for the length of the speech and a little more.
    bool echo = true;
    orvane::VoiceRecorder recorder(echo);
    recorder.start();
    if(!recorder.isRecording())
        return fail("the recorder did not start");
    bool heard_self = false;
    uint32_t peak = 0;
    const auto tick = [&](uint32_t ms) {
        recorder.idle(ms);
        peak = std::max(peak, recorder.getPeak());
        heard_self = heard_self || own->isPlaying();
    };
    e2e::run_client(client, server, [&] { return microphone.finished(); }, e2e::now_ms() + e2e::patience_ms, tick);
    e2e::run_client(client, server, [] { return false; }, e2e::now_ms() + 300, tick);
    recorder.stop();

    // Until every frame coded has come back, and its sound has ended with
    // the stream buffers back in the pool (the sound may stop between two
    // calls that come late: only the count says the voice is all there).
    const auto all_back = [&] { return own->frames >= recorder.getFramesCoded(); };
    e2e::run_client(client, server, all_back, e2e::now_ms() + e2e::patience_ms, tick);
    const auto played = [&] {
        return !own->isPlaying() && sound.freeStreamBuffers.size() == orvane::SFXManager::stream_buffer_count;
    };
    const bool pool_back = e2e::run_client(client, server, played, e2e::now_ms() + e2e::patience_ms, tick);
    const uint32_t free_buffers = sound.freeStreamBuffers.size();
    const bool listed = listener_listed(listener, "Speaker");
    orvane::endGame();
    sound.shutdown();

    const written_voice written = judge_written(heard, speech);
    char figures[1024];
    snprintf(figures, sizeof figures,
             "speech: %zu samples at 8000 Hz (%.2f s)\n"
             "frames coded: %u in %u calls; frames back at the speaker: %u\n"
             "written: %zu frames at %u Hz, %u channels; lowest %d, highest %d; %zu samples at full scale (%.5f%%)\n"
             "envelope correlation with the codec-only decode: %.3f; the speech comes %.3f s late, with %.3f s"
             " of silence let in\n"
             "recorder's highest peak after gain: %u\n"
             "speaker heard itself: %s; listener listed the speaker: %s; free stream buffers after: %u\n",
             speech.size(), double(speech.size()) / 8000, recorder.getFramesCoded(), recorder.getCallsSent(),
             own->frames, written.frames, written.rate, written.channels, int(written.lowest),
             int(written.highest), written.full_scale, 100 * written.clipped_share(), written.match.correlation,
             written.delay_seconds, written.inserted_seconds, peak, heard_self ? "yes" : "no",
             listed ? "yes" : "no", free_buffers);
    printf("%s", figures);
    if(!keep.empty())
    {
        std::ofstream(keep + "/voice_figures.txt") << figures;
        std::ofstream(keep + "/voice_heard.wav", std::ios::binary)
            << std::ifstream(heard, std::ios::binary).rdbuf();
        printf("the written voice and these figures are kept in %s\n", keep.c_str());
    }
    system(("rm -rf " + folder).c_str());

    if(own->frames != recorder.getFramesCoded())
        return fail("not every frame coded came back to the speaker (the server's log says why it dropped a call)");
    if(!heard_self)
        return fail("the speaker never heard its own voice back");
    if(!listed)
        return fail("the listener never listed the speaker as talking");
    if(!pool_back || free_buffers != orvane::SFXManager::stream_buffer_count)
        return fail("the stream buffer pool is not back at 32 after the voice played");
    if(written.frames == 0)
        return fail("the wave writer's file cannot be read");
    if(written.lowest <= -32768)
        return fail("a written sample is past -32767");
    if(written.clipped_share() > 0.001)
        return fail("more than 0.1% of the written samples are at full scale: clipped");
    if(written.match.correlation < required_correlation)
        return fail("the written voice does not follow the speech");
    printf("PASS: the voice went round the server and was heard as spoken\n");
    return 0;
}

// The absolute form of a path given on the command line (the driver works
// in a folder of its own).
std::string absolute(const char* path)
{
    char resolved[PATH_MAX];
    return realpath(path, resolved) ? resolved : path;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if(mode == "listen" && argc == 4)
        return listen(uint16_t(std::atoi(argv[2])), argv[3]);
    if(mode == "judge" && argc == 4)
    {
        const written_voice w = judge_written(argv[3], test_sfx::read_mono16_wav(argv[2]));
        printf("envelope correlation with the codec-only decode: %.3f; the speech comes %.3f s late, with %.3f s"
               " of silence let in\n",
               w.match.correlation, w.delay_seconds, w.inserted_seconds);
        return 0;
    }
    if(mode == "speak" && (argc == 4 || argc == 5))
        return speak(absolute(argv[2]), absolute(argv[3]), argc == 5 ? absolute(argv[4]) : "");
    printf("usage: %s speak <orvane> <speech.wav> [<folder>] | listen <port> <output.wav>"
           " | judge <speech.wav> <voice_heard.wav>\n",
           argv[0]);
    return 2;
}
