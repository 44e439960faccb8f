#pragma once
// Reading a bitmap's size through its BITMAP record, shared by the surface procedures and the
// classes that size themselves from a loaded or copied bitmap.

#include "platform/blit/Gdi.h"

namespace raster {

// The record of a bitmap handle; all zero when the handle names no bitmap, so that a failed
// read gives a 0 x 0 size instead of whatever the stack held.
inline gdi::BITMAP bitmapRecord(gdi::HBITMAP bitmap) {
    gdi::BITMAP record{};
    gdi::GetObjectA(bitmap, sizeof record, &record);
    return record;
}

}  // namespace raster
