#pragma once
// A form's top-level widget: holds the menu bar above the client area and passes on to the
// form what the window system and the user do to the window.

#include <QWidget>

class QMenuBar;

namespace platform::qt {

class QtForm;

class FormWindow final : public QWidget {
public:
    FormWindow(QtForm& form, Qt::WindowFlags flags);

    // Both may be null; the client area fills what the menu bar leaves.
    void setParts(QMenuBar* menuBar, QWidget* clientArea);
    void layOut();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QtForm& m_form;
    QMenuBar* m_menuBar = nullptr;
    QWidget* m_clientArea = nullptr;
};

}  // namespace platform::qt
