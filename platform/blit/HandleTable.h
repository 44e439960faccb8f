#pragma once
// The process-wide table of objects behind handles. Handle values increase from one object to
// the next and are not given again while the earlier object lives, so a stale handle finds
// nothing for a long time. The stock objects (the desktop DC, the 1 x 1 monochrome bitmap that
// every memory DC starts with, the white brush) are made with the table and never removed.

#include <cstdint>
#include <unordered_map>
#include <variant>

#include "platform/blit/GdiObjects.h"

namespace gdi {

class HandleTable {
public:
    using Object = std::variant<DeviceContext, BitmapObject, BrushObject>;

    static HandleTable& instance();

    HANDLE add(Object object);
    // The object of type T behind handle; null for 0, a freed handle or another kind.
    template <class T>
    T* find(HANDLE handle) {
        const auto entry = m_entries.find(handle);
        return entry == m_entries.end() ? nullptr : std::get_if<T>(&entry->second.object);
    }
    bool isStock(HANDLE handle) const;
    // Callers check first that the object may go (not stock, selected nowhere).
    void remove(HANDLE handle);
    // Objects in the table less the stock objects.
    int liveCount() const { return int(m_entries.size()) - m_stockCount; }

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

    HandleTable();
    HANDLE addStock(Object object);

    std::unordered_map<HANDLE, Entry> m_entries;
    HANDLE m_next{1};
    int m_stockCount{0};
    HDC m_desktopDc{0};
    HBITMAP m_stockBitmap{0};
    HBRUSH m_stockBrush{0};
};

}  // namespace gdi
