#pragma once
// The game's one door to the analytics service: every design event passes here.
#include <atomic>
#include <string>

namespace game {

class AnalyticsWrapper {
public:
    // Set by the start-up flow once the service's dependency check succeeded.
    // Written from the check's worker thread, read on the main thread.
    static std::atomic<bool> analyticsReady;

    // Sends NAME with every space replaced by an underscore, with a log line;
    // before analyticsReady only the log line (and the dropped record).
    static void designEvent(std::string name);
};

}  // namespace game
