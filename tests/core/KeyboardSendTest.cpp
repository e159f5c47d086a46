// Sending with and without the read-back against the keyboard stand-in: the read-back runs only
// after the file went in, a rhythm that comes back different is a failure, and the failure said is
// that of the step that failed.
#include "transfer/KeyboardSend.h"
#include "tests/core/Ac7TestFiles.h"
#include "tests/support/TransferBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace vorelin {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::StandInFault;
using testing::TransferBench;

constexpr int Rhythm = 310;

// Runs every step of send; between is called once the upload is done.
void RunAll(KeyboardSend& send, TransferBench& bench, const std::function<void()>& between = {}) {
    // The session is fetched anew in each turn, as Advance may have moved on to the read-back.
    // Advance returns false once no step is left, which ends the loop.
    do {
        bench.Run(send.Session());
        // The step still reads Sending after the upload has run, since only Advance changes it.
        // This is the one moment when the stored rhythm can be altered before it is read back.
        if (between && send.Progress().Step == SendStep::Sending)
            between();
    } while (send.Advance());
}

TEST(KeyboardSendTest, TheReadBackComesOnlyWhenAskedAndAfterTheFileWentIn) {
    const Bytes file = testing::Ac7FixtureFile(Ac7Generation::Twelve);
    struct Case {
        const char* Name;
        bool Verify;
        std::function<void(TransferBench&)> Fault;   // before the send
        std::function<void(TransferBench&)> Between; // once the upload is done
        SessionResult Result;
        bool ReadBack; // whether the keyboard was asked for the rhythm
        // A part of the failure text. An empty one is found in any text, so success needs its own
        // check below that nothing was said.
        const char* Says;
    };
    // Flipping one bit of the last byte keeps the length, so only a comparison of contents can
    // notice it; dropping that byte is told by the length and has its own message. A refused
    // upload ends before any read-back request, while an unanswered read-back fails a send whose
    // upload went in.
    const Case cases[] = {
        {"sent", false, {}, {}, SessionResult::Succeeded, false, ""},
        {"sent and read back", true, {}, {}, SessionResult::Succeeded, true, ""},
        {"read back different",
         true,
         {},
         [](TransferBench& b) { b.Keyboard.Slots[Rhythm].back() ^= 1; },
         SessionResult::Failed,
         true,
         "differs from the file sent"},
        {"read back shorter",
         true,
         {},
         [](TransferBench& b) { b.Keyboard.Slots[Rhythm].pop_back(); },
         SessionResult::Failed,
         true,
         "read back ("},
        {"upload refused",
         true,
         [](TransferBench& b) { b.Keyboard.Inject(StandInFault::Reject, Action::Sbs); },
         {},
         SessionResult::Failed,
         false,
         "RJC"},
        {"no answer to the read-back",
         true,
         [](TransferBench& b) { b.Keyboard.Inject(StandInFault::NoAnswer, Action::Hbr); },
         {},
         SessionResult::Failed,
         true,
         "No answer came from the keyboard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TransferBench bench;
        if (c.Fault)
            c.Fault(bench);
        KeyboardSend send(file, Rhythm, c.Verify);
        // Wrapped because a case may have no Between, and calling an empty std::function throws.
        RunAll(send, bench, [&] {
            if (c.Between)
                c.Between(bench);
        });
        EXPECT_TRUE(send.Ended());
        EXPECT_EQ(send.Result(), c.Result) << send.Failure();
        // A plain send succeeds without being verified: only a read-back that was asked for and
        // matched counts.
        EXPECT_EQ(send.Verified(), c.Verify && c.Result == SessionResult::Succeeded);
        EXPECT_NE(send.Failure().find(c.Says), std::string::npos) << send.Failure();
        if (c.Result == SessionResult::Succeeded) {
            EXPECT_TRUE(send.Failure().empty());
        }
        const std::vector<Action> heard = bench.HeardActions();
        // Checks whether a read-back was requested at all, not how many times.
        EXPECT_EQ(std::count(heard.begin(), heard.end(), Action::Hbr) > 0, c.ReadBack);
    }
}

TEST(KeyboardSendTest, ProgressCountsThePacketsOfEachStep) {
    const Bytes file = testing::Ac7FixtureFile(Ac7Generation::Twelve);
    TransferBench bench;
    KeyboardSend send(file, Rhythm, true);
    const std::size_t packets = send.PacketCount();
    EXPECT_EQ(send.Progress().Step, SendStep::Sending);
    EXPECT_EQ(send.Progress().Done, 0u);
    bench.Run(send.Session());
    EXPECT_EQ(send.Progress().Done, packets);
    // Must be true for the rest to make sense: it says that a second step, the read-back, is
    // waiting to be run.
    ASSERT_TRUE(send.Advance());
    EXPECT_EQ(send.Progress().Step, SendStep::Verifying);
    // The count starts again for the read-back, which goes through as many packets as the upload
    // did.
    EXPECT_EQ(send.Progress().Done, 0u);
    // The upload alone settles nothing when a read-back was asked for.
    EXPECT_EQ(send.Result(), SessionResult::Pending);
    bench.Run(send.Session());
    EXPECT_EQ(send.Progress().Done, packets);
    EXPECT_EQ(send.Progress().Total, packets);
    EXPECT_FALSE(send.Advance());
    EXPECT_EQ(send.Progress().Step, SendStep::Ended);
    EXPECT_EQ(send.Result(), SessionResult::Succeeded);
}

TEST(KeyboardSendTest, ACancelledUploadIsNotReadBack) {
    TransferBench bench;
    KeyboardSend send(testing::Ac7FixtureFile(Ac7Generation::Twelve), Rhythm, true);
    // The second argument ends the run as soon as it returns true, here after one packet, so the
    // upload stops half way.
    bench.Run(send.Session(), [&](const TransferSession&) { return send.Progress().Done == 1; });
    // False although the read-back was asked for: a cancelled upload ends the whole send, and a
    // text still says why.
    EXPECT_FALSE(send.Advance());
    EXPECT_EQ(send.Result(), SessionResult::Cancelled);
    EXPECT_FALSE(send.Failure().empty());
}

} // namespace
} // namespace vorelin
