#pragma once
// A session run against the keyboard stand-in on a hand-moved clock: the keyboard's answers are
// handed to the session at once, and when none wait the clock jumps to the session's next
// deadline, so a time-out of seconds takes no time and every time recorded is exact.
#include "tests/support/KeyboardStandIn.h"
#include "tests/support/ManualClock.h"
#include "transfer/TransferLink.h"

#include <functional>

namespace vorelin::testing {

struct TransferBench {
    // Runs session to its end; cancels it once cancelWhen says so.
    void Run(TransferSession& session, const std::function<bool(const TransferSession&)>& cancelWhen = {}) {
        TransferLink link(session, Keyboard, Clock);
        link.Start();
        bool cancelled = false;
        for (int turn = 0; !link.Done() && turn < MaxTurns; ++turn) {
            const std::vector<SysExBytes> answers = ToComputer.Take();
            for (const SysExBytes& answer : answers)
                link.Deliver(answer);
            if (answers.empty()) {
                if (link.NextTimeMs() == TransferTiming::NoTime)
                    break; // nothing can move the session any more
                Clock.Now = std::max(Clock.Now, link.NextTimeMs());
                link.Tick();
            }
            if (cancelWhen && !cancelled && cancelWhen(session)) {
                link.Cancel();
                cancelled = true;
            }
        }
        MessagesSent = link.MessagesSent();
        BytesSent = link.BytesSent();
    }

    // The actions the computer sent, in order.
    std::vector<Action> HeardActions() const {
        std::vector<Action> actions;
        for (const auto& heard : Keyboard.HeardMessages)
            actions.push_back(static_cast<Action>(heard.Message[TransferFormat::ActionAt]));
        return actions;
    }

    static constexpr int MaxTurns = 100000;
    ManualClock Clock;
    SysExQueue ToComputer;
    KeyboardStandIn Keyboard{ToComputer, Clock};
    std::size_t MessagesSent = 0;
    std::size_t BytesSent = 0;
};

} // namespace vorelin::testing
