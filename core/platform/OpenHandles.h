#pragma once
// What a MIDI output keeps of each output it has open, by the handle it gave: the bookkeeping
// every backend would otherwise repeat. Handles count up from the last one given and are never
// given twice in the run, as MidiHandle promises, however many are closed.
#include "workspace/MidiHandle.h"

#include <map>
#include <utility>

namespace vorelin {

template <typename T> class OpenHandles {
public:
    // Keeps value under a new handle, which it returns.
    MidiHandle Add(T value) {
        const MidiHandle handle = ++m_lastHandle;
        m_open.emplace(handle, std::move(value));
        return handle;
    }

    // What is kept for an open handle; nullptr for one that is not open, NoMidiHandle included.
    T* Find(MidiHandle handle) {
        const auto found = m_open.find(handle);
        return found == m_open.end() ? nullptr : &found->second;
    }
    const T* Find(MidiHandle handle) const {
        const auto found = m_open.find(handle);
        return found == m_open.end() ? nullptr : &found->second;
    }
    bool IsOpen(MidiHandle handle) const { return m_open.contains(handle); }

    // Forgets an open handle and what was kept for it; nothing for one that is not open.
    void Remove(MidiHandle handle) { m_open.erase(handle); }

    // Every open handle with what is kept for it, in the order they were given.
    auto begin() const { return m_open.begin(); }
    auto end() const { return m_open.end(); }

private:
    std::map<MidiHandle, T> m_open;
    MidiHandle m_lastHandle = NoMidiHandle;
};

} // namespace vorelin
