#pragma once
// The folder of the running program file, links resolved, as UTF-8: where the programs find
// ball.bmp. "." when the system does not say.

#include <string>

namespace platform {

std::string executableFolder();

}  // namespace platform
