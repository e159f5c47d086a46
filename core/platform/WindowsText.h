#pragma once
// Windows only: the program's UTF-8 texts as the UTF-16 the system takes, and back.
#include <string>
#include <string_view>

namespace vorelin::windows {

// False when text is not UTF-8 (nothing is guessed: a path that is not is refused whole).
bool WidenUtf8(std::string_view text, std::wstring& wide);
// Units that are not UTF-16 (a lone surrogate) become U+FFFD.
std::string NarrowToUtf8(std::wstring_view wide);
// What the system says of an error code (GetLastError), in one line.
std::string ErrorText(unsigned long code);

} // namespace vorelin::windows
