#pragma once
// Objects that the window system hands to the raster kit: pictures, whose default value is
// their bitmap handle, and objects whose properties are read by name.

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

class Picture {
public:
    virtual ~Picture() = default;
    // The picture's bitmap handle (its default value); the picture keeps the bitmap.
    virtual std::uint32_t Handle() const = 0;
};

class PropertyObject {
public:
    virtual ~PropertyObject() = default;
    // The value of a property such as "ScaleWidth", "ScaleHeight" or "hdc"; none when the
    // object has no property of that name.
    virtual std::optional<double> Property(std::string_view name) const = 0;
};

}  // namespace platform
