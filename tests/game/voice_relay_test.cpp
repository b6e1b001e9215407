// The server's bounds on voice relay: one call holds at most 45 frames in
// at most 315 bytes, and a client's voice is relayed at most at two seconds
// of speech a second with a burst of two full calls. What exceeds them is
// dropped with a log line; the connection stays up.
#include "game/voice_relay_budget.h"
#include "tests/game/session_world.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace game_test;

namespace
{

// Frames by their first byte: 7 bytes (code 5), 4 bytes (code 0), 1 byte
// (silence, code 127).
constexpr uint8_t long_frame = 0x05;
constexpr uint8_t short_frame = 0x00;
constexpr uint8_t silent_frame = 0x7F;

ref_ptr<byte_buffer> frames(uint32_t count, uint8_t first, uint32_t length)
{
    std::vector<uint8_t> bytes;
    for(uint32_t i = 0; i < count; i++)
    {
        bytes.push_back(first);
        bytes.insert(bytes.end(), length - 1, 0xA5);
    }
    return new(__FILE__, __LINE__) byte_buffer(bytes.data(), uint32_t(bytes.size()));
}

ref_ptr<byte_buffer> fullCall()
{
    return frames(45, long_frame, 7);
}

TEST(VoiceRelayBudget, FramesAreCountedByTheirFirstByte)
{
    std::vector<uint8_t> mixed = {long_frame, 1, 2, 3, 4, 5, 6, short_frame, 1, 2, 3, silent_frame};
    EXPECT_EQ(VoiceRelayBudget::countFrames(byte_buffer(mixed.data(), uint32_t(mixed.size()))), 3u);
    mixed.push_back(long_frame);
    EXPECT_EQ(VoiceRelayBudget::countFrames(byte_buffer(mixed.data(), uint32_t(mixed.size()))), 4u)
        << "a last frame cut short still counts";
    EXPECT_EQ(VoiceRelayBudget::countFrames(byte_buffer(nullptr, 0)), 0u);
}

TEST(VoiceRelayBudget, OneCallHoldsAtMost45FramesIn315Bytes)
{
    struct Case
    {
        ref_ptr<byte_buffer> data;
        VoiceRelayBudget::Verdict verdict;
    };
    ref_ptr<byte_buffer> oversized = fullCall();
    oversized->resize(316);
    const Case cases[] = {
        {fullCall(), VoiceRelayBudget::Relay},
        {oversized, VoiceRelayBudget::TooLarge},
        {frames(45, silent_frame, 1), VoiceRelayBudget::Relay},
        {frames(46, silent_frame, 1), VoiceRelayBudget::TooLarge},
        {frames(46, short_frame, 4), VoiceRelayBudget::TooLarge},
    };
    for(const Case& c : cases)
    {
        VoiceRelayBudget budget;
        EXPECT_EQ(budget.admit(*c.data, 1000), c.verdict) << c.data->get_buffer_size() << " bytes";
    }
}

TEST(VoiceRelayBudget, TwoSecondsOfSpeechASecondWithABurstOfTwoCalls)
{
    VoiceRelayBudget budget;
    EXPECT_EQ(budget.admit(*fullCall(), 5000), VoiceRelayBudget::Relay);
    EXPECT_EQ(budget.admit(*fullCall(), 5000), VoiceRelayBudget::Relay);
    EXPECT_EQ(budget.admit(*fullCall(), 5000), VoiceRelayBudget::TooFast);
    EXPECT_EQ(budget.admit(*frames(1, silent_frame, 1), 5012), VoiceRelayBudget::Relay) << "12 ms earn 192 samples";
    // A full call (8100 samples) is earned back in 507 ms at 16 a ms.
    EXPECT_EQ(budget.admit(*fullCall(), 5500), VoiceRelayBudget::TooFast);
    EXPECT_EQ(budget.admit(*fullCall(), 5518), VoiceRelayBudget::Relay);

    // A recorder's steady five frames every 100 ms always pass, and so does
    // its first step of 250 ms.
    VoiceRelayBudget steady;
    EXPECT_EQ(steady.admit(*frames(11, long_frame, 7), 0), VoiceRelayBudget::Relay);
    for(uint32_t ms = 250; ms < 60000; ms += 100)
        ASSERT_EQ(steady.admit(*frames(5, long_frame, 7), ms), VoiceRelayBudget::Relay) << ms;
}

// Over UDP: the client's own voice comes back (echo on) only as far as the
// bounds allow.
class VoiceRelay : public LoopbackSession
{
protected:
    // Voice calls and bytes that came back to the speaker's voice sound.
    const RecordingSounds::Voice* echoed()
    {
        ClientRef* const record = clientGame->getScoreboard().findClientRef(orvane::intern("Speaker"));
        return record ? dynamic_cast<const RecordingSounds::Voice*>(record->voice.get_pointer()) : nullptr;
    }
    bool established()
    {
        return client() && client()->get_connection_state() == connection_established;
    }
    void speak(const ref_ptr<byte_buffer>& data) { client()->call(&GameConnection::rpc_c2sVoiceChat, true, data); }

    RecordingSounds sounds;
};

TEST_F(VoiceRelay, TooLongOrTooFastVoiceIsDroppedAtTheServerAndTheConnectionStays)
{
    host();
    join("Speaker");
    ASSERT_TRUE(runUntil([&] { return echoed() != nullptr && established(); }));
    test_support::channel_messages net("orvane_net");
    ORVANE_LOG_ENABLE("orvane_net");

    ref_ptr<byte_buffer> oversized = fullCall();
    oversized->resize(316);
    speak(oversized);
    for(int i = 0; i < 4; i++)
        speak(fullCall());
    ASSERT_TRUE(runUntil([&] { return echoed()->calls >= 2; }));
    runFor(300);
    EXPECT_EQ(echoed()->calls, 2u) << "two full calls fit the burst";
    EXPECT_EQ(echoed()->received, 2u * 315);
    const auto logged = [&](const std::string& text) {
        return std::any_of(net.lines.begin(), net.lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(logged("voice of 316 bytes is longer than one call may be; dropped"));
    EXPECT_TRUE(logged("voice of 315 bytes comes faster than its budget; dropped"));

    // Still connected, and once the budget has refilled voice passes again.
    runFor(600);
    speak(fullCall());
    EXPECT_TRUE(runUntil([&] { return echoed()->calls == 3; }));
    EXPECT_TRUE(established());
    EXPECT_EQ(server->getPlayerCount(), 1u);
}

} // namespace
