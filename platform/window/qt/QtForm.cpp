#include "platform/window/qt/QtForm.h"

#include <QElapsedTimer>
#include <QFont>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <algorithm>
#include <stdexcept>

#include "platform/numeric/Numeric.h"
#include "platform/window/qt/FormWindow.h"
#include "platform/window/qt/PaintedClientArea.h"
#include "platform/window/qt/QtMenuBar.h"
#include "platform/window/qt/QtWindowSystem.h"
#include "platform/window/qt/X11.h"
#include "platform/window/qt/X11ClientArea.h"

namespace platform::qt {

namespace {

// Installed fonts that have the Chinese glyphs, tried after the family the form asks for.
const QStringList kChineseFallbacks = {
    QStringLiteral("WenQuanYi Zen Hei"),   QStringLiteral("WenQuanYi Micro Hei"),
    QStringLiteral("Noto Sans CJK SC"),    QStringLiteral("Noto Serif CJK SC"),
    QStringLiteral("Source Han Sans SC"),  QStringLiteral("AR PL UMing CN"),
    QStringLiteral("Droid Sans Fallback"),
};

// How long the window manager may take to tell a new window's frame.
constexpr int kFrameAnswerMs = 250;

QFont fontOf(const FontDefinition& definition) {
    QFont font;
    QStringList families;
    if (!definition.family.empty()) families << QString::fromStdString(definition.family);
    for (const QString& fallback : kChineseFallbacks) {
        if (!families.contains(fallback)) families << fallback;
    }
    font.setFamilies(families);
    if (definition.points > 0) font.setPointSizeF(definition.points);
    if (definition.weight > 0) {
        font.setWeight(QFont::Weight(std::clamp(definition.weight, 1, 1000)));
    }
    return font;
}

Qt::WindowFlags flagsOf(const FormDefinition& definition, bool onX11) {
    // A plain top-level window: on X11 Qt makes dialogs and tool windows transient for the
    // whole program, and these forms have no owner.
    Qt::WindowFlags flags = Qt::Window;
    if (!definition.showInTaskbar && !onX11) flags = Qt::Tool;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
             Qt::WindowCloseButtonHint;
    if (definition.frame == FrameStyle::Sizable) flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}

qint64 now() {
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

}  // namespace

// --- Creation and destruction ----------------------------------------------------------------

QtForm::QtForm(QtWindowSystem& system, const FormDefinition& definition, FormEvents& events)
    : m_system(system), m_definition(definition), m_events(events) {
    try {
        create();
    } catch (...) {
        // A definition that cannot be built leaves no window and no surface behind.
        destroyWindow();
        delete m_window.data();
        throw;
    }
}

void QtForm::create() {
    const QFont font = fontOf(m_definition.font);
    createWindow(font);
    createMenu(font);

    // One surface as large as the screen, so that no resize reallocates it; in memory that the
    // X server maps too where it can.
    const Screen& screen = m_system.ScreenInfo();
    const std::int32_t width = screenPixelsX(screen);
    const std::int32_t height = screenPixelsY(screen);
    std::shared_ptr<SharedPixels> shared;
    if (presentsDirectly() && m_system.presentation() == Presentation::Automatic) {
        shared = SharedPixels::create(m_system.x11Connection(), width, height);
    }
    if (shared) {
        m_surface = gdi::CreateBitmapOnMemory(width, height, shared->pixels(), shared);
    } else {
        const gdi::HDC screenDC = gdi::GetDC(gdi::GetDesktopWindow());
        m_surface = gdi::CreateCompatibleBitmap(screenDC, width, height);
        gdi::ReleaseDC(gdi::GetDesktopWindow(), screenDC);
    }
    if (gdi::colourPixels(m_surface).pixels == nullptr) {
        throw std::runtime_error("no surface for the client area");
    }
    m_background = m_window->palette().color(QPalette::Window).rgb() & 0xFFFFFF;

    createClientArea(std::move(shared));
    m_dc = gdi::CreateWindowDC(m_surface, m_client);
    createControls();
    m_window->setParts(m_menuBar, m_client);

    if (!m_definition.timerName.empty()) {
        m_timer = std::make_unique<QTimer>();
        m_timer->setTimerType(Qt::PreciseTimer);
        m_timer->setInterval(std::max(0, m_definition.timerInterval));
        QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] { timerFired(); });
    }
    placeFromDefinition();
}

QtForm::~QtForm() {
    destroyWindow();
    // Not left to the event loop, which may not run again.
    delete m_window.data();
}

void QtForm::createWindow(const QFont& font) {
    xcb_connection_t* connection = m_system.x11Connection();
    m_window = new FormWindow(*this, flagsOf(m_definition, connection != nullptr));
    m_window->setWindowTitle(QString::fromStdString(m_definition.caption));
    m_window->setFont(font);
    if (!m_system.icon().isNull()) m_window->setWindowIcon(m_system.icon());
    if (m_definition.frame == FrameStyle::FixedDialog) {
        // Fixed before the window manager is asked: a frame without sizing grips may be smaller.
        m_window->setFixedSize(std::max(1, pixelsX(m_definition.clientWidth)),
                               std::max(1, pixelsY(m_definition.clientHeight)));
    }
    if (connection != nullptr) {
        // The native window exists from here on; its initial state must be set before mapping.
        const auto window = xcb_window_t(m_window->winId());
        if (!m_definition.showInTaskbar) x11::skipTaskbar(connection, window);
        // The answer comes while the rest of the form is built.
        m_frameAsked = x11::askFrameExtents(connection, window);
    }
}

void QtForm::createMenu(const QFont& font) {
    m_menuBar = buildMenuBar(
        m_window, m_definition.menu, font,
        {[this](QtMenuItem& item) { menuTriggered(item); }, [this] { menuBarChanged(); }}, m_items);
}

bool QtForm::presentsDirectly() const {
    // Controls are Qt's to paint, which the direct path does not allow under them.
    return m_system.x11Connection() != nullptr &&
           m_system.presentation() != Presentation::Painted && m_definition.controls.empty() &&
           m_window->devicePixelRatioF() == 1.0;
}

void QtForm::createClientArea(std::shared_ptr<SharedPixels> shared) {
    ClientAreaCallbacks callbacks{[this] { exposed(); }, [this] { m_system.schedule(); }};
    const gdi::PixelView pixels = gdi::colourPixels(m_surface);
    if (presentsDirectly()) {
        m_client = X11ClientArea::create(m_window, m_system.x11Connection(), pixels, callbacks,
                                         std::move(shared))
                       .release();
    }
    if (m_client == nullptr) m_client = new PaintedClientArea(m_window, pixels, callbacks);
}

void QtForm::createControls() {
    QWidget* previous = nullptr;
    for (const ControlDefinition& control : m_definition.controls) {
        const QString caption = QString::fromStdString(control.caption);
        QWidget* widget = nullptr;
        if (control.kind == ControlKind::Button) {
            auto* button = new QPushButton(caption, m_client);
            // Neither default nor cancel button: Enter and Esc do nothing, Space clicks.
            button->setAutoDefault(false);
            button->setDefault(false);
            const std::string name = control.name;
            QObject::connect(button, &QPushButton::clicked, button,
                             [this, name] { controlClicked(name); });
            widget = button;
        } else {
            auto* label = new QLabel(caption, m_client);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setFocusPolicy(Qt::NoFocus);
            widget = label;
        }
        widget->setGeometry(pixelsX(control.left), pixelsY(control.top), pixelsX(control.width),
                            pixelsY(control.height));
        if ((widget->focusPolicy() & Qt::TabFocus) != 0) {
            if (previous != nullptr) QWidget::setTabOrder(previous, widget);
            if (m_firstFocus == nullptr) m_firstFocus = widget;
            previous = widget;
        }
    }
}

void QtForm::placeFromDefinition() {
    QMargins frame = m_system.frameEstimate();
    if (m_frameAsked) {
        const auto window = xcb_window_t(m_window->winId());
        if (auto told = x11::awaitFrameExtents(m_system.x11Connection(), window, kFrameAnswerMs)) {
            frame = logical(*told);
            m_system.frameSeen(frame);
        }
    }
    m_geometry.setFrame(frame);

    // The definition places the client area; the menu bar sits above it.
    const int clientWidth = std::max(0, pixelsX(m_definition.clientWidth));
    const int menu = menuHeight(clientWidth);
    const QPoint origin = m_system.origin();
    const QRect inner(origin.x() + pixelsX(m_definition.clientLeft),
                      origin.y() + pixelsY(m_definition.clientTop) - menu, clientWidth,
                      std::max(0, pixelsY(m_definition.clientHeight)) + menu);
    m_geometry.place(inner);
    geometryChanged();
}

void QtForm::destroyWindow() {
    if (m_timer) m_timer->stop();
    if (m_dc != 0) gdi::DeleteDC(m_dc);
    m_dc = 0;
    if (m_client != nullptr) m_client->detach();
    if (m_surface != 0) gdi::DeleteObject(m_surface);
    m_surface = 0;
    m_menuBar = nullptr;
    m_client = nullptr;
    if (m_window && !m_window->isHidden()) m_window->hide();
    // Its own signal may be what is running now.
    if (m_window) m_window->deleteLater();
}

// --- Measures ----------------------------------------------------------------------------------

std::int32_t QtForm::pixelsX(float twips) const {
    return numeric::roundToInt32(double(twips) / m_system.ScreenInfo().TwipsPerPixelX());
}

std::int32_t QtForm::pixelsY(float twips) const {
    return numeric::roundToInt32(double(twips) / m_system.ScreenInfo().TwipsPerPixelY());
}

float QtForm::twipsX(int pixels) const {
    return float(double(pixels) * m_system.ScreenInfo().TwipsPerPixelX());
}

float QtForm::twipsY(int pixels) const {
    return float(double(pixels) * m_system.ScreenInfo().TwipsPerPixelY());
}

QMargins QtForm::logical(const QMargins& devicePixels) const {
    const double ratio = m_window ? m_window->devicePixelRatioF() : 1.0;
    if (ratio == 1.0) return devicePixels;
    // Each side rounded, and each pair so that its sum is the pair's rounded: Qt puts the
    // window inside at whole logical pixels, and the outer size must then miss the size
    // written by less than a device pixel.
    const auto pixels = [ratio](int device) { return numeric::roundToInt32(device / ratio); };
    const int left = pixels(devicePixels.left());
    const int top = pixels(devicePixels.top());
    return {left, top, pixels(devicePixels.left() + devicePixels.right()) - left,
            pixels(devicePixels.top() + devicePixels.bottom()) - top};
}

int QtForm::menuHeight(int width) const {
    if (m_menuBar == nullptr) return 0;
    if (width != m_menuWidth) {
        // The bar wraps onto more rows when its window is narrow.
        m_menuHeightAtWidth = std::max(0, m_menuBar->heightForWidth(std::max(1, width)));
        m_menuWidth = width;
    }
    return m_menuHeightAtWidth;
}

QSize QtForm::clientSize() const {
    const QRect inside = m_geometry.outer().marginsRemoved(m_geometry.frame());
    const int width = std::max(0, inside.width());
    return {width, std::max(0, inside.height() - menuHeight(width))};
}

float QtForm::Width() const {
    return twipsX(m_geometry.outer().width());
}
float QtForm::Height() const {
    return twipsY(m_geometry.outer().height());
}
float QtForm::Left() const {
    return twipsX(m_geometry.outer().x() - m_system.origin().x());
}
float QtForm::Top() const {
    return twipsY(m_geometry.outer().y() - m_system.origin().y());
}
float QtForm::ScaleWidth() const {
    return twipsX(clientSize().width());
}
float QtForm::ScaleHeight() const {
    return twipsY(clientSize().height());
}

void QtForm::Width(float width) {
    resizeOuter({pixelsX(width), m_geometry.outer().height()});
}

void QtForm::Height(float height) {
    resizeOuter({m_geometry.outer().width(), pixelsY(height)});
}

void QtForm::resizeOuter(QSize outer) {
    if (!live() || minimised()) return;
    outer = outer.expandedTo({0, 0});
    if (outer == m_geometry.outer().size()) return;
    m_geometry.resize(outer);
    geometryChanged();
    m_events.Resize();
}

void QtForm::Move(float left, float top) {
    if (!live() || minimised()) return;
    m_geometry.move(m_system.origin() + QPoint(pixelsX(left), pixelsY(top)));
    geometryChanged();
}

void QtForm::moveOnto(const QRect& monitor) {
    if (!live() || minimised()) return;
    const QSize outer = m_geometry.outer().size();
    m_geometry.move(monitor.topLeft() + QPoint((monitor.width() - outer.width()) / 2,
                                               (monitor.height() - outer.height()) / 2));
    geometryChanged();
}

std::int16_t QtForm::WindowState() const {
    if (!m_window) return vbNormal;
    const Qt::WindowStates states = m_window->windowState();
    if (states & Qt::WindowMinimized) return vbMinimized;
    if (states & Qt::WindowMaximized) return vbMaximized;
    return vbNormal;
}

void QtForm::clipDrawing(QSize client) {
    fillSurface(client);
    if (m_dc != 0) gdi::SetWindowDCClip(m_dc, client.width(), client.height());
}

void QtForm::fillSurface(QSize client) {
    // Until the owner paints, the client area shows the window's background colour. The
    // surface is filled only as far as the client area has reached, just before drawing may
    // reach further: filling the whole screen-sized surface at once cost more than a whole
    // first paint (memory shared with the X server comes in page by page).
    const gdi::PixelView pixels = gdi::colourPixels(m_surface);
    const QSize reach = client.expandedTo(m_filled).boundedTo(QSize(pixels.width, pixels.height));
    if (pixels.pixels == nullptr || reach == m_filled) return;
    for (std::int32_t row = 0; row < reach.height(); ++row) {
        // Rows filled before take only the new columns.
        const std::int32_t from = row < m_filled.height() ? m_filled.width() : 0;
        std::uint32_t* start = pixels.pixels + std::ptrdiff_t(row) * pixels.stride;
        std::fill(start + from, start + reach.width(), m_background);
    }
    m_filled = reach;
}

void QtForm::geometryChanged() {
    clipDrawing(clientSize());
    m_geometryPending = true;
    m_system.schedule();
}

void QtForm::applyGeometry() {
    m_geometryPending = false;
    if (!m_window || minimised()) return;
    const QRect inner = m_geometry.inner();
    m_applying = true;
    keepSizeOnIncrements(inner.size());
    if (m_definition.frame == FrameStyle::FixedDialog) m_window->setFixedSize(inner.size());
    m_window->setGeometry(inner);
    m_window->layOut();
    m_applying = false;
    m_geometry.requested(inner, now());
}

void QtForm::keepSizeOnIncrements(QSize inner) {
    // On X11 Qt tells the window manager that a window grows in steps of one logical pixel,
    // rounded to device pixels: 2 at a ratio of 1.5. The window manager then sizes the window
    // to its base size plus whole steps and would cut an odd size by a device pixel. A base
    // size of the right remainder keeps the size asked for; it is nothing to Qt's own layout,
    // which uses it only with a size increment of the widget's own.
    if (m_system.x11Connection() == nullptr) return;
    const double ratio = m_window->devicePixelRatioF();
    const int step = qRound(ratio);
    if (step <= 1) return;
    const auto baseFor = [ratio, step](int logical) {
        const int device = qRound(logical * ratio);
        for (int base = 1; base <= 2 * step; ++base) {
            if ((device - qRound(base * ratio)) % step == 0) return base;
        }
        return 0;
    };
    m_window->setBaseSize(baseFor(inner.width()), baseFor(inner.height()));
}

// --- Showing, settling, unloading ------------------------------------------------------------

bool QtForm::live() const {
    return m_loaded && !m_system.ended();
}

QWidget* QtForm::window() const {
    return m_loaded ? m_window.data() : nullptr;
}
QWidget* QtForm::clientArea() const {
    return m_client;
}
PresenterPath QtForm::presenterPath() const {
    return m_client != nullptr ? m_client->path() : PresenterPath::Painted;
}

void QtForm::Show() {
    if (!live()) return;
    if (m_shown) {
        m_raisePending = true;
        m_system.schedule();
        return;
    }
    m_shown = true;
    m_showPending = true;
    m_system.schedule();
    // Showing a window for the first time brings a resize event.
    m_events.Resize();
}

void QtForm::settle() {
    if (!m_loaded) return;
    if (m_geometryPending || m_showPending) applyGeometry();
    if (m_showPending) {
        m_showPending = false;
        m_window->show();
        m_window->activateWindow();
        if (m_firstFocus) m_firstFocus->setFocus(Qt::OtherFocusReason);
    }
    if (m_raisePending) {
        // Shown before: brought to the front.
        m_raisePending = false;
        m_window->raise();
        m_window->activateWindow();
    }
    if (m_client != nullptr) m_client->flush();
}

void QtForm::Unload() {
    if (!m_loaded) return;
    m_loaded = false;
    m_timerEnabled = false;
    // The window goes even when the owner's handler throws.
    struct Finish {
        QtForm& form;
        ~Finish() {
            form.destroyWindow();
            form.m_system.unloaded(form);
        }
    } finish{*this};
    m_events.Unload();
}

MenuItem& QtForm::Menu(std::string_view name, ItemIndex index) {
    for (const auto& item : m_items) {
        if (item->definition().name == name && item->definition().index == index) return *item;
    }
    throw std::out_of_range("no menu item " + std::string(name) +
                            (index ? "(" + std::to_string(*index) + ")" : ""));
}

void QtForm::TimerEnabled(bool enabled) {
    m_timerEnabled = enabled;
    if (!m_timer) return;
    // A timer without an interval never fires.
    if (enabled && live() && m_timer->interval() > 0) {
        if (!m_timer->isActive()) m_timer->start();
    } else {
        m_timer->stop();
    }
}

void QtForm::stopTimer() {
    if (m_timer) m_timer->stop();
}

// --- What the window system reports ----------------------------------------------------------

void QtForm::resizeRaised() {
    m_system.deliver([this] {
        if (live()) m_events.Resize();
    });
}

void QtForm::closeRequested() {
    m_system.deliver([this] { Unload(); });
}

void QtForm::geometryReported() {
    // Whatever the window manager did, the client area shows filled pixels.
    if (m_client != nullptr) fillSurface(m_client->size());
    if (!m_loaded || m_applying || !m_window || !m_window->isVisible() || minimised()) return;
    if (m_system.x11Connection() == nullptr) {
        // Elsewhere Qt knows the frame once the window is shown.
        const QRect outer = m_window->frameGeometry();
        const QRect inner = m_window->geometry();
        frameReported(QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                               outer.right() - inner.right(), outer.bottom() - inner.bottom()));
    }
    const QSize outerBefore = m_geometry.outer().size();
    const QSize clientBefore = clientSize();
    if (!m_geometry.reported(m_window->geometry(), now())) return;
    m_system.formPlaced(*this);
    const QSize client = clientSize();
    clipDrawing(client);
    if (m_geometry.outer().size() != outerBefore || client != clientBefore) resizeRaised();
}

void QtForm::frameReported(const QMargins& frame) {
    if (!m_loaded || frame == m_geometry.frame()) return;
    m_system.frameSeen(frame);
    const QSize outerBefore = m_geometry.outer().size();
    const QSize clientBefore = clientSize();
    m_geometry.setFrame(frame);
    geometryChanged();
    if (m_geometry.outer().size() != outerBefore || clientSize() != clientBefore) resizeRaised();
}

void QtForm::menuBarChanged() {
    const QSize clientBefore = clientSize();
    m_menuWidth = -1;
    if (m_window) m_window->layOut();
    geometryChanged();
    if (live() && clientSize() != clientBefore) m_events.Resize();
}

void QtForm::windowStateChanged() {
    if (!m_loaded || !m_window) return;
    const bool minimisedNow = minimised();
    if (minimisedNow == m_wasMinimised) return;
    m_wasMinimised = minimisedNow;
    resizeRaised();
}

void QtForm::exposed() {
    m_system.deliver([this] {
        if (live() && !minimised()) m_events.Paint();
    });
}

void QtForm::menuTriggered(QtMenuItem& item) {
    item.restoreCheckMark();
    m_system.deliver([this, &item] {
        if (live() && item.clickable()) {
            m_events.Click(item.definition().name, item.definition().index);
        }
    });
}

void QtForm::controlClicked(const std::string& name) {
    m_system.deliver([this, name] {
        if (live()) m_events.Click(name, std::nullopt);
    });
}

void QtForm::timerFired() {
    m_system.deliver([this] {
        if (live() && m_timerEnabled) m_events.Timer();
    });
}

}  // namespace platform::qt
