#pragma once
// A short MIDI message at its time since a start: what the player's schedule lists, and what the
// offline renderer plays, so neither needs the other; and a source that gives them one at a time.
#include "platform/MidiOutput.h"
#include <cstddef>

#include <cstdint>
#include <vector>

namespace vorelin {

struct TimedMessage {
    std::int64_t TimeMs = 0;
    std::uint8_t Status = 0;
    std::uint8_t Data1 = 0;
    std::uint8_t Data2 = 0;

    bool operator==(const TimedMessage&) const = default;
};

// Timed messages given one at a time, in the order of their times, so that a long list need not
// be held whole.
class TimedMessageSource {
public:
    virtual ~TimedMessageSource() = default;
    // The next message; false after the last.
    virtual bool Next(TimedMessage& message) = 0;
};

// The messages of a list that outlives it, in turn.
class TimedMessageList : public TimedMessageSource {
public:
    explicit TimedMessageList(const std::vector<TimedMessage>& messages) : m_messages(messages) {}
    bool Next(TimedMessage& message) override {
        if (m_next == m_messages.size())
            return false;
        message = m_messages[m_next++];
        return true;
    }

private:
    const std::vector<TimedMessage>& m_messages;
    std::size_t m_next = 0;
};

// The messages of a source as a synthesizer of General MIDI tones plays them with a tone override
// (MidiOutput.h), as the built-in synthesizer's live output does: the tone's program change at
// time 0 first, then every message, a program change on the tone's channel made the tone.
class TonedMessages : public TimedMessageSource {
public:
    TonedMessages(TimedMessageSource& source, const ToneOverride& tone)
        : m_source(source), m_tone(tone), m_setupLeft(tone.Channel >= 0) {}
    bool Next(TimedMessage& message) override {
        const bool setup = m_setupLeft;
        m_setupLeft = false;
        if (!setup && !m_source.Next(message))
            return false;
        const std::uint32_t played =
            setup ? m_tone.SetupMessage()
                  : m_tone.Applied(ShortMessage(message.Status, message.Data1, message.Data2));
        message = {setup ? 0 : message.TimeMs, MessageStatus(played), MessageData1(played),
                   MessageData2(played)};
        return true;
    }

private:
    TimedMessageSource& m_source;
    ToneOverride m_tone;
    bool m_setupLeft;
};

} // namespace vorelin
