/*
 * Runs the program's handlers one at a time on Qt's event loop and keeps the forms, the monitor
 * they stand on and the exit status in step with it. deliver() counts the running handler in
 * m_depth, queues what arrives meanwhile through m_context, and ends with settle(), which lets the
 * forms catch up and drops those that are gone. finish() records the first status and stops the
 * loop; End, the last unload and an escaped exception lead there. Frame changes come in through a
 * native X event filter.
 */
#include "platform/window/qt/QtWindowSystem.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "platform/window/qt/X11.h"

namespace platform::qt {

namespace {

constexpr float kTwipsPerInch = 1440;

MonitorScreen primaryScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) throw std::runtime_error("no screen");
    // At 96 dots per inch this gives 1440 / 96 = 15 twips per pixel.
    const float perPixelX = kTwipsPerInch / float(screen->logicalDotsPerInchX());
    const float perPixelY = kTwipsPerInch / float(screen->logicalDotsPerInchY());
    return MonitorScreen(screen->geometry(), perPixelX, perPixelY);
}

// The monitor that holds a point of the virtual desktop; null when none does.
const QScreen* monitorAt(QPoint point) {
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().contains(point)) return screen;
    }
    return nullptr;
}

// Tells the window system when the window manager changes a window's frame extents.
class FrameWatcher final : public QAbstractNativeEventFilter {
public:
    FrameWatcher(QtWindowSystem& system, xcb_atom_t extents)
        : m_system(system), m_extents(extents) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message,
                           qintptr* /*result*/) override {
        if (eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit only marks an event that another client sent, so it is masked off before the
        // type is compared.
        if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->atom == m_extents) m_system.frameChanged(notify->window);
        return false;  // Qt wants it too
    }

private:
    QtWindowSystem& m_system;
    xcb_atom_t m_extents;
};

}  // namespace

QtWindowSystem::QtWindowSystem(QIcon icon, Presentation presentation)
    : m_screen(primaryScreen()),
      m_app(QCoreApplication::applicationDirPath().toStdString()),
      m_icon(std::move(icon)),
      m_presentation(presentation),
      m_connection(x11::connection()) {
    // Forms are counted here; Qt would not count those kept out of the taskbar.
    QApplication::setQuitOnLastWindowClosed(false);
    if (m_connection != nullptr) {
        m_frameWatcher =
            std::make_unique<FrameWatcher>(*this, x11::atom(m_connection, "_NET_FRAME_EXTENTS"));
        QCoreApplication::instance()->installNativeEventFilter(m_frameWatcher.get());
    }
    auto* application = qGuiApp;
    QObject::connect(application, &QGuiApplication::screenAdded, &m_context,
                     [this](QScreen* added) {
                         // A monitor plugged in later needs its own geometry connection; the loop
                         // below covers only those present now. With m_context as the receiver,
                         // the connections end when this object does.
                         QObject::connect(added, &QScreen::geometryChanged, &m_context,
                                          [this] { monitorsChanged(); });
                         monitorsChanged();
                     });
    QObject::connect(application, &QGuiApplication::screenRemoved, &m_context,
                     [this] { monitorsChanged(); });
    for (QScreen* screen : QGuiApplication::screens()) {
        QObject::connect(screen, &QScreen::geometryChanged, &m_context,
                         [this] { monitorsChanged(); });
    }
    installScreen(&m_screen);
    installApp(&m_app);
}

QtWindowSystem::~QtWindowSystem() {
    // The filter holds a reference to this object, so Qt must let go of it before the members are
    // destroyed.
    if (m_frameWatcher) QCoreApplication::instance()->removeNativeEventFilter(m_frameWatcher.get());
    m_forms.clear();
    // Unless a later window system has put in its own.
    if (&screen() == &m_screen) installScreen(nullptr);
    if (&app() == &m_app) installApp(nullptr);
}

Form& QtWindowSystem::Load(const FormDefinition& definition, FormEvents& events) {
    m_forms.push_back(std::make_unique<QtForm>(*this, definition, events));
    // Refers to the form on the heap, so it stays valid if the Load handler loads more forms and
    // the vector grows.
    QtForm& form = *m_forms.back();
    events.Load(form);
    return form;
}

void QtWindowSystem::End() {
    finish(0);
}

int QtWindowSystem::run(const std::function<void()>& start) {
    deliver(start);
    return exec();
}

int QtWindowSystem::exec() {
    const bool anyLoaded = std::any_of(m_forms.begin(), m_forms.end(),
                                       [](const auto& form) { return form->loaded(); });
    // QCoreApplication::exit does nothing before the loop runs. If `start` has already ended the
    // program, or left no form loaded, entering the loop could wait for an exit that never comes.
    if (m_ended || !anyLoaded) return m_status;
    const int status = QApplication::exec();
    return m_ended ? m_status : status;
}

void QtWindowSystem::deliver(std::function<void()> handler) {
    if (m_ended) return;
    if (m_depth > 0) {
        // One event at a time: this one waits until the running handler has returned.
        ++m_heldBack;
        QMetaObject::invokeMethod(
            &m_context,
            [this, handler = std::move(handler)] {
                // Leaves the count before the new attempt. If a nested event loop runs this while
                // a handler is still active, deliver() counts and queues it again.
                --m_heldBack;
                deliver(handler);
            },
            Qt::QueuedConnection);
        return;
    }
    ++m_depth;
    try {
        handler();
    } catch (const std::exception& error) {
        fail(error.what());
    } catch (...) {
        fail("unknown exception");
    }
    // Reached after an exception as well, since both catch blocks swallow it; otherwise m_depth
    // would stay above zero and later events would be held back for good.
    --m_depth;
    settle();
}

void QtWindowSystem::schedule() {
    // A running handler is followed by settle() anyway, and one queued call serves any number of
    // requests made before it runs.
    if (m_depth > 0 || m_settling || m_settleScheduled) return;
    m_settleScheduled = true;
    QMetaObject::invokeMethod(
        &m_context, [this] { settle(); }, Qt::QueuedConnection);
}

void QtWindowSystem::settle() {
    // Cleared before the early return, so that a later schedule() can queue again.
    m_settleScheduled = false;
    if (m_settling || m_ended) return;
    m_settling = true;
    // Settling may load forms: walk by position.
    for (std::size_t i = 0; i < m_forms.size(); ++i) m_forms[i]->settle();
    // An unloaded form goes once its window has: nothing of Qt's can reach it any more. Held-back
    // events may still name it.
    if (m_heldBack == 0) {
        std::erase_if(m_forms, [](const auto& form) { return form->gone(); });
    }
    m_settling = false;
}

void QtWindowSystem::frameChanged(xcb_window_t window) {
    if (m_connection == nullptr) return;
    for (std::size_t i = 0; i < m_forms.size(); ++i) {
        QtForm& form = *m_forms[i];
        // The notification may concern any window Qt listens to, so the form is found by its X
        // window id; an id that matches no loaded form is ignored.
        if (!form.loaded() || form.window() == nullptr ||
            xcb_window_t(form.window()->winId()) != window) {
            continue;
        }
        // The event names only the property, not its value, so the extents are read from the
        // server. If the property was deleted or is malformed, the form keeps the frame it had.
        if (std::optional<QMargins> frame = x11::frameExtents(m_connection, window)) {
            form.frameReported(form.logical(*frame));
        }
        return;
    }
}

const QtForm* QtWindowSystem::mainForm() const {
    for (const auto& form : m_forms) {
        if (form->loaded()) return form.get();
    }
    return nullptr;
}

void QtWindowSystem::formPlaced(const QtForm& form) {
    if (&form != mainForm()) return;
    const QScreen* monitor = monitorAt(form.geometry().outer().center());
    // With its centre off every monitor, the main form leaves the screen as it was.
    if (monitor != nullptr) m_screen.monitor(monitor->geometry());
}

void QtWindowSystem::monitorsChanged() {
    // Qt tells of a removed screen before it leaves the list.
    QMetaObject::invokeMethod(
        &m_context,
        [this] {
            const QtForm* main = mainForm();
            const QScreen* monitor =
                main != nullptr ? monitorAt(main->geometry().outer().center()) : nullptr;
            // Without a main form, or with its centre on no monitor, the primary screen takes
            // over. When no screen is left at all, nothing changes.
            if (monitor == nullptr) monitor = QGuiApplication::primaryScreen();
            if (monitor == nullptr) return;
            // Must come before the loop, which moves stranded forms onto this new monitor
            // rectangle.
            m_screen.monitor(monitor->geometry());
            for (const auto& form : m_forms) {
                if (form->loaded() && monitorAt(form->geometry().outer().center()) == nullptr) {
                    form->moveOnto(m_screen.monitor());
                }
            }
        },
        Qt::QueuedConnection);
}

void QtWindowSystem::unloaded(QtForm& /*form*/) {
    const bool anyLoaded = std::any_of(m_forms.begin(), m_forms.end(),
                                       [](const auto& form) { return form->loaded(); });
    if (!anyLoaded) finish(0);
}

void QtWindowSystem::fail(const char* what) {
    // Later failures are not printed, so standard error shows the first one, which is the
    // likeliest cause of the rest.
    if (!m_failureReported) {
        m_failureReported = true;
        std::fprintf(stderr, "moravel: %s\n", what);
        std::fflush(stderr);
    }
    finish(kErrorStatus);
}

void QtWindowSystem::finish(int status) {
    // The first call decides the status. After End() has set 0, an unload or a failure in the same
    // handler no longer changes it.
    if (m_ended) return;
    m_ended = true;
    m_status = status;
    for (const auto& form : m_forms) form->stopTimer();
    QCoreApplication::exit(status);
}

}  // namespace platform::qt
