// The Win32 window services on real windows (under Wine in Xvfb in the test suite): size
// writes and the Resize event, the minimised window, menus rebuilt around hidden items, and
// shortcuts of items that may deliver nothing.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/window/WindowSystem.h"
// Last: it brings Windows' headers, whose macros share names with the blit layer's.
#include "platform/window/win32/Win32WindowSystem.h"

using platform::FormDefinition;
using platform::FrameStyle;
using platform::MenuItemDefinition;

namespace {

FormDefinition definition() {
    FormDefinition form;
    form.name = "Form1";
    form.caption = "Moravel";
    form.frame = FrameStyle::Sizable;
    form.showInTaskbar = true;
    form.clientLeft = 1500;
    form.clientTop = 1500;
    form.clientWidth = 6000;
    form.clientHeight = 4500;
    form.font = {"宋体", 9, 400, 134};
    form.menu = {
        {1, "show", 1, "演示（&S）", ""},
        {2, "m_begin", 2, "开始（&B）", "Ctrl+B"},
        {2, "m_stop", 3, "结束（&S）", "Ctrl+S", false},
        {2, "seperator", 7, "-", ""},
        {2, "exit", 6, "退出（&E ）", "Ctrl+E"},
    };
    form.timerName = "Timer1";
    form.timerInterval = 10;
    return form;
}

// Records events; a Resize may write sizes, as the main window's handler does.
class Events : public platform::FormEvents {
public:
    void Load(platform::Form& form) override { this->form = &form; }
    void Resize() override {
        ++resizes;
        if (writeInResize) {
            form->Width(targetWidth);
            form->Height(targetHeight);
        }
    }
    void Click(std::string_view name, platform::ItemIndex) override { clicks.emplace_back(name); }

    platform::Form* form = nullptr;
    int resizes = 0;
    bool writeInResize = false;
    float targetWidth = 0, targetHeight = 0;
    std::vector<std::string> clicks;
};

class Win32WindowSystemTest : public testing::Test {
protected:
    platform::win32::Win32Form& load() {
        return static_cast<platform::win32::Win32Form&>(m_system.Load(definition(), events));
    }
    // The texts of a menu, in their order.
    static std::vector<std::wstring> texts(HMENU menu) {
        std::vector<std::wstring> result;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            wchar_t text[64] = {};
            GetMenuStringW(menu, UINT(i), text, 64, MF_BYPOSITION);
            result.emplace_back(text);
        }
        return result;
    }
    void pump() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }

    platform::win32::Win32WindowSystem m_system;
    Events events;
};

}  // namespace

TEST_F(Win32WindowSystemTest, ASizeWriteRaisesResizeInsideItOnceAndNests) {
    platform::win32::Win32Form& form = load();
    form.Show();
    events.resizes = 0;
    // The handler writes both sizes from inside the width write; the height write that
    // follows then changes nothing.
    events.writeInResize = true;
    events.targetWidth = 9000;
    events.targetHeight = 6000;
    form.Width(9000);
    EXPECT_EQ(form.Width(), 9000);
    EXPECT_EQ(form.Height(), 6000);
    const int afterWidth = events.resizes;
    EXPECT_EQ(afterWidth, 2);  // the width write's, and the handler's own height write's
    form.Height(6000);
    EXPECT_EQ(events.resizes, afterWidth);
    // Writing the size it has raises nothing.
    events.writeInResize = false;
    form.Width(9000);
    EXPECT_EQ(events.resizes, afterWidth);
    pump();
    EXPECT_EQ(events.resizes, afterWidth) << "Windows' own WM_SIZE is not a second Resize";
}

TEST_F(Win32WindowSystemTest, SizesRoundToPixelsAndReadBackInTwips) {
    platform::win32::Win32Form& form = load();
    form.Width(9007);  // 600.47 pixels
    EXPECT_EQ(form.Width(), 9000);
    form.Width(9008);  // 600.53 pixels
    EXPECT_EQ(form.Width(), 9015);
    form.Move(1507, 1508);
    EXPECT_EQ(form.Left(), 1500);
    EXPECT_EQ(form.Top(), 1515);
}

TEST_F(Win32WindowSystemTest, MinimisedRefusesWritesAndReportsTheNormalRectangle) {
    platform::win32::Win32Form& form = load();
    form.Show();
    const float width = form.Width(), height = form.Height();
    const float left = form.Left(), top = form.Top();
    const float clientWidth = form.ScaleWidth(), clientHeight = form.ScaleHeight();
    ShowWindow(form.window(), SW_MINIMIZE);
    pump();
    ASSERT_EQ(form.WindowState(), platform::vbMinimized);
    events.resizes = 0;
    form.Width(width + 1500);
    form.Move(0, 0);
    EXPECT_EQ(events.resizes, 0);
    EXPECT_EQ(form.Width(), width);
    EXPECT_EQ(form.Height(), height);
    EXPECT_EQ(form.Left(), left);
    EXPECT_EQ(form.Top(), top);
    EXPECT_EQ(form.ScaleWidth(), clientWidth);
    EXPECT_EQ(form.ScaleHeight(), clientHeight);
}

TEST_F(Win32WindowSystemTest, CaptionsAreUtf16WithTheShortcutAfterATab) {
    platform::win32::Win32Form& form = load();
    wchar_t caption[32] = {};
    GetWindowTextW(form.window(), caption, 32);
    EXPECT_EQ(std::wstring(caption), L"Moravel");
    HMENU bar = GetMenu(form.window());
    EXPECT_EQ(texts(bar), (std::vector<std::wstring>{L"演示（&S）"}));
    // m_stop starts hidden: it is not in the menu.
    EXPECT_EQ(texts(GetSubMenu(bar, 0)),
              (std::vector<std::wstring>{L"开始（&B）\tCtrl+B", L"", L"退出（&E ）\tCtrl+E"}));
}

TEST_F(Win32WindowSystemTest, AHiddenItemGoesBackInItsPlace) {
    platform::win32::Win32Form& form = load();
    HMENU menu = GetSubMenu(GetMenu(form.window()), 0);
    form.Menu("m_stop", 3).Visible(true);
    form.Menu("m_begin", 2).Visible(false);
    EXPECT_EQ(texts(menu),
              (std::vector<std::wstring>{L"结束（&S）\tCtrl+S", L"", L"退出（&E ）\tCtrl+E"}));
    form.Menu("m_stop", 3).Checked(true);
    form.Menu("m_begin", 2).Enabled(false);  // while hidden: kept for when it shows
    form.Menu("m_begin", 2).Visible(true);
    EXPECT_EQ(texts(menu), (std::vector<std::wstring>{L"开始（&B）\tCtrl+B", L"结束（&S）\tCtrl+S",
                                                      L"", L"退出（&E ）\tCtrl+E"}));
    EXPECT_EQ(GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED, UINT(MF_GRAYED));
    EXPECT_EQ(GetMenuState(menu, 1, MF_BYPOSITION) & MF_CHECKED, UINT(MF_CHECKED));
}

TEST_F(Win32WindowSystemTest, ShortcutsOfHiddenOrDisabledItemsDeliverNothing) {
    platform::win32::Win32Form& form = load();
    form.Show();
    // What TranslateAccelerator sends for a shortcut: the item's command, from an accelerator.
    const auto shortcut = [&](const char* name, std::int16_t index) {
        const UINT command =
            static_cast<platform::win32::Win32MenuItem&>(form.Menu(name, index)).command();
        SendMessageW(form.window(), WM_COMMAND, MAKEWPARAM(command, 1), 0);
    };
    shortcut("m_stop", 3);  // hidden at start
    shortcut("m_begin", 2);
    form.Menu("m_begin", 2).Enabled(false);
    shortcut("m_begin", 2);
    form.Menu("m_stop", 3).Visible(true);
    shortcut("m_stop", 3);
    EXPECT_EQ(events.clicks, (std::vector<std::string>{"m_begin", "m_stop"}));
}

TEST_F(Win32WindowSystemTest, AnErrorEscapingAHandlerEndsWithStatus3AndOneLineOnStandardError) {
    // With a standard error to write to, there is no message box to wait for.
    testing::internal::CaptureStderr();
    const int status = m_system.run([] { throw std::runtime_error("overflow: a test"); });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "moravel: overflow: a test\n");
    EXPECT_EQ(status, platform::win32::Win32WindowSystem::kErrorStatus);
    EXPECT_TRUE(m_system.ended());
}

TEST_F(Win32WindowSystemTest, UnloadingTheLastFormEndsTheLoopWithStatus0) {
    const int status = m_system.run([&] {
        platform::win32::Win32Form& form = load();
        form.Show();
        PostMessageW(form.window(), WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(m_system.ended());
}
