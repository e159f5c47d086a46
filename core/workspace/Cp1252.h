#pragma once
// The program's texts are Windows-1252 bytes; this turns them into UTF-8 where they are shown.
#include <string>
#include <string_view>

namespace vorelin {

std::string Cp1252ToUtf8(std::string_view text);

} // namespace vorelin
