/*
 * Answers property reads by exact, case-sensitive name from the form's own getters; other names
 * give nullopt.
 */
#include "platform/window/WindowSystem.h"

namespace platform {

std::optional<double> Form::Property(std::string_view name) const {
    if (name == "ScaleWidth") return ScaleWidth();
    if (name == "ScaleHeight") return ScaleHeight();
    if (name == "hdc") return hDC();
    return std::nullopt;
}

}  // namespace platform
