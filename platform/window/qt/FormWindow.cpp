#include "platform/window/qt/FormWindow.h"

#include <QCloseEvent>
#include <QMenuBar>

#include "platform/window/qt/QtForm.h"

namespace platform::qt {

FormWindow::FormWindow(QtForm& form, Qt::WindowFlags flags)
    : QWidget(nullptr, flags), m_form(form) {
    // The window system counts forms itself; Qt's count would skip some of them.
    setAttribute(Qt::WA_QuitOnClose, false);
}

void FormWindow::setParts(QMenuBar* menuBar, QWidget* clientArea) {
    m_menuBar = menuBar;
    m_clientArea = clientArea;
    layOut();
}

void FormWindow::layOut() {
    const int menuHeight = m_form.menuHeight(width());
    if (m_menuBar != nullptr) m_menuBar->setGeometry(0, 0, width(), menuHeight);
    if (m_clientArea != nullptr) {
        m_clientArea->setGeometry(0, menuHeight, width(), std::max(0, height() - menuHeight));
    }
}

void FormWindow::closeEvent(QCloseEvent* event) {
    // The form decides: its close box unloads it.
    event->ignore();
    m_form.closeRequested();
}

void FormWindow::moveEvent(QMoveEvent* /*event*/) {
    m_form.geometryReported();
}

void FormWindow::resizeEvent(QResizeEvent* /*event*/) {
    layOut();
    m_form.geometryReported();
}

void FormWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) m_form.windowStateChanged();
    QWidget::changeEvent(event);
}

}  // namespace platform::qt
