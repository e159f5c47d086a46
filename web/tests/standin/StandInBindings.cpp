// The keyboard stand-in of the transfer tests as WebAssembly, for the page's browser tests: the
// fake Web MIDI output hands it what the page sends, and the fake input gives the page its
// answers, so the page talks to the same keyboard the core's own tests talk to. Built for the tests
// only; never part of the site.
#include "tests/support/KeyboardStandIn.h"
#include "tests/support/ManualClock.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace vorelin::testing {

namespace {

using emscripten::val;

val Bytes(const SysExBytes& bytes) {
    return val::global("Uint8Array").new_(emscripten::typed_memory_view(bytes.size(), bytes.data()));
}

const std::map<std::string, StandInFault> Faults = {
    {"no-answer", StandInFault::NoAnswer},
    {"err", StandInFault::Err},
    {"reject", StandInFault::Reject},
    {"bad-crc", StandInFault::BadCrc},
};

class PageStandIn {
public:
    // A message from the page's output, at the page's time.
    bool Hear(const val& message, double nowMs) {
        m_clock.Now = std::max(m_clock.Now, static_cast<std::int64_t>(std::floor(nowMs)));
        return m_standIn.SendSysEx(emscripten::convertJSArrayToNumberVector<std::uint8_t>(message));
    }
    // The keyboard's answers since the last call, for the page's input.
    val TakeAnswers() {
        val answers = val::array();
        for (const SysExBytes& answer : m_toComputer.Take())
            answers.call<void>("push", Bytes(answer));
        return answers;
    }
    // fault: a name of Faults; act: the action's number.
    void Inject(const std::string& fault, int act, int at, int times) {
        m_standIn.Inject(Faults.at(fault), static_cast<Action>(act), at, times);
    }
    val Slot(int rhythm) const {
        const auto slot = m_standIn.Slots.find(rhythm);
        return slot == m_standIn.Slots.end() ? val::null() : Bytes(slot->second);
    }
    val Heard() const {
        val heard = val::array();
        for (const KeyboardStandIn::Heard& message : m_standIn.HeardMessages)
            heard.call<void>("push", Bytes(message.Message));
        return heard;
    }
    bool InSession() const { return m_standIn.InSession(); }

private:
    ManualClock m_clock;
    SysExQueue m_toComputer;
    KeyboardStandIn m_standIn{m_toComputer, m_clock};
};

} // namespace

EMSCRIPTEN_BINDINGS(vorelin_stand_in) {
    emscripten::class_<PageStandIn>("KeyboardStandIn")
        .constructor<>()
        .function("hear", &PageStandIn::Hear)
        .function("takeAnswers", &PageStandIn::TakeAnswers)
        .function("inject", &PageStandIn::Inject)
        .function("slot", &PageStandIn::Slot)
        .function("heard", &PageStandIn::Heard)
        .function("inSession", &PageStandIn::InSession);
}

} // namespace vorelin::testing
