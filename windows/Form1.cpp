/*
 * Runs the main window: its description and menu, its size, painting and commands. Click passes
 * each menu name to a handler, which changes a level, moves the check mark and enables or disables
 * the step items. A change of speed gives each ball a new direction; a change of volume resizes
 * the window and resets the balls. Handlers work through m_form, which Load sets and Unload
 * clears, so they belong between those two events.
 */
#include "windows/Form1.h"

#include <cmath>
#include <string>

#include "platform/numeric/Numeric.h"
#include "raster/cBitmap.h"
#include "raster/cSprite.h"
#include "raster/cSpriteBitmaps.h"

using numeric::divide;
using numeric::divideRounded;
using numeric::floorToInt32;
using numeric::narrowToInt16;
using numeric::roundToInt32;
using platform::ItemIndex;

namespace {

// Menu items are looked up by name and index together, so these numbers must match the rows in
// Definition.
constexpr std::int16_t kStartItem = 2, kStopItem = 3;
constexpr std::int16_t kRaiseItem = 9, kLowerItem = 10;
constexpr std::int16_t kIncreaseItem = 12, kDecreaseItem = 13;

// After choosing a level: the step up is offered below the top, the step down above the bottom.
// Each state is set as an absolute value, the three cases in turn, as the commands run them.
void EnableSteps(std::int32_t value, std::int32_t lowest, std::int32_t highest,
                 platform::MenuItem& up, platform::MenuItem& down) {
    // A value outside the range matches none of the cases and leaves both items as they were. For
    // levels 1 to 9, a value of 1 enables the step up only, 5 enables both and 9 the step down
    // only.
    if (value == lowest) {
        up.Enabled(true);
        down.Enabled(false);
    }
    if (value == highest) {
        up.Enabled(false);
        down.Enabled(true);
    }
    if (value > lowest && value < highest) {
        up.Enabled(true);
        down.Enabled(true);
    }
}

}  // namespace

// The base receives *this while Form1 is still being built. m_form is not set until Load, so
// fieldSize cannot be used from the base's constructor.
Form1::Form1(platform::WindowSystem& system, numeric::Random& random, Dialog& dialog)
    : Demonstration(*this, random), m_system(system), m_dialog(dialog) {}

Form1::~Form1() = default;

platform::FormDefinition Form1::Definition() {
    platform::FormDefinition definition;
    definition.name = "Form1";
    definition.caption = "Moravel";
    definition.frame = platform::FrameStyle::Sizable;
    definition.showInTaskbar = true;
    definition.clientLeft = 165;
    definition.clientTop = 735;
    definition.clientWidth = 8250;
    definition.clientHeight = 5685;
    definition.font = {"宋体", 9, 400, 134};
    definition.timerName = "Timer1";
    definition.timerInterval = 10;
    // The t1 and v1 rows share a name and differ by index. That index reaches t1_Click and
    // v1_Click as the chosen level, so renumbering a row changes what it sets.
    definition.menu = {
        {1, "show", 1, "演示（&S）", ""},
        {2, "m_begin", 2, "开始（&B）", "Ctrl+B"},
        {2, "m_stop", 3, "结束（&S）", "Ctrl+S", false},
        {2, "seperator", 7, "-", ""},
        {2, "exit", 6, "退出（&E ）", "Ctrl+E"},
        {1, "Physics", 8, "物理量（&P）", ""},
        {2, "mm_t", 21, "温度高低", ""},
        {3, "t1", 1, "1", ""},
        {3, "t1", 2, "2", ""},
        {3, "t1", 3, "3", ""},
        {3, "t1", 4, "4", ""},
        {3, "t1", 5, "5", ""},
        {2, "m_vol", std::nullopt, "体积大小", ""},
        {3, "v1", 1, "60%", ""},
        {3, "v1", 2, "80%", ""},
        {3, "v1", 3, "100%", ""},
        {3, "v1", 4, "120%", ""},
        {3, "v1", 5, "140%", ""},
        {2, "m_spaer", 15, "-", ""},
        {2, "Add_T", 9, "增加温度（&T）", "Ctrl+T"},
        {2, "fall_T", 10, "降低温度（&L）", "Ctrl+L"},
        {2, "m_spear", 11, "-", ""},
        {2, "add_v", 12, "增加体积（&V ）", "Ctrl+V"},
        {2, "minish_v", 13, "减小体积（&M）", "Ctrl+M"},
        {2, "yuan", std::nullopt, "原始体积（&O）", "Ctrl+O"},
        {1, "help", 3, "帮助（&H）", ""},
        {2, "about", 5, "关于（&A）", "Ctrl+A"},
    };
    return definition;
}

std::string Form1::BallFile(const platform::WindowSystem& system) {
    return system.AppInfo().Path() + "/ball.bmp";
}

// Needs a loaded window, as m_form is used without a check.
platform::MenuItem& Form1::Item(std::string_view name, ItemIndex index) {
    return m_form->Menu(name, index);
}

// Converts the client area from twips to pixels: 8250 twips at 15 a pixel make 550.
model::FieldSize Form1::fieldSize() const {
    const platform::Screen& screen = m_system.ScreenInfo();
    return {divideRounded(m_form->ScaleWidth(), screen.TwipsPerPixelX()),
            divideRounded(m_form->ScaleHeight(), screen.TwipsPerPixelY())};
}

// --- Load, sizing, painting ------------------------------------------------------------------

void Form1::Load(platform::Form& form) {
    m_form = &form;
    const platform::Screen& screen = m_system.ScreenInfo();

    // Five sevenths of the screen, rounded down: a screen 15360 twips wide gives 10971.
    m_lFormWidth = floorToInt32(static_cast<double>(screen.Width()) * 5 / 7);
    m_lFormHeight = floorToInt32(static_cast<double>(screen.Height()) * 5 / 7);
    m_form->Width(static_cast<float>(m_lFormWidth));
    m_form->Height(static_cast<float>(m_lFormHeight));
    // The opening size is kept as the base. Each volume level is scaled from it and not from the
    // current size, so rounding does not build up over many changes.
    m_lBaseWidth = m_lFormWidth;
    m_lBaseHeight = m_lFormHeight;
    CentreOnScreen();

    // The check marks of the opening levels, temperature 3 and volume 3, which SetUp sets.
    Item("m_begin", kStartItem).Visible(true);
    Item("m_stop", kStopItem).Visible(false);
    Item("t1", 3).Checked(true);
    Item("v1", 3).Checked(true);
    m_form->TimerEnabled(false);

    // After the sizes: the balls are placed in the client area as it now is.
    SetUp(BallFile(m_system), screen);
    // Called once by hand, because the timer stays off until m_begin_Click.
    Tick();
}

// Centres on the screen by the sizes read back from the window, not by the members.
void Form1::CentreOnScreen() {
    const platform::Screen& screen = m_system.ScreenInfo();
    const std::int32_t dx =
        roundToInt32(static_cast<double>(screen.Width()) - static_cast<double>(m_form->Width()));
    const std::int32_t dy =
        roundToInt32(static_cast<double>(screen.Height()) - static_cast<double>(m_form->Height()));
    m_form->Move(static_cast<float>(divide(dx, 2)), static_cast<float>(divide(dy, 2)));
}

void Form1::ResizeForVolume() {
    const double factor = model::sizeFactorOfLevel(m_lVolume);
    // The members take the new size before the window does, because Resize forces the window back
    // to them; with the old values still there it would undo the change. A factor of 1.2 on a base
    // of 10971 gives 13165.
    m_lFormWidth = floorToInt32(factor * m_lBaseWidth);
    m_lFormHeight = floorToInt32(factor * m_lBaseHeight);
    // A minimised window refuses sizes and places: the level, its check mark and the enabled
    // items follow at once, and the window takes the new size, place and balls on restore.
    if (m_form->WindowState() == platform::vbMinimized) {
        m_resizePending = true;
        return;
    }
    m_form->Width(static_cast<float>(m_lFormWidth));
    m_form->Height(static_cast<float>(m_lFormHeight));
    CentreOnScreen();
    const gdi::HDC windowDC = m_form->hDC();
    // Balls are numbered from 1. They are reset after the window has its new size, the same order
    // as in Load.
    for (std::int32_t i = 1; i <= model::kBallCount; ++i) ResetBall(*m_cBall[i]);
    m_cStage->SetColor(model::kStageColour);
    m_cStage->RenderBitmap(windowDC, 0, 0, gdi::SRCCOPY);
    Tick();
}

void Form1::Resize() {
    // Leaves a pending resize waiting while the window is minimised; a later Resize in another
    // state carries it out.
    if (m_form->WindowState() == platform::vbMinimized) return;
    if (m_resizePending) {
        // Cleared before the call, because setting the size there can raise Resize again, and a
        // flag still set would enter this branch a second time.
        m_resizePending = false;
        ResizeForVolume();
        return;
    }
    // The volume level alone decides the size: any other size is undone at once.
    m_form->Width(static_cast<float>(m_lFormWidth));
    m_form->Height(static_cast<float>(m_lFormHeight));
}

void Form1::Paint() {
    // Copies the stage as it stands without running a Tick, so repainting does not advance the
    // demonstration. The pointer is null once Unload has reset it.
    if (m_cStage) m_cStage->RenderBitmap(m_form->hDC(), 0, 0, gdi::SRCCOPY);
}

void Form1::Unload() {
    // The window goes; the demonstration's drawing objects go with it.
    for (auto& ball : m_cBall) ball.reset();
    m_cStage.reset();
    m_cBallBitmaps.reset();
    m_form = nullptr;
}

// --- Commands --------------------------------------------------------------------------------

void Form1::Click(std::string_view name, ItemIndex index) {
    // Items without an index count as 0, which does not matter since only t1_Click and v1_Click
    // take it. Names not listed below, such as the separators, do nothing.
    const std::int16_t item = index.value_or(0);
    if (name == "m_begin")
        m_begin_Click();
    else if (name == "m_stop")
        m_stop_Click();
    else if (name == "exit")
        exit_Click();
    else if (name == "t1")
        t1_Click(item);
    else if (name == "Add_T")
        Add_T_Click();
    else if (name == "fall_T")
        fall_T_Click();
    else if (name == "v1")
        v1_Click(item);
    else if (name == "add_v")
        add_v_Click();
    else if (name == "minish_v")
        minish_v_Click();
    else if (name == "yuan")
        yuan_Click();
    else if (name == "about")
        about_Click();
}

// Start and stop trade places, so the menu shows just the one that applies.
void Form1::m_begin_Click() {
    m_form->TimerEnabled(true);
    Item("m_begin", kStartItem).Visible(false);
    Item("m_stop", kStopItem).Visible(true);
}

// Stops only the timer; the balls and levels are left alone, so starting again goes on from here.
void Form1::m_stop_Click() {
    m_form->TimerEnabled(false);
    Item("m_begin", kStartItem).Visible(true);
    Item("m_stop", kStopItem).Visible(false);
}

void Form1::exit_Click() {
    m_system.End();
}

// Callers set m_lSpeed first, so the directions are drawn with the new speed in place.
void Form1::NewDirectionForAll() {
    for (std::int32_t i = 1; i <= model::kBallCount; ++i) NewDirection(*m_cBall[i]);
}

void Form1::t1_Click(std::int16_t Index) {
    // Formed at the index's 16-bit width.
    m_lSpeed = narrowToInt16(model::speedOfLevel(Index));
    NewDirectionForAll();
    // Clearing the old mark before setting the new one matters when the current level is chosen
    // again: the other order would leave it unmarked.
    Item("t1", narrowToInt16(m_iTempItem)).Checked(false);
    Item("t1", Index).Checked(true);
    m_iTempItem = Index;
    EnableSteps(m_lSpeed, 1, 9, Item("Add_T", kRaiseItem), Item("fall_T", kLowerItem));
}

// One item is worth two units of speed. With five items and speeds from 1 to 9, item 3 goes with
// speed 5 and item 5 with 9. At 9 the command leaves level and mark unchanged.
void Form1::Add_T_Click() {
    if (m_lSpeed < 9) {
        Item("t1", narrowToInt16(m_iTempItem)).Checked(false);
        // Changed between the two mark calls, so the first clears the old item and the second
        // marks the new one.
        m_iTempItem = numeric::checkedIncrement(m_iTempItem);
        Item("t1", narrowToInt16(m_iTempItem)).Checked(true);
        m_lSpeed = numeric::checkedAdd(m_lSpeed, 2);
        NewDirectionForAll();
    }
    // Reaching the top, as from 7 to 9, turns the raise item off. Lowering is possible after any
    // step up, so it is enabled without a test.
    if (m_lSpeed == 9) Item("Add_T", kRaiseItem).Enabled(false);
    Item("fall_T", kLowerItem).Enabled(true);
}

// The mirror of Add_T_Click: two units down for each item, ending at speed 1, where the lower item
// is turned off and the raise item stays on.
void Form1::fall_T_Click() {
    if (m_lSpeed > 1) {
        Item("t1", narrowToInt16(m_iTempItem)).Checked(false);
        m_iTempItem = numeric::checkedSubtract(m_iTempItem, 1);
        Item("t1", narrowToInt16(m_iTempItem)).Checked(true);
        m_lSpeed = numeric::checkedSubtract(m_lSpeed, 2);
        NewDirectionForAll();
    }
    if (m_lSpeed == 1) Item("fall_T", kLowerItem).Enabled(false);
    Item("Add_T", kRaiseItem).Enabled(true);
}

void Form1::v1_Click(std::int16_t Index) {
    // Set before ResizeForVolume, which takes its size factor from this member. m_iVolItem keeps
    // the old level until its mark has been cleared.
    m_lVolume = Index;
    ResizeForVolume();
    Item("v1", narrowToInt16(m_iVolItem)).Checked(false);
    Item("v1", Index).Checked(true);
    m_iVolItem = Index;
    EnableSteps(m_lVolume, 1, 5, Item("add_v", kIncreaseItem), Item("minish_v", kDecreaseItem));
}

void Form1::add_v_Click() {
    if (m_lVolume < 5) {
        Item("v1", narrowToInt16(m_iVolItem)).Checked(false);
        m_iVolItem = numeric::checkedIncrement(m_iVolItem);
        Item("v1", narrowToInt16(m_iVolItem)).Checked(true);
        // The level and its mark move in single steps together, so m_lVolume and m_iVolItem stay
        // equal if they were equal before. The resize comes last, once the level is final.
        m_lVolume = numeric::checkedIncrement(m_lVolume);
        ResizeForVolume();
    }
    if (m_lVolume == 5) Item("add_v", kIncreaseItem).Enabled(false);
    Item("minish_v", kDecreaseItem).Enabled(true);
}

void Form1::minish_v_Click() {
    if (m_lVolume > 1) {
        Item("v1", narrowToInt16(m_iVolItem)).Checked(false);
        m_iVolItem = numeric::checkedSubtract(m_iVolItem, 1);
        Item("v1", narrowToInt16(m_iVolItem)).Checked(true);
        m_lVolume = numeric::checkedSubtract(m_lVolume, 1);
        ResizeForVolume();
    }
    // Going from 2 to 1 turns this item off; any step down leaves room above, so increasing is
    // enabled without a test.
    if (m_lVolume == 1) Item("minish_v", kDecreaseItem).Enabled(false);
    Item("add_v", kIncreaseItem).Enabled(true);
}

// Returns to level 3, the 100% row of the menu. It lies between 1 and 5, so both step items are
// enabled without a test. The resize runs even when the level is already 3, which resets the balls
// again.
void Form1::yuan_Click() {
    m_lVolume = 3;
    Item("v1", narrowToInt16(m_iVolItem)).Checked(false);
    m_iVolItem = 3;
    Item("v1", 3).Checked(true);
    ResizeForVolume();
    Item("add_v", kIncreaseItem).Enabled(true);
    Item("minish_v", kDecreaseItem).Enabled(true);
}

void Form1::about_Click() {
    m_dialog.Show();
    platform::Form* dialog = m_dialog.Window();
    // Without an open window there is nothing to place.
    if (dialog == nullptr) return;
    // Centred on the main window's outer rectangle with a true division: a half twip stays.
    const double left = m_form->Left(), width = m_form->Width(), dialogWidth = dialog->Width();
    const double top = m_form->Top(), height = m_form->Height(), dialogHeight = dialog->Height();
    // Half the difference in height is added to the main window's top: heights 5000 and 1711 with
    // top 1000 give 2644.5. A dialog taller than the main window would start above it.
    const float newTop = static_cast<float>((height - dialogHeight) / 2 + top);
    const float newLeft = static_cast<float>((width - dialogWidth) / 2 + left);
    dialog->Move(newLeft, newTop);
}
