#include "HandleTable.h"

#include <cassert>
#include <utility>

namespace gdi {

namespace {

constexpr std::size_t kInitialSlots = 64;

}  // namespace

HandleTable::HandleTable() : m_slots(kInitialSlots), m_mask(kInitialSlots - 1) {
    m_desktopDc = addStock(DeviceContext{.kind = DeviceContext::Kind::Desktop});
    m_stockBitmap = addStock(BitmapObject{*Bitmap::create(Bitmap::Format::Monochrome, 1, 1)});
    m_stockBrush = addStock(BrushObject{colorrefOf(kWhiteRgb)});
}

HANDLE HandleTable::add(Object object) {
    if (std::size_t(m_count + 1) * 2 > m_slots.size()) grow();
    // After 2^32 objects the values wrap; skip 0 and every value still in use.
    while (m_next == 0 || lookup(m_next) != nullptr) ++m_next;
    const HANDLE handle = m_next++;
    Slot& slot = m_slots[slotOf(handle)];
    slot.handle = handle;
    slot.entry = std::make_unique<Entry>(Entry{std::move(object)});
    ++m_count;
    return handle;
}

HANDLE HandleTable::addStock(Object object) {
    const HANDLE handle = add(std::move(object));
    lookup(handle)->stock = true;
    ++m_stockCount;
    return handle;
}

bool HandleTable::isStock(HANDLE handle) const {
    const Entry* entry = lookup(handle);
    return entry != nullptr && entry->stock;
}

// Linear probing without tombstones: the slots after the freed one move back into the gap
// whenever their probe passes over it, so that every probe still ends at the first empty slot.
void HandleTable::remove(HANDLE handle) {
    assert(!isStock(handle));
    std::size_t gap = slotOf(handle);
    if (m_slots[gap].handle == 0) return;
    m_slots[gap] = Slot{};
    --m_count;
    for (std::size_t slot = next(gap); m_slots[slot].handle != 0; slot = next(slot)) {
        const std::size_t wanted = home(m_slots[slot].handle);
        // Stays when its home lies cyclically in (gap, slot].
        const bool stays =
            gap < slot ? gap < wanted && wanted <= slot : gap < wanted || wanted <= slot;
        if (stays) continue;
        m_slots[gap] = std::move(m_slots[slot]);
        m_slots[slot] = Slot{};
        gap = slot;
    }
}

void HandleTable::grow() {
    std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(m_slots.size() * 2));
    m_mask = m_slots.size() - 1;
    for (Slot& slot : old) {
        if (slot.handle != 0) m_slots[slotOf(slot.handle)] = std::move(slot);
    }
}

}  // namespace gdi
