// The test host's message pump: a hook that acts at a chosen wait may start something that pumps
// messages again, and may clear itself while it runs (under the sanitizers a hook destroyed while
// it runs shows here).
#include "tests/support/RecordingUi.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace vorelin;
using namespace vorelin::testing;

TEST(RecordingUi, HookRunsNestedAndMayClearItself) {
    RecordingUi ui;
    std::vector<int> seen;
    const std::vector<int> cleared = {-1}; // held by the hook: gone if the hook is destroyed too soon
    ui.OnProcessMessages = [&seen, &ui, cleared](int call) {
        seen.push_back(call);
        if (call == 2)
            ui.ProcessMessages(); // a second play inside the first one's wait
        if (call == 3) {
            ui.OnProcessMessages = nullptr;
            seen.push_back(cleared[0]); // still running after clearing itself
        }
    };

    for (int turn = 0; turn < 4; ++turn)
        ui.ProcessMessages();

    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, -1}));
    EXPECT_EQ(ui.ProcessMessagesCalls, 5);
}

} // namespace
