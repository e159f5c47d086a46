/*
 * Plays MIDI through the Windows multimedia API. Open takes a device number below the count read
 * at construction, keeps the system's handle in m_open and gives the caller the table's own handle
 * for it. SendShortMessage, Reset and Close look that handle up first, and one that is not in the
 * table reaches no device. Devices still open at destruction are closed then.
 */
#include "midi/WinMmMidiOutput.h"

#include "platform/WindowsText.h"

#include <windows.h>

#include <mmsystem.h>

#include <string_view>

namespace vorelin {

std::string DeviceNameText(const wchar_t* field, std::size_t capacity) {
    const std::wstring_view whole(field, capacity);
    // Without a NUL in the field, find gives npos and substr takes the whole field.
    return windows::NarrowToUtf8(whole.substr(0, whole.find(L'\0')));
}

WinMmMidiOutput::WinMmMidiOutput() : m_deviceCount(static_cast<int>(::midiOutGetNumDevs())) {}

WinMmMidiOutput::~WinMmMidiOutput() {
    for (const auto& [handle, device] : m_open)
        ::midiOutClose(static_cast<HMIDIOUT>(device));
}

std::string WinMmMidiOutput::DeviceName(std::int32_t device) {
    if (device < 0 || device >= m_deviceCount)
        return {};
    MIDIOUTCAPSW caps{};
    if (::midiOutGetDevCapsW(static_cast<UINT_PTR>(device), &caps, sizeof caps) != MMSYSERR_NOERROR)
        return {};
    return DeviceNameText(caps.szPname, std::size(caps.szPname));
}

bool WinMmMidiOutput::Open(std::int32_t device, MidiHandle& handle) {
    handle = NoMidiHandle;
    if (device < 0 || device >= m_deviceCount)
        return false;
    HMIDIOUT out = nullptr;
    if (::midiOutOpen(&out, static_cast<UINT>(device), 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
        return false;
    handle = m_open.Add(out);
    return true;
}

bool WinMmMidiOutput::SendShortMessage(MidiHandle handle, std::uint32_t message) {
    void* const* out = m_open.Find(handle);
    return out != nullptr && ::midiOutShortMsg(static_cast<HMIDIOUT>(*out), message) == MMSYSERR_NOERROR;
}

void WinMmMidiOutput::Reset(MidiHandle handle) {
    if (void* const* out = m_open.Find(handle))
        ::midiOutReset(static_cast<HMIDIOUT>(*out));
}

void WinMmMidiOutput::Close(MidiHandle handle) {
    void* const* out = m_open.Find(handle);
    if (out == nullptr)
        return;
    ::midiOutClose(static_cast<HMIDIOUT>(*out));
    // Removed after the close, because out points at the table's entry.
    m_open.Remove(handle);
}

} // namespace vorelin
