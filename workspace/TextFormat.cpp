/*
 * Turns values into display text: a printf-style formatter that returns a string of any length,
 * the song position built on it, and a two-digit uppercase hex form.
 */
#include "workspace/TextFormat.h"

#include "workspace/Texts.h"

#include <cstdarg>
#include <cstdio>

namespace vorelin {

std::string Format(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::string result;
    if (length < 0) {
        va_end(copy);
        return result;
    }
    if (static_cast<std::size_t>(length) < sizeof buffer) {
        result.assign(buffer, static_cast<std::size_t>(length));
    } else {
        // The extra character holds vsnprintf's terminating NUL and is trimmed afterwards: length
        // 256 misses the buffer, grows to 257, ends at 256.
        result.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(result.data(), result.size(), format, copy);
        result.resize(static_cast<std::size_t>(length));
    }
    va_end(copy);
    return result;
}

std::string Hex2(std::uint8_t byte) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    return {Digits[byte >> 4], Digits[byte & 0x0F]};
}

std::string PositionText(std::uint32_t tick, std::uint32_t ticksPerBar, std::uint32_t ticksPerQuarter) {
    // Bars and beats count from 1, ticks from 0: tick 2500 with 1920 per bar and 480 per quarter
    // gives bar 2, beat 2, tick 100.
    const unsigned bar = SafeDiv(tick, ticksPerBar) + 1;
    const unsigned beat = SafeDiv(tick, ticksPerQuarter) % 4 + 1;
    const unsigned inQuarter = SafeMod(tick, ticksPerQuarter);
    return Format(Texts::PositionFormat, bar, beat, inQuarter);
}

} // namespace vorelin
