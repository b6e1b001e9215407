#pragma once
// Caps the log lines that a peer can cause by sending values the game
// refuses: at most lines_per_window lines in any window of window_ms game
// time, then one line saying that further refusals go unlogged until the
// window has passed. The refusal itself always happens; only its line is
// skipped. One budget per connection, or one for all replicated objects of a
// client. Main thread only.

#include <cstdint>

namespace orvane
{

class RefusalLogBudget
{
public:
    static constexpr uint32_t window_ms = 10000;
    static constexpr uint32_t lines_per_window = 8;

    // True when a line may be logged at game time now (ms).
    bool allow(uint32_t now);
    // Lines refused since the budget was made.
    uint32_t getSuppressed() const { return mSuppressed; }

private:
    uint32_t mWindowStart = 0;
    uint32_t mLines = 0;
    uint32_t mSuppressed = 0;
    bool mStarted = false;
};

// The budget of the refusals of replicated objects on this client.
RefusalLogBudget& replicantRefusalLog();

} // namespace orvane
