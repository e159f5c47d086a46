/*
 * Converts in two passes: the first call only measures, the second fills a string of exactly that
 * size. ErrorText sends the system's UTF-16 message through the same narrowing.
 */
#include "platform/WindowsText.h"

#include <windows.h>

namespace vorelin::windows {

bool WidenUtf8(std::string_view text, std::wstring& wide) {
    wide.clear();
    // The system call fails for a length of 0, so empty text is accepted here.
    if (text.empty())
        return true;
    const int size = static_cast<int>(text.size());
    // Without MB_ERR_INVALID_CHARS, bad bytes would become U+FFFD instead of failing. The explicit
    // length keeps a terminating null out of the count.
    const int units = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (units <= 0)
        return false;
    wide.resize(static_cast<std::size_t>(units));
    return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), units) ==
           units;
}

std::string NarrowToUtf8(std::wstring_view wide) {
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return {};
    std::string text(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), bytes, nullptr, nullptr);
    return text;
}

std::string ErrorText(unsigned long code) {
    wchar_t* buffer = nullptr;
    // The system allocates the buffer, hence the pointer's address and LocalFree below;
    // IGNORE_INSERTS leaves marks like %1 alone, as no arguments are given.
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                              FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : std::wstring();
    if (buffer != nullptr)
        ::LocalFree(buffer);
    // The system's texts end with a full stop and a line break.
    while (!text.empty() &&
           (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    // If the lookup gave no text, the number is the message: 70000 becomes "error 70000".
    if (text.empty())
        return "error " + std::to_string(code);
    return NarrowToUtf8(text);
}

} // namespace vorelin::windows
