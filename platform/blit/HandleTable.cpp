/*
 * Maps handles to the blit layer's objects, in one table built on first use. The constructor
 * enters the desktop DC, the 1 x 1 bitmap and the white brush through the same add() as later
 * objects, but marked as stock.
 */
#include "platform/blit/HandleTable.h"

#include <cassert>
#include <utility>

namespace gdi {

HandleTable& HandleTable::instance() {
    static HandleTable table;
    return table;
}

HandleTable::HandleTable() {
    m_desktopDc = addStock(DeviceContext{.kind = DeviceContext::Kind::Desktop});
    // 1 x 1 is within create()'s limits, so the optional holds a bitmap.
    m_stockBitmap = addStock(BitmapObject{*Bitmap::create(Bitmap::Format::Monochrome, 1, 1)});
    m_stockBrush = addStock(BrushObject{colorrefOf(whiteRgb)});
}

HANDLE HandleTable::add(Object object) {
    // After 2^32 objects the values wrap; skip 0 and every value still in use.
    while (m_next == 0 || m_entries.contains(m_next)) ++m_next;
    const HANDLE handle = m_next++;
    m_entries.emplace(handle, Entry{std::move(object)});
    return handle;
}

HANDLE HandleTable::addStock(Object object) {
    const HANDLE handle = add(std::move(object));
    m_entries.at(handle).stock = true;
    ++m_stockCount;
    return handle;
}

bool HandleTable::isStock(HANDLE handle) const {
    const auto entry = m_entries.find(handle);
    return entry != m_entries.end() && entry->second.stock;
}

// Callers keep stock handles out; an unknown handle erases nothing.
void HandleTable::remove(HANDLE handle) {
    assert(!isStock(handle));
    m_entries.erase(handle);
}

}  // namespace gdi
