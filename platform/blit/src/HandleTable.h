#pragma once
// The process-wide table of objects behind handles. Handle values increase from one object to
// the next and are not given again while the earlier object lives, so a stale handle finds
// nothing for a long time. The stock objects (the desktop DC, the 1 x 1 monochrome bitmap that
// every memory DC starts with, the white brush) are made with the table and never removed.
//
// Every blit looks up two or three handles, so a lookup is a few instructions: an open
// addressing table indexed by the handle's low bits, which consecutive handles spread over
// consecutive slots. Objects stay where they are from add to remove, so pointers into them
// (a DC's selected bitmap) stay valid.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "GdiObjects.h"

namespace gdi {

class HandleTable {
public:
    using Object = std::variant<DeviceContext, BitmapObject, BrushObject>;

    static HandleTable& instance() {
        static HandleTable table;
        return table;
    }

    HANDLE add(Object object);
    // The object of type T behind handle; null for 0, a freed handle or another kind.
    template <class T>
    T* find(HANDLE handle) {
        Entry* entry = lookup(handle);
        return entry == nullptr ? nullptr : std::get_if<T>(&entry->object);
    }
    bool isStock(HANDLE handle) const;
    // Callers check first that the object may go (not stock, selected nowhere).
    void remove(HANDLE handle);
    // Objects in the table less the stock objects.
    int liveCount() const { return m_count - m_stockCount; }
    // Calls visit(dc) for every device context.
    template <class Visit>
    void forEachDc(Visit visit) {
        for (Slot& slot : m_slots) {
            if (slot.entry == nullptr) continue;
            if (auto* dc = std::get_if<DeviceContext>(&slot.entry->object)) visit(*dc);
        }
    }

    HDC desktopDc() const { return m_desktopDc; }
    HBITMAP stockBitmap() const { return m_stockBitmap; }
    HBRUSH stockBrush() const { return m_stockBrush; }

    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

private:
    struct Entry {
        Object object;
        bool stock{false};
    };
    // An empty slot has handle 0, which names no object.
    struct Slot {
        HANDLE handle{0};
        std::unique_ptr<Entry> entry;
    };

    HandleTable();
    HANDLE addStock(Object object);
    std::size_t home(HANDLE handle) const { return handle & m_mask; }
    std::size_t next(std::size_t slot) const { return (slot + 1) & m_mask; }
    // The slot holding handle, or the empty slot where its probe ends.
    std::size_t slotOf(HANDLE handle) const {
        const Slot* slots = m_slots.data();
        std::size_t slot = home(handle);
        while (slots[slot].handle != handle && slots[slot].handle != 0) slot = next(slot);
        return slot;
    }
    Entry* lookup(HANDLE handle) const {
        if (handle == 0) return nullptr;
        return m_slots[slotOf(handle)].entry.get();
    }
    void grow();

    // A power of two in size, at most half full, so that every probe ends at an empty slot.
    std::vector<Slot> m_slots;
    std::size_t m_mask{0};  // m_slots.size() - 1
    int m_count{0};
    HANDLE m_next{1};
    int m_stockCount{0};
    HDC m_desktopDc{0};
    HBITMAP m_stockBitmap{0};
    HBRUSH m_stockBrush{0};
};

}  // namespace gdi
