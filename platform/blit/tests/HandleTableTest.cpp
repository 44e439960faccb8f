// Handles: creating, selecting and deleting DCs, bitmaps and brushes, stock objects, the
// desktop DC and bitmap descriptions.

#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/blit/tests/BlitTestSupport.h"

using namespace gdi::testing;
using Format = TestSurface::Format;

namespace {

// Drives the handle table through the public calls: objects are created, selected into DCs,
// swapped out and deleted, and each step checks the returned handle, the success value or the live
// object count. An object selected into a DC cannot be deleted, so the tests put the previous
// object back or delete the DC before they delete the bitmap or brush. Failed calls are followed
// by ordinary cleanup, which shows that they left no hold behind. The last tests build bitmaps on
// memory the caller provides and watch when it is let go.
class Handles : public BlitTest {};

// Returns a bitmap's description, checking that the call reports the structure's 24 bytes. The
// structure starts zeroed, so a refused call gives zeros and not stray values. EXPECT is used
// because GoogleTest's ASSERT macros need a function that returns void.
gdi::BITMAP describe(gdi::HBITMAP bitmap) {
    gdi::BITMAP description{};
    EXPECT_EQ(gdi::GetObjectA(bitmap, sizeof(gdi::BITMAP), &description), 24);
    return description;
}

TEST_F(Handles, AFreshMemoryDcHoldsTheStockMonochromeBitmap) {
    // Counts are compared with this starting value, so objects that already exist do not matter.
    const int live = gdi::liveObjectCount();
    const gdi::HDC dc = gdi::CreateCompatibleDC(0);
    ASSERT_NE(dc, 0u);
    EXPECT_EQ(gdi::liveObjectCount(), live + 1);
    EXPECT_EQ(gdi::GetBkColor(dc), kWhite);
    EXPECT_EQ(gdi::GetTextColor(dc), kBlack);

    const gdi::HBITMAP own = gdi::CreateCompatibleBitmap(dc, 3, 2);
    // SelectObject returns the handle it displaces, which is how the test gets hold of the stock
    // bitmap.
    const gdi::HBITMAP stock = gdi::SelectObject(dc, own);
    ASSERT_NE(stock, 0u);
    const gdi::BITMAP initial = describe(stock);
    EXPECT_EQ(initial.bmWidth, 1);
    EXPECT_EQ(initial.bmHeight, 1);
    EXPECT_EQ(initial.bmBitsPixel, 1);
    EXPECT_EQ(describe(own).bmBitsPixel, 1);  // the format of the stock bitmap

    // The stock bitmap goes back first, because own cannot be deleted while the DC holds it.
    EXPECT_EQ(gdi::SelectObject(dc, stock), own);
    EXPECT_FALSE(gdi::DeleteObject(stock));  // stock objects stay
    EXPECT_TRUE(gdi::DeleteObject(own));
    EXPECT_TRUE(gdi::DeleteDC(dc));
}

TEST_F(Handles, StockObjectsAreNotCounted) {
    const int live = gdi::liveObjectCount();
    const gdi::HDC first = gdi::CreateCompatibleDC(0);
    const gdi::HDC second = gdi::CreateCompatibleDC(first);
    EXPECT_EQ(gdi::liveObjectCount(), live + 2);
    // Both hold the one stock bitmap and the stock brush.
    const gdi::HBRUSH brush = gdi::CreateSolidBrush(kBlack);
    const gdi::HBRUSH stockBrush = gdi::SelectObject(first, brush);
    EXPECT_NE(stockBrush, 0u);
    // The same stock handle comes back from the second DC, so the two shared it. Unlike a bitmap,
    // one brush may be in two DCs at once.
    EXPECT_EQ(gdi::SelectObject(second, brush), stockBrush);
    EXPECT_FALSE(gdi::DeleteObject(stockBrush));
    // Two DCs and the created brush make three; the stock objects add nothing.
    EXPECT_EQ(gdi::liveObjectCount(), live + 3);
    EXPECT_TRUE(gdi::DeleteDC(first));
    EXPECT_FALSE(gdi::DeleteObject(brush));  // still in the second DC
    EXPECT_TRUE(gdi::DeleteDC(second));
    EXPECT_TRUE(gdi::DeleteObject(brush));
}

TEST_F(Handles, CompatibleBitmapFormats) {
    const gdi::HDC screen = gdi::GetDC(gdi::GetDesktopWindow());
    const gdi::HDC memory = gdi::CreateCompatibleDC(screen);
    const gdi::HBITMAP colour = gdi::CreateCompatibleBitmap(screen, 5, 4);
    // The order matters: memory still holds the stock bitmap here, so this one is monochrome. Once
    // the colour bitmap is selected, the same DC yields a 32-bit one.
    const gdi::HBITMAP mono = gdi::CreateCompatibleBitmap(memory, 5, 4);
    const gdi::HBITMAP old = gdi::SelectObject(memory, colour);
    const gdi::HBITMAP likeSelected = gdi::CreateCompatibleBitmap(memory, 70, 1);

    const gdi::BITMAP c = describe(colour);
    EXPECT_EQ(c.bmType, 0);
    EXPECT_EQ(c.bmWidth, 5);
    EXPECT_EQ(c.bmHeight, 4);
    // Five pixels of four bytes each. The 70-pixel bitmap below likewise gives 280, while five
    // monochrome pixels round up to one 8-byte word.
    EXPECT_EQ(c.bmWidthBytes, 20);
    EXPECT_EQ(c.bmPlanes, 1);
    EXPECT_EQ(c.bmBitsPixel, 32);
    EXPECT_EQ(c.bmBits, 0u);
    const gdi::BITMAP m = describe(mono);
    EXPECT_EQ(m.bmBitsPixel, 1);
    EXPECT_EQ(m.bmWidthBytes, 8);  // rows of 64-bit words
    EXPECT_EQ(describe(likeSelected).bmBitsPixel, 32);
    EXPECT_EQ(describe(likeSelected).bmWidthBytes, 280);

    EXPECT_NE(gdi::colourPixels(colour).pixels, nullptr);
    // The stride counts pixels, not bytes: 5 here against a bmWidthBytes of 20. A monochrome
    // bitmap has no colour view and gives a null pointer.
    EXPECT_EQ(gdi::colourPixels(colour).stride, 5);
    EXPECT_EQ(gdi::colourPixels(mono).pixels, nullptr);

    gdi::SelectObject(memory, old);
    for (const gdi::HBITMAP b : {colour, mono, likeSelected}) EXPECT_TRUE(gdi::DeleteObject(b));
    EXPECT_TRUE(gdi::DeleteDC(memory));
    EXPECT_EQ(gdi::ReleaseDC(gdi::GetDesktopWindow(), screen), 1);
}

TEST_F(Handles, BadBitmapRequestsGiveZero) {
    const gdi::HDC screen = gdi::GetDC(gdi::GetDesktopWindow());
    EXPECT_EQ(gdi::CreateCompatibleBitmap(screen, 0, 5), 0u);
    EXPECT_EQ(gdi::CreateCompatibleBitmap(screen, 5, 0), 0u);
    EXPECT_EQ(gdi::CreateCompatibleBitmap(screen, -1, 5), 0u);
    // Each side is positive, but the area is 2^40 pixels, a product that would wrap to 0 in 32
    // bits.
    EXPECT_EQ(gdi::CreateCompatibleBitmap(screen, 1 << 20, 1 << 20), 0u);
    EXPECT_EQ(gdi::CreateCompatibleBitmap(0, 5, 5), 0u);
    EXPECT_EQ(gdi::CreateCompatibleBitmap(0xDEAD, 5, 5), 0u);
    EXPECT_EQ(gdi::CreateCompatibleDC(0xDEAD), 0u);
    // A live handle of the wrong kind must be refused just like an unknown one.
    const gdi::HBRUSH brush = gdi::CreateSolidBrush(kWhite);
    EXPECT_EQ(gdi::CreateCompatibleBitmap(brush, 5, 5), 0u);
    EXPECT_EQ(gdi::CreateCompatibleDC(brush), 0u);
    EXPECT_TRUE(gdi::DeleteObject(brush));
}

TEST_F(Handles, ABitmapIsSelectedInOneDcAtATime) {
    const gdi::HDC first = gdi::CreateCompatibleDC(0);
    const gdi::HDC second = gdi::CreateCompatibleDC(0);
    const gdi::HBITMAP bitmap = gdi::CreateCompatibleBitmap(first, 2, 2);
    const gdi::HBITMAP stock = gdi::SelectObject(first, bitmap);
    // The refusal leaves both DCs as they were: the first still holds the bitmap, as the next two
    // checks show.
    EXPECT_EQ(gdi::SelectObject(second, bitmap), 0u);
    EXPECT_EQ(gdi::SelectObject(first, bitmap), bitmap);  // already there
    EXPECT_FALSE(gdi::DeleteObject(bitmap));
    // DeleteDC gives the bitmap up without deleting it.
    EXPECT_TRUE(gdi::DeleteDC(first));
    // The second DC's displaced bitmap equals the one the first DC gave back, since both began
    // with the same stock bitmap.
    EXPECT_EQ(gdi::SelectObject(second, bitmap), stock);
    EXPECT_EQ(gdi::SelectObject(second, stock), bitmap);
    EXPECT_TRUE(gdi::DeleteObject(bitmap));
    EXPECT_TRUE(gdi::DeleteDC(second));
}

TEST_F(Handles, DeletingTwiceOrNothingDoesNoHarm) {
    const gdi::HDC dc = gdi::CreateCompatibleDC(0);
    const gdi::HBITMAP bitmap = gdi::CreateCompatibleBitmap(dc, 2, 2);
    const gdi::HBRUSH brush = gdi::CreateSolidBrush(kWhite);
    EXPECT_TRUE(gdi::DeleteObject(bitmap));
    EXPECT_FALSE(gdi::DeleteObject(bitmap));
    EXPECT_TRUE(gdi::DeleteObject(brush));
    EXPECT_FALSE(gdi::DeleteObject(brush));
    EXPECT_FALSE(gdi::DeleteObject(0));
    EXPECT_FALSE(gdi::DeleteObject(0xDEADBEEF));
    // Each delete call refuses the other's kind and leaves the object alive; the DC is still
    // deleted normally two lines on.
    EXPECT_FALSE(gdi::DeleteObject(dc));  // DCs go with DeleteDC
    EXPECT_FALSE(gdi::DeleteDC(bitmap));
    EXPECT_TRUE(gdi::DeleteDC(dc));
    EXPECT_FALSE(gdi::DeleteDC(dc));
    EXPECT_FALSE(gdi::DeleteDC(0));
    // A deleted DC's handle finds nothing.
    EXPECT_EQ(gdi::SelectObject(dc, brush), 0u);
    // Colour calls report a bad DC with a value of their own, because 0 is a real colour, black.
    EXPECT_EQ(gdi::GetBkColor(dc), kInvalidColour);
    EXPECT_EQ(gdi::SetBkColor(dc, kWhite), kInvalidColour);
}

TEST_F(Handles, SelectingWhatIsNoBitmapOrBrushFails) {
    const gdi::HDC dc = gdi::CreateCompatibleDC(0);
    const gdi::HDC other = gdi::CreateCompatibleDC(0);
    EXPECT_EQ(gdi::SelectObject(dc, 0), 0u);
    EXPECT_EQ(gdi::SelectObject(dc, other), 0u);
    EXPECT_EQ(gdi::SelectObject(dc, 0xDEADBEEF), 0u);
    const gdi::HBITMAP bitmap = gdi::CreateCompatibleBitmap(dc, 1, 1);
    EXPECT_EQ(gdi::SelectObject(0, bitmap), 0u);
    // The desktop DC takes no bitmap.
    EXPECT_EQ(gdi::SelectObject(gdi::GetDC(gdi::GetDesktopWindow()), bitmap), 0u);
    // Deletion succeeds only if none of the failed selections above left the bitmap held.
    EXPECT_TRUE(gdi::DeleteObject(bitmap));
    EXPECT_TRUE(gdi::DeleteDC(dc));
    EXPECT_TRUE(gdi::DeleteDC(other));
}

// Each brush is deleted before the next is made, yet values must keep rising, so a stale handle
// does not soon name a newer object. Starting previous at 0 also requires the first handle to be
// nonzero.
TEST_F(Handles, HandleValuesAreNotGivenAgainSoon) {
    gdi::HANDLE previous = 0;
    for (int i = 0; i < 100; ++i) {
        const gdi::HBRUSH brush = gdi::CreateSolidBrush(kBlack);
        EXPECT_GT(brush, previous);
        EXPECT_TRUE(gdi::DeleteObject(brush));
        previous = brush;
    }
}

// Many objects made and deleted out of order: the table grows and closes the gaps that
// deletions leave, and every handle finds exactly what it named.
TEST_F(Handles, ManyObjectsMadeAndDeletedInAnyOrderStayFindable) {
    struct Made {
        gdi::HBITMAP bitmap;
        std::int32_t width;  // tells the bitmaps apart
    };
    const gdi::HDC dc = gdi::CreateCompatibleDC(0);
    std::vector<Made> live;
    std::vector<gdi::HBITMAP> deleted;
    // A fixed seed makes the mix of creations and deletions the same in every run; the generator's
    // unsigned arithmetic wraps by definition.
    std::uint32_t state = 12345;
    const auto next = [&state] { return state = state * 1103515245u + 12345u; };
    for (int round = 0; round < 2000; ++round) {
        // Below 300 live bitmaps about two rounds in three create one. At 300 the round must
        // delete, so the count climbs and then hovers near the cap while both kinds of change mix.
        if (live.size() < 300 && next() % 3 != 0) {
            const std::int32_t width = 1 + round % 97;
            live.push_back({gdi::CreateCompatibleBitmap(dc, width, 1), width});
            continue;
        }
        // Guards the remainder below, which would divide by zero on an empty list.
        if (live.empty()) continue;
        const std::size_t index = next() % live.size();
        EXPECT_TRUE(gdi::DeleteObject(live[index].bitmap));
        // The handle is saved before the erase, which moves later entries down over this one.
        deleted.push_back(live[index].bitmap);
        live.erase(live.begin() + std::ptrdiff_t(index));
    }
    int right = 0;
    for (const Made& made : live) {
        gdi::BITMAP description{};
        // Adds 1 only if the handle is found and its width is the one it was made with; a lookup
        // that lands on another bitmap usually shows as a wrong width.
        right += gdi::GetObjectA(made.bitmap, sizeof description, &description) == 24 &&
                 description.bmWidth == made.width;
    }
    EXPECT_EQ(right, int(live.size()));
    for (const gdi::HBITMAP bitmap : deleted) {
        // A live bitmap answers 24 even with a null buffer, so 0 here means that the handle was
        // not found.
        EXPECT_EQ(gdi::GetObjectA(bitmap, sizeof(gdi::BITMAP), nullptr), 0);
    }
    for (const Made& made : live) EXPECT_TRUE(gdi::DeleteObject(made.bitmap));
    EXPECT_TRUE(gdi::DeleteDC(dc));
}

TEST_F(Handles, TheDesktop) {
    const gdi::HWND desktop = gdi::GetDesktopWindow();
    EXPECT_NE(desktop, 0u);
    const gdi::HDC screen = gdi::GetDC(desktop);
    EXPECT_NE(screen, 0u);
    // Asking again gives the same DC. It refuses DeleteDC, and releasing it does not destroy it:
    // the colour checks at the end still get answers.
    EXPECT_EQ(gdi::GetDC(desktop), screen);
    EXPECT_EQ(gdi::GetDC(desktop + 1), 0u);
    EXPECT_EQ(gdi::GetDC(0), 0u);
    EXPECT_FALSE(gdi::DeleteDC(screen));
    EXPECT_EQ(gdi::ReleaseDC(desktop, screen), 1);
    EXPECT_EQ(gdi::ReleaseDC(desktop, 0xDEAD), 0);
    EXPECT_EQ(gdi::GetBkColor(screen), kWhite);
    EXPECT_EQ(gdi::GetTextColor(screen), kBlack);
}

TEST_F(Handles, DcColoursReturnTheirPreviousValue) {
    TestSurface surface(Format::Colour, 1, 1);
    EXPECT_EQ(gdi::SetBkColor(surface.dc(), 0x00112233), kWhite);
    EXPECT_EQ(gdi::SetBkColor(surface.dc(), kWhite), 0x00112233u);
    EXPECT_EQ(gdi::SetTextColor(surface.dc(), 0x00445566), kBlack);
    EXPECT_EQ(gdi::GetTextColor(surface.dc()), 0x00445566u);
    EXPECT_EQ(gdi::GetBkColor(surface.dc()), kWhite);
}

TEST_F(Handles, GetObjectOnlyDescribesBitmaps) {
    TestSurface surface(Format::Colour, 2, 3);
    gdi::BITMAP description{};
    // One byte short of the structure is refused outright, not filled in part. A null buffer asks
    // for the size, and a larger buffer still reports 24.
    EXPECT_EQ(gdi::GetObjectA(surface.bitmap(), 23, &description), 0);
    EXPECT_EQ(gdi::GetObjectA(surface.bitmap(), 24, nullptr), 24);
    EXPECT_EQ(gdi::GetObjectA(surface.dc(), 24, &description), 0);
    EXPECT_EQ(gdi::GetObjectA(0, 24, &description), 0);
    EXPECT_EQ(gdi::GetObjectA(surface.bitmap(), 100, &description), 24);
    EXPECT_EQ(description.bmWidth, 2);
    EXPECT_EQ(description.bmHeight, 3);
}

// The window layer's surfaces live in memory it provides (shared with the display server).
TEST_F(Handles, ABitmapOnProvidedMemoryDrawsThereAndLetsItGoWhenDeleted) {
    std::vector<std::uint32_t> memory(3 * 2, 0x00123456);
    auto keeper = std::make_shared<int>(0);
    // Watches the keeper without owning it. Moving the only strong reference into the call makes
    // this expire exactly when the bitmap lets go.
    const std::weak_ptr<int> kept = keeper;
    const gdi::HBITMAP bitmap = gdi::CreateBitmapOnMemory(3, 2, memory.data(), std::move(keeper));
    ASSERT_NE(bitmap, 0u);
    const gdi::PixelView view = gdi::colourPixels(bitmap);
    EXPECT_EQ(view.pixels, memory.data());
    EXPECT_EQ(view.stride, 3);

    const gdi::HDC dc = gdi::CreateCompatibleDC(0);
    const gdi::HGDIOBJ before = gdi::SelectObject(dc, bitmap);
    // Memory holds red in bits 16 to 23, a COLORREF holds it in the lowest byte, so 12 34 56 reads
    // back as 56 34 12.
    EXPECT_EQ(gdi::GetPixel(dc, 2, 1), 0x00563412u);  // contents kept, read as a COLORREF
    // Covers columns 1 and 2 of both rows, so elements 0 and 3 of the memory keep their value.
    EXPECT_TRUE(gdi::PatBlt(dc, 1, 0, 2, 2, gdi::WHITENESS));
    EXPECT_EQ(memory, (std::vector<std::uint32_t>{0x00123456, 0xFFFFFF, 0xFFFFFF, 0x00123456,
                                                  0xFFFFFF, 0xFFFFFF}));
    gdi::SelectObject(dc, before);
    EXPECT_TRUE(gdi::DeleteDC(dc));
    // Deleting the DC does not release the memory; only deleting the bitmap does.
    EXPECT_FALSE(kept.expired());
    EXPECT_TRUE(gdi::DeleteObject(bitmap));
    EXPECT_TRUE(kept.expired());
}

TEST_F(Handles, ABitmapOnProvidedMemoryIsRefusedForBadSizesOrNoMemory) {
    std::vector<std::uint32_t> memory(4, 0);
    // Zero width, negative height, an area of 2^40 pixels and null memory, each with the other
    // arguments acceptable except for the shared large sides.
    for (const auto& [width, height, pixels] :
         {std::tuple{0, 1, memory.data()}, std::tuple{1, -1, memory.data()},
          std::tuple{1 << 20, 1 << 20, memory.data()},
          std::tuple{2, 2, static_cast<std::uint32_t*>(nullptr)}}) {
        auto keeper = std::make_shared<int>(0);
        const std::weak_ptr<int> kept = keeper;
        EXPECT_EQ(gdi::CreateBitmapOnMemory(width, height, pixels, std::move(keeper)), 0u)
            << width << "x" << height;
        // The keeper is let go on refusal too, so a caller who moved it in has nothing left to
        // clean up.
        EXPECT_TRUE(kept.expired());
    }
}

}  // namespace
