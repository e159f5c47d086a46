/*
 * Builds display strings without keeping any state. Format tries a stack buffer first and makes a
 * second pass only for longer text, while PositionText bypasses printf and puts its numbers
 * together with PutPadded.
 */
#include "workspace/TextFormat.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>

namespace vorelin {

std::string Format(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf uses up args, so a second pass needs its own copy, taken beforehand.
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
        // length leaves out the terminating zero: 300 characters need 301 bytes here, and the last
        // resize drops the extra one.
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

std::string TrimmedEnd(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

bool HasExtension(std::string_view path, std::string_view extension) {
    const auto sameLetter = [](char a, char b) {
        // tolower is undefined for negative values other than EOF, which bytes from 0x80 up become
        // where char is signed.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    return path.size() >= extension.size() &&
           std::equal(extension.begin(), extension.end(),
                      path.end() - static_cast<std::ptrdiff_t>(extension.size()), sameLetter);
}

namespace {
// Decimal digits of value, at least minDigits of them, zeros in front: what "%.Nu" prints.
char* PutPadded(char* out, unsigned value, int minDigits) {
    char digits[10];
    int count = 0;
    // Runs at least once, so 0 still yields a digit.
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = count; i < minDigits; ++i)
        *out++ = '0';
    while (count > 0)
        *out++ = digits[--count];
    return out;
}
} // namespace

// The position format by hand: the event listing prints it for every event of a track.
std::string PositionText(std::uint32_t tick, std::uint32_t ticksPerBar, std::uint32_t ticksPerQuarter) {
    char text[32];
    char* end = PutPadded(text, SafeDiv(tick, ticksPerBar) + 1, 3);
    *end++ = ':';
    // With 384 ticks per bar and 96 per quarter, tick 1000 gives bar 2 + 1, beat 10 % 4 + 1 = 3
    // and tick 40: "003:3:0040".
    end = PutPadded(end, SafeDiv(tick, ticksPerQuarter) % 4 + 1, 1);
    *end++ = ':';
    end = PutPadded(end, SafeMod(tick, ticksPerQuarter), 4);
    return std::string(text, end);
}

} // namespace vorelin
