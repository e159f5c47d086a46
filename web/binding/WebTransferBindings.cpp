// The page's side of talking to the keyboard: the choice of its port pair, a send (KeyboardSend)
// and the question which keyboard it is (KeyboardQuestion), each driven by the page's Web MIDI
// ports and timer:
//   const send = new core.KeyboardSend(session.prepareSend(slot), verify);
//   send.start(performance.now()); then, until send.done, deliver(bytes, now) for what the input
//   received and tick(now) from a timer, each followed by output.send of every takeOutgoing().
#include "WebTransfer.h"
#include "WebValues.h"

#include "platform/KeyboardPorts.h"
#include "transfer/UserRhythms.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <utility>

namespace vorelin::web {

namespace {

using emscripten::val;

const char* ResultName(SessionResult result) {
    switch (result) {
    case SessionResult::Succeeded:
        return "succeeded";
    case SessionResult::Failed:
        return "failed";
    case SessionResult::Cancelled:
        return "cancelled";
    case SessionResult::Pending:
        break;
    }
    return "pending";
}

const char* StepName(SendStep step) {
    switch (step) {
    case SendStep::Verifying:
        return "verifying";
    case SendStep::Ended:
        return "ended";
    case SendStep::Sending:
        break;
    }
    return "sending";
}

val Messages(const SysExMessages& messages) {
    val array = val::array();
    for (const auto& message : messages)
        array.call<void>("push", Bytes(message));
    return array;
}

// What the page does with either kind of transfer.
template <typename Transfer> class PageTransfer {
public:
    template <typename... Args>
    explicit PageTransfer(Args&&... args) : m_transfer(std::forward<Args>(args)...) {}

    void Start(double nowMs) { m_transfer.Start(nowMs); }
    void Deliver(const val& bytes, double nowMs) {
        const std::vector<std::uint8_t> received = BytesOf(bytes);
        m_transfer.Deliver(received, nowMs);
    }
    void Tick(double nowMs) { m_transfer.Tick(nowMs); }
    void Cancel(double nowMs) { m_transfer.Cancel(nowMs); }
    void PortFailed(const std::string& reason) { m_transfer.PortFailed(reason); }
    val TakeOutgoing() { return Messages(m_transfer.TakeOutgoing()); }
    bool Done() const { return m_transfer.Done(); }
    std::string Result() const { return ResultName(m_transfer.Result()); }
    std::string Failure() const { return m_transfer.Failure(); }

protected:
    Transfer m_transfer;
};

class PageSend : public PageTransfer<WebSend> {
public:
    // prepared: what Session.prepareSend gave; a refused one fails at the start with its words.
    PageSend(const val& prepared, bool verify)
        : PageTransfer(FileOf(prepared), prepared["rhythm"].as<int>(), verify),
          m_fileName(prepared["fileName"].as<std::string>()) {}

    val Progress() const {
        const SendProgress progress = m_transfer.Progress();
        val object = val::object();
        object.set("step", StepName(progress.Step));
        object.set("done", static_cast<double>(progress.Done));
        object.set("total", static_cast<double>(progress.Total));
        return object;
    }
    std::string Outcome(const std::string& keyboard) const {
        return m_transfer.Outcome(m_fileName, keyboard);
    }

private:
    static std::vector<std::uint8_t> FileOf(const val& prepared) {
        const val bytes = prepared["bytes"];
        return bytes.isNull() || bytes.isUndefined() ? std::vector<std::uint8_t>{} : BytesOf(bytes);
    }

    std::string m_fileName;
};

class PageQuestion : public PageTransfer<WebIdentify> {
public:
    val Identity() const {
        const KeyboardIdentity& identity = m_transfer.Identity();
        val object = val::object();
        object.set("model", identity.ModelName);
        object.set("firmware", identity.FirmwareVersion());
        return object;
    }
    std::string Outcome(const std::string& keyboard) const { return m_transfer.Outcome(keyboard); }
};

std::vector<MidiPortName> PortNames(const val& ports) {
    std::vector<MidiPortName> names;
    const auto count = ports["length"].as<unsigned>();
    for (unsigned i = 0; i < count; ++i) {
        const val port = ports[i];
        names.push_back({port["name"].as<std::string>(), port["id"].as<std::string>()});
    }
    return names;
}

// The pair the CLI's --port rule picks from the Web MIDI ports ({name, id} each, in the
// browser's order): given an output's number in the list, or nothing for the first keyboard.
val ChoosePorts(const val& outputs, const val& inputs, const std::string& given) {
    const KeyboardPortChoice choice = ChooseKeyboardPorts(PortNames(outputs), PortNames(inputs), given);
    val object = val::object();
    object.set("output", static_cast<double>(choice.Output));
    object.set("input", static_cast<double>(choice.Input));
    object.set("failure", choice.Failure);
    return object;
}

// A member of PageTransfer as one of Page, which is the class embind knows.
template <typename Page, typename Base, typename R, typename... Args> auto Of(R (Base::*member)(Args...)) {
    return static_cast<R (Page::*)(Args...)>(member);
}
template <typename Page, typename Base, typename R, typename... Args>
auto Of(R (Base::*member)(Args...) const) {
    return static_cast<R (Page::*)(Args...) const>(member);
}

template <typename Page> void BindTransfer(const emscripten::class_<Page>& bound) {
    bound.function("start", Of<Page>(&Page::Start))
        .function("deliver", Of<Page>(&Page::Deliver))
        .function("tick", Of<Page>(&Page::Tick))
        .function("cancel", Of<Page>(&Page::Cancel))
        .function("portFailed", Of<Page>(&Page::PortFailed))
        .function("takeOutgoing", Of<Page>(&Page::TakeOutgoing))
        .function("outcome", &Page::Outcome)
        .property("done", Of<Page>(&Page::Done))
        .property("result", Of<Page>(&Page::Result))
        .property("failure", Of<Page>(&Page::Failure));
}

} // namespace

EMSCRIPTEN_BINDINGS(vorelin_transfer) {
    emscripten::constant("firstUserRhythm", FirstUserRhythm);
    emscripten::constant("lastUserRhythm", LastUserRhythm);
    emscripten::function("chooseKeyboardPorts", &ChoosePorts);
    BindTransfer(emscripten::class_<PageSend>("KeyboardSend")
                     .constructor<const val&, bool>()
                     .function("progress", &PageSend::Progress));
    BindTransfer(emscripten::class_<PageQuestion>("KeyboardQuestion")
                     .constructor<>()
                     .function("identity", &PageQuestion::Identity));
}

} // namespace vorelin::web
