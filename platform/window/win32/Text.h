#pragma once
// UTF-8, which the program speaks, and UTF-16, which Windows speaks.

#include <string>
#include <string_view>

namespace platform::win32 {

// Text that is not valid UTF-8 gives an empty string.
std::wstring wide(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string utf8(std::wstring_view utf16);

}  // namespace platform::win32
