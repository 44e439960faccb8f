// Every character of every caption and label must be in the font Qt resolved for its widget:
// a name in the font list is not enough, the glyphs have to be there, or the menus show boxes.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRawFont>

#include "platform/window/qt/QtWindowSystem.h"
#include "windows/Program.h"

namespace {

// The characters of a text that show: the access-key marker is not drawn.
std::vector<char32_t> shownCharacters(const QString& text) {
    std::vector<char32_t> characters;
    for (char32_t character : text.toUcs4()) {
        if (character != U'&') characters.push_back(character);
    }
    return characters;
}

// QFontMetrics::inFontUcs4 also answers for the fallback fonts Qt would substitute, so it
// passes whatever the family; the raw font is the one file Qt resolved, and only its glyphs.
void expectCovered(const QFont& font, const QString& text, const std::string& where) {
    const QString resolved = QFontInfo(font).family();
    const QRawFont raw = QRawFont::fromFont(QFont(resolved, font.pointSize()));
    ASSERT_TRUE(raw.isValid()) << where << ": no font file for " << resolved.toStdString();
    for (char32_t character : shownCharacters(text)) {
        EXPECT_TRUE(raw.supportsCharacter(character))
            << where << ": U+" << std::hex << static_cast<unsigned>(character) << " of \""
            << text.toStdString() << "\" is not in " << resolved.toStdString();
    }
}

void expectMenuCovered(const QMenu& menu) {
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) continue;
        expectCovered(menu.font(), action->text(), "menu item");
        if (action->menu() != nullptr) expectMenuCovered(*action->menu());
    }
}

TEST(Fonts, EveryCaptionAndLabelIsInItsResolvedFont) {
    int argc = 1;
    char name[] = "font-coverage";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    platform::qt::QtWindowSystem system;
    numeric::Random random;
    Program program(system, random);
    program.Start();
    program.MainForm().Click("about", 5);

    const QWidget* main = nullptr;
    const QWidget* dialog = nullptr;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowTitle() == "Moravel") main = window;
        if (window->windowTitle() == QString::fromUtf8("关于本课件")) dialog = window;
    }
    ASSERT_NE(main, nullptr);
    ASSERT_NE(dialog, nullptr);

    const auto bars = main->findChildren<QMenuBar*>();
    ASSERT_EQ(bars.size(), 1);
    int checked = 0;
    for (const QAction* action : bars.front()->actions()) {
        expectCovered(bars.front()->font(), action->text(), "menu bar");
        if (action->menu() != nullptr) expectMenuCovered(*action->menu());
        ++checked;
    }
    EXPECT_EQ(checked, 3) << "the three menus of the menu bar";
    expectCovered(main->font(), main->windowTitle(), "main caption");

    expectCovered(dialog->font(), dialog->windowTitle(), "dialog caption");
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        expectCovered(label->font(), label->text(), "label");
    }
    const auto buttons = dialog->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    expectCovered(buttons.front()->font(), buttons.front()->text(), "button");
}

}  // namespace
