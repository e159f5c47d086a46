#include "midi/WinMmKeyboard.h"

#include "midi/SysExInputBuffers.h"
#include "platform/WindowsText.h"
#include "transfer/TransferMessages.h"

#include <windows.h>

#include <mmsystem.h>

#include <string_view>

namespace vorelin {

namespace {

// Enough for the answers in flight of a session, and for what else a keyboard sends between them.
constexpr std::size_t InputBufferCount = 16;
// WinMM hands a buffer back when a message ends in it or when it is full: one larger than the
// longest message holds each message whole.
constexpr std::size_t InputBufferSize = 4 * TransferFormat::MaxMessageSize;
static_assert(InputBufferSize > TransferFormat::MaxMessageSize);
// The longest a message may take to leave: 256 bytes take 82 ms at MIDI's 31,250 baud.
constexpr ULONGLONG SendTimeoutMs = 2000;

// WinMM's text for its result, without the full stop, to go inside a sentence of ours.
template <typename GetText> std::string ResultText(MMRESULT result, GetText getText) {
    wchar_t text[MAXERRORLENGTH] = {};
    if (getText(result, text, MAXERRORLENGTH) != MMSYSERR_NOERROR)
        return "WinMM error " + std::to_string(result);
    std::string narrow = DeviceNameText(text, MAXERRORLENGTH);
    while (!narrow.empty() && (narrow.back() == '.' || narrow.back() == ' '))
        narrow.pop_back();
    return narrow;
}

std::string OutputError(MMRESULT result) {
    return ResultText(result, ::midiOutGetErrorTextW);
}

std::string InputError(MMRESULT result) {
    return ResultText(result, ::midiInGetErrorTextW);
}

class WinMmKeyboardConnection : public KeyboardConnection {
public:
    WinMmKeyboardConnection() = default;
    ~WinMmKeyboardConnection() override {
        CloseInput();
        CloseOutput();
    }
    WinMmKeyboardConnection(const WinMmKeyboardConnection&) = delete;
    WinMmKeyboardConnection& operator=(const WinMmKeyboardConnection&) = delete;

    bool OpenOutput(UINT device, std::string& error);
    bool OpenInput(UINT device, std::string& error);
    bool SendSysEx(std::span<const std::uint8_t> message) override;
    void Receive(std::vector<std::uint8_t>& bytes) override;

private:
    // WinMM's thread. It calls no midiIn function: WinMM may deadlock on one called from here,
    // above all while midiInReset hands the buffers back.
    static void CALLBACK InputArrived(HMIDIIN, UINT message, DWORD_PTR instance, DWORD_PTR header, DWORD_PTR);
    bool WaitUntilSent(const MIDIHDR& header);
    void CloseInput();
    void CloseOutput();

    HMIDIOUT m_out = nullptr;
    HANDLE m_outDone = nullptr; // set by WinMM as each message has gone out
    std::vector<char> m_outMessage;
    HMIDIIN m_in = nullptr;
    SysExInputBuffers m_buffers{InputBufferCount, InputBufferSize};
    std::vector<MIDIHDR> m_headers; // one a buffer, those prepared
    std::vector<std::size_t> m_again;
};

bool WinMmKeyboardConnection::OpenOutput(UINT device, std::string& error) {
    m_outDone = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (m_outDone == nullptr) {
        error = windows::ErrorText(::GetLastError());
        return false;
    }
    const MMRESULT result =
        ::midiOutOpen(&m_out, device, reinterpret_cast<DWORD_PTR>(m_outDone), 0, CALLBACK_EVENT);
    if (result != MMSYSERR_NOERROR) {
        m_out = nullptr;
        error = OutputError(result);
        return false;
    }
    return true;
}

bool WinMmKeyboardConnection::OpenInput(UINT device, std::string& error) {
    MMRESULT result = ::midiInOpen(&m_in, device, reinterpret_cast<DWORD_PTR>(&InputArrived),
                                   reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION);
    if (result != MMSYSERR_NOERROR) {
        m_in = nullptr;
        error = InputError(result);
        return false;
    }
    m_headers.reserve(m_buffers.Count()); // the headers do not move while WinMM holds them
    for (std::size_t buffer = 0; buffer < m_buffers.Count() && result == MMSYSERR_NOERROR; ++buffer) {
        MIDIHDR header{};
        header.lpData = reinterpret_cast<LPSTR>(m_buffers.Data(buffer));
        header.dwBufferLength = static_cast<DWORD>(m_buffers.Size());
        header.dwUser = buffer;
        m_headers.push_back(header);
        result = ::midiInPrepareHeader(m_in, &m_headers.back(), sizeof(MIDIHDR));
        if (result != MMSYSERR_NOERROR) {
            m_headers.pop_back();
            break;
        }
        result = ::midiInAddBuffer(m_in, &m_headers.back(), sizeof(MIDIHDR));
    }
    if (result == MMSYSERR_NOERROR)
        result = ::midiInStart(m_in);
    if (result != MMSYSERR_NOERROR) {
        error = InputError(result);
        CloseInput();
        return false;
    }
    return true;
}

void CALLBACK WinMmKeyboardConnection::InputArrived(HMIDIIN, UINT message, DWORD_PTR instance,
                                                    DWORD_PTR header, DWORD_PTR) {
    // Short messages (MIM_DATA) carry nothing of the transfer's. A damaged System Exclusive
    // message (MIM_LONGERROR) is dropped, its buffer given again: the session asks again.
    if (message != MIM_LONGDATA && message != MIM_LONGERROR)
        return;
    const auto* filled = reinterpret_cast<const MIDIHDR*>(header);
    auto* connection = reinterpret_cast<WinMmKeyboardConnection*>(instance);
    connection->m_buffers.Returned(filled->dwUser, message == MIM_LONGDATA ? filled->dwBytesRecorded : 0);
}

void WinMmKeyboardConnection::Receive(std::vector<std::uint8_t>& bytes) {
    if (m_in == nullptr)
        return;
    m_again.clear();
    m_buffers.Take(bytes, m_again);
    for (const std::size_t buffer : m_again) {
        // One WinMM does not take now is given again on the next call.
        if (::midiInAddBuffer(m_in, &m_headers[buffer], sizeof(MIDIHDR)) != MMSYSERR_NOERROR)
            m_buffers.Returned(buffer, 0);
    }
}

bool WinMmKeyboardConnection::SendSysEx(std::span<const std::uint8_t> message) {
    if (m_out == nullptr || message.empty())
        return false;
    m_outMessage.assign(message.begin(), message.end());
    MIDIHDR header{};
    header.lpData = m_outMessage.data();
    header.dwBufferLength = static_cast<DWORD>(m_outMessage.size());
    if (::midiOutPrepareHeader(m_out, &header, sizeof header) != MMSYSERR_NOERROR)
        return false;
    ::ResetEvent(m_outDone);
    const bool queued = ::midiOutLongMsg(m_out, &header, sizeof header) == MMSYSERR_NOERROR;
    const bool sent = queued && WaitUntilSent(header);
    if (queued && !sent)
        ::midiOutReset(m_out); // hands the message back, so that it can be unprepared
    ::midiOutUnprepareHeader(m_out, &header, sizeof header);
    return sent;
}

bool WinMmKeyboardConnection::WaitUntilSent(const MIDIHDR& header) {
    const ULONGLONG deadline = ::GetTickCount64() + SendTimeoutMs;
    // The event is also set by what came before; only the header says this message is out.
    while ((header.dwFlags & MHDR_DONE) == 0) {
        const ULONGLONG now = ::GetTickCount64();
        if (now >= deadline ||
            ::WaitForSingleObject(m_outDone, static_cast<DWORD>(deadline - now)) == WAIT_FAILED)
            return (header.dwFlags & MHDR_DONE) != 0;
    }
    return true;
}

// Stopped first, so that nothing more comes; the reset hands every buffer back, and none of
// them is given again once the buffers are closing.
void WinMmKeyboardConnection::CloseInput() {
    if (m_in == nullptr)
        return;
    m_buffers.Close();
    ::midiInStop(m_in);
    ::midiInReset(m_in);
    for (MIDIHDR& header : m_headers)
        ::midiInUnprepareHeader(m_in, &header, sizeof header);
    m_headers.clear();
    ::midiInClose(m_in);
    m_in = nullptr;
}

void WinMmKeyboardConnection::CloseOutput() {
    if (m_out != nullptr) {
        ::midiOutReset(m_out);
        ::midiOutClose(m_out);
        m_out = nullptr;
    }
    if (m_outDone != nullptr) {
        ::CloseHandle(m_outDone);
        m_outDone = nullptr;
    }
}

} // namespace

WinMmKeyboardPorts::WinMmKeyboardPorts() {
    const UINT count = ::midiInGetNumDevs();
    for (UINT device = 0; device < count; ++device) {
        MIDIINCAPSW caps{};
        // A device that says nothing of itself keeps its place in the list, nameless.
        if (::midiInGetDevCapsW(device, &caps, sizeof caps) != MMSYSERR_NOERROR)
            m_inputs.emplace_back();
        else
            m_inputs.push_back(DeviceNameText(caps.szPname, std::size(caps.szPname)));
    }
}

std::vector<MidiPortName> WinMmKeyboardPorts::Outputs() {
    return OutputPortNames(m_outputs);
}

std::vector<MidiPortName> WinMmKeyboardPorts::Inputs() {
    std::vector<MidiPortName> names;
    for (const std::string& name : m_inputs)
        names.push_back({name, name});
    return names;
}

std::unique_ptr<KeyboardConnection> WinMmKeyboardPorts::Open(std::size_t output, std::size_t input,
                                                             std::string& error) {
    if (output >= static_cast<std::size_t>(m_outputs.DeviceCount()) || input >= m_inputs.size()) {
        error = "no such port";
        return nullptr;
    }
    auto connection = std::make_unique<WinMmKeyboardConnection>();
    if (!connection->OpenOutput(static_cast<UINT>(output), error) ||
        !connection->OpenInput(static_cast<UINT>(input), error))
        return nullptr;
    return connection;
}

} // namespace vorelin
