#include "tests/support/StandInKeyboardPorts.h"

namespace vorelin::testing {

namespace {

class StandInConnection : public KeyboardConnection {
public:
    StandInConnection(KeyboardStandIn& keyboard, SysExQueue& toComputer, StandInPortLog* log)
        : m_keyboard(keyboard), m_toComputer(toComputer), m_log(log) {}
    // Closing is destroying the connection, so the count is taken here; the keyboard and the log
    // must outlive it.
    ~StandInConnection() override {
        if (m_log != nullptr)
            m_log->HeardAtClose.push_back(m_keyboard.HeardMessages.size());
    }
    StandInConnection(const StandInConnection&) = delete;
    StandInConnection& operator=(const StandInConnection&) = delete;

    bool SendSysEx(std::span<const std::uint8_t> message) override { return m_keyboard.SendSysEx(message); }
    // Empties the queue and appends the messages end to end, keeping what bytes already holds.
    void Receive(std::vector<std::uint8_t>& bytes) override {
        for (const SysExBytes& message : m_toComputer.Take())
            bytes.insert(bytes.end(), message.begin(), message.end());
    }

private:
    KeyboardStandIn& m_keyboard;
    SysExQueue& m_toComputer;
    StandInPortLog* m_log;
};

} // namespace

// The port numbers are ignored, and a refused open is not counted in the log.
std::unique_ptr<KeyboardConnection> StandInKeyboardPorts::Open(std::size_t, std::size_t, std::string& error) {
    if (!m_opens) {
        error = "Device or resource busy";
        return nullptr;
    }
    if (m_log != nullptr)
        ++m_log->Opens;
    return std::make_unique<StandInConnection>(m_keyboard, m_toComputer, m_log);
}

} // namespace vorelin::testing
