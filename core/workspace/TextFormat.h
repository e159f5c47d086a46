#pragma once
// printf-like formatting into std::string, so every front end shows the same text.
#include <cstdint>
#include <string>
#include <string_view>

namespace vorelin {

// The compiler checks the arguments against the format where it can. mingw-w64's formatting is
// the C99 one (__USE_MINGW_ANSI_STDIO), hence the GNU check there, not Microsoft's.
#if defined(__MINGW32__)
#define VORELIN_PRINTF_FORMAT __attribute__((format(gnu_printf, 1, 2)))
#elif defined(__GNUC__)
#define VORELIN_PRINTF_FORMAT __attribute__((format(printf, 1, 2)))
#else
#define VORELIN_PRINTF_FORMAT
#endif

std::string Format(const char* format, ...) VORELIN_PRINTF_FORMAT;

// Two upper-case hexadecimal digits.
std::string Hex2(std::uint8_t byte);

// Quotient and remainder that give 0 for a zero divisor, as damaged files can lead to.
constexpr std::uint32_t SafeDiv(std::uint32_t a, std::uint32_t b) {
    return b == 0 ? 0 : a / b;
}
constexpr std::uint32_t SafeMod(std::uint32_t a, std::uint32_t b) {
    return b == 0 ? 0 : a % b;
}

// text without the blanks at its end: what a name padded to its field's width says.
std::string TrimmedEnd(std::string text);

// Whether a file name ends in extension (".ac7"), its letters in any case.
bool HasExtension(std::string_view path, std::string_view extension);

// Bar, beat (quarter notes counted in fours) and tick within the quarter of a tick.
std::string PositionText(std::uint32_t tick, std::uint32_t ticksPerBar, std::uint32_t ticksPerQuarter);

} // namespace vorelin
