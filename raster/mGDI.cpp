#include "raster/mGDI.h"

#include <array>
#include <cstddef>

#include "platform/window/Screen.h"
#include "raster/BitmapRecord.h"
#include "raster/SurfaceFaults.h"

namespace mGDI::faults {

namespace {

// Per call kind: how many calls still pass before one fails; -1 when none is planned.
std::array<int, 3> callsBeforeFailure{-1, -1, -1};

}  // namespace

void failCall(Call call, int callsToPass) {
    callsBeforeFailure[static_cast<std::size_t>(call)] = callsToPass;
}

void clearFailures() {
    callsBeforeFailure.fill(-1);
}

}  // namespace mGDI::faults

namespace {

using mGDI::faults::Call;

bool plannedToFail(Call call) {
    int& remaining = mGDI::faults::callsBeforeFailure[static_cast<std::size_t>(call)];
    if (remaining < 0) return false;
    if (remaining-- > 0) return false;
    return true;
}

gdi::HDC createCompatibleDC(gdi::HDC reference) {
    return plannedToFail(Call::CreateCompatibleDC) ? 0 : gdi::CreateCompatibleDC(reference);
}

gdi::HBITMAP createCompatibleBitmap(gdi::HDC reference, std::int32_t width, std::int32_t height) {
    return plannedToFail(Call::CreateCompatibleBitmap)
               ? 0
               : gdi::CreateCompatibleBitmap(reference, width, height);
}

gdi::HBITMAP loadBitmapFile(const std::string& path) {
    if (plannedToFail(Call::LoadImage)) return 0;
    // Paths are passed through as they are: the loader takes the program's own encoding.
    return gdi::LoadImageA(platform::app().hInstance(), path, gdi::IMAGE_BITMAP, 0, 0,
                           gdi::LR_LOADFROMFILE);
}

// The reference device of a new surface. With bMemoryDC false it holds the desktop window's
// DC from construction to destruction, so that every return path releases it; with true it
// touches no screen DC and the reference is 0.
class DesktopReference {
public:
    explicit DesktopReference(bool bMemoryDC) {
        if (!bMemoryDC) {
            m_window = gdi::GetDesktopWindow();
            m_dc = gdi::GetDC(m_window);
        }
    }
    ~DesktopReference() {
        if (m_dc != 0) gdi::ReleaseDC(m_window, m_dc);
    }
    DesktopReference(const DesktopReference&) = delete;
    DesktopReference& operator=(const DesktopReference&) = delete;

    gdi::HDC dc() const { return m_dc; }

private:
    gdi::HWND m_window{0};
    gdi::HDC m_dc{0};
};

}  // namespace

namespace mGDI {

bool CreateDCBitmap(bool bMemoryDC, gdi::HDC& hMemDC, gdi::HBITMAP& hBmp, gdi::HBITMAP& hOldBmp,
                    std::int32_t lWidth, std::int32_t lHeight) {
    hMemDC = 0;
    hBmp = 0;
    hOldBmp = 0;
    const DesktopReference desktop(bMemoryDC);
    hMemDC = createCompatibleDC(desktop.dc());
    if (hMemDC == 0) return false;
    // A fresh memory DC holds a monochrome bitmap, so it makes a monochrome one.
    const gdi::HDC reference = bMemoryDC ? hMemDC : desktop.dc();
    hBmp = createCompatibleBitmap(reference, lWidth, lHeight);
    if (hBmp == 0) return false;  // the DC stays for the owner's next FreeDCBitmap
    hOldBmp = gdi::SelectObject(hMemDC, hBmp);
    return true;
}

bool LoadDCBitmap(bool bMemoryDC, const std::string& sFileName, gdi::HDC& hMemDC,
                  gdi::HBITMAP& hBmp, gdi::HBITMAP& hOldBmp) {
    hMemDC = 0;
    hBmp = 0;
    hOldBmp = 0;
    hBmp = loadBitmapFile(sFileName);
    if (hBmp == 0) return false;
    const DesktopReference desktop(bMemoryDC);
    hMemDC = createCompatibleDC(desktop.dc());
    if (hMemDC == 0) {
        // FreeDCBitmap does nothing without a DC, so a bitmap left here would belong to nobody:
        // it goes now and the surface is wholly absent.
        gdi::DeleteObject(hBmp);
        hBmp = 0;
        return false;
    }
    hOldBmp = gdi::SelectObject(hMemDC, hBmp);
    return true;
}

bool CopyDCBitmap(bool bMemoryDC, const platform::Picture& oPic, gdi::HDC& hMemDC,
                  gdi::HBITMAP& hBmp, gdi::HBITMAP& hOldBmp) {
    hMemDC = 0;
    hBmp = 0;
    hOldBmp = 0;
    bool result = false;
    const DesktopReference desktop(bMemoryDC);
    const gdi::HDC holder = createCompatibleDC(desktop.dc());
    if (holder == 0) return false;
    // With bMemoryDC true the holder, once it holds the picture's bitmap, gives the copy
    // that bitmap's own format.
    const gdi::HDC reference = bMemoryDC ? holder : desktop.dc();
    const gdi::HGDIOBJ holderOldBitmap = gdi::SelectObject(holder, oPic.Handle());
    if (holderOldBitmap == 0) {
        // The picture has no bitmap, or its bitmap is selected in another DC: there is nothing
        // to copy from, and a surface of undefined pixels must not pass for a copy.
        gdi::DeleteDC(holder);
        return false;
    }
    hMemDC = createCompatibleDC(reference);
    if (hMemDC != 0) {
        const gdi::BITMAP record = raster::bitmapRecord(oPic.Handle());
        hBmp = createCompatibleBitmap(reference, record.bmWidth, record.bmHeight);
        if (hBmp != 0) {
            hOldBmp = gdi::SelectObject(hMemDC, hBmp);
            gdi::BitBlt(hMemDC, 0, 0, record.bmWidth, record.bmHeight, holder, 0, 0, gdi::SRCCOPY);
            result = true;
        }
    }
    // The picture's bitmap goes back to being selected nowhere.
    gdi::SelectObject(holder, holderOldBitmap);
    gdi::DeleteDC(holder);
    return result;
}

void FreeDCBitmap(gdi::HDC& hMemDC, gdi::HBITMAP& hBmp, gdi::HBITMAP hOldBmp) {
    if (hMemDC == 0) return;
    // The bitmap must be selected nowhere before it can be deleted.
    if (hBmp != 0) {
        gdi::SelectObject(hMemDC, hOldBmp);
        gdi::DeleteObject(hBmp);
        hBmp = 0;
    }
    gdi::DeleteDC(hMemDC);
    hMemDC = 0;
}

}  // namespace mGDI
