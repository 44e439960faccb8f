/*
 * Maps the first word of a script line to a handler through one constant table, and checks the
 * line against its row before the handler runs. carryOut finds the row, refuses a setting that
 * comes too late, then a wrong number of arguments, so handlers read their words without counting
 * them again. `screen`, `frame` and `folder` only store values in the Session, which load() reads
 * later. Commands that act on the window or the program reach them through Session's accessors,
 * which throw ScriptError while there is nothing to act on.
 */
#include "apps/probe/Commands.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "apps/probe/Dump.h"
#include "apps/probe/ScriptLine.h"
#include "apps/probe/Session.h"
#include "apps/probe/StateJson.h"

using platform::headless::HeadlessForm;

namespace {

// Stands for no upper limit: it is the largest size_t, so the check `arguments() > mostArguments`
// can never be true for it.
constexpr std::size_t kAny = std::numeric_limits<std::size_t>::max();

// The item a click names: NAME for a plain item, NAME INDEX for one of an item array.
platform::ItemIndex itemIndex(HeadlessForm& window, const ScriptLine& line) {
    const std::string& item = line.word(1);
    const bool array = window.isItemArray(item);
    // An unknown name is refused before the index is looked at, so a misspelt item is not reported
    // as a plain one that takes no index.
    if (!array && !window.hasItem(item, std::nullopt)) {
        throw ScriptError{"there is no menu item '" + item + "'"};
    }
    // Both sides must agree: an array needs NAME INDEX, a plain item needs NAME alone. For an
    // array named without an index this is true != false, and the message asks for the index.
    if (array != (line.arguments() == 2)) {
        throw ScriptError{array ? "'" + item + "' is an item array: give its index"
                                : "'" + item + "' is a plain item: it takes no index"};
    }
    if (!array) return std::nullopt;
    // The index is parsed as 16 bits, so 40000 fails in parseNumber and is reported as a missing
    // item instead of wrapping to a negative index.
    std::int16_t index = 0;
    if (!parseNumber(line.word(2), index) || !window.hasItem(item, index)) {
        throw ScriptError{"'" + item + "' has no item " + line.word(2)};
    }
    return index;
}

// The table lets two to four arguments through, so the three-argument form, TPPX without TPPY, has
// to be refused here. With `screen 9600 7200` the last two values stay at 15.
void screen(Session& session, const ScriptLine& line, std::ostream&) {
    if (line.arguments() == 3) throw ScriptError{"'screen' takes W H [TPPX TPPY]"};
    float values[4] = {0, 0, 15, 15};
    for (std::size_t i = 0; i < line.arguments(); ++i) {
        values[i] = line.decimal(i + 1);
        if (!(values[i] > 0)) throw ScriptError{"'screen' takes positive numbers"};
    }
    session.screen = platform::FixedScreen(values[0], values[1], values[2], values[3]);
}

// The four values are parsed before any is stored, so a refused line leaves the earlier frame as
// it was. A word such as `3.5` fails because parseNumber accepts no leftover text.
void frame(Session& session, const ScriptLine& line, std::ostream&) {
    std::int32_t values[4];
    for (std::size_t i = 0; i < 4; ++i) {
        if (!parseNumber(line.word(i + 1), values[i]) || values[i] < 0) {
            throw ScriptError{"'frame' takes non-negative whole numbers of pixels"};
        }
    }
    session.frame = {values[0], values[1], values[2], values[3]};
}

// The folder is the rest of the line, blanks inside it kept.
void folder(Session& session, const ScriptLine& line, std::ostream&) {
    // Works on the raw text because the split words have lost the blanks between them. For `folder
    // my  pics ` the search resumes after the six letters of the command, starts at `m`, and the
    // trailing blank is cut, which leaves `my  pics`. The table demands at least one argument, so
    // there is text to find.
    const std::string& text = line.text();
    const std::size_t start = text.find("folder") + 6;
    std::string folder = text.substr(text.find_first_not_of(" \t", start));
    folder.erase(folder.find_last_not_of(" \t\r") + 1);
    session.folder = folder;
}

// Numbers are queued one at a time, so those before a bad one are already in the queue when the
// line is refused. The queue belongs to the Session's Random, the same object the program is
// given, so `draws` works before and after `load`.
void draws(Session& session, const ScriptLine& line, std::ostream&) {
    for (std::size_t i = 1; i <= line.arguments(); ++i) {
        double value = 0;
        // Written as a negated range so that `nan`, which from_chars can parse, is refused too:
        // each comparison with it is false.
        if (!parseNumber(line.word(i), value) || !(value >= 0 && value < 1)) {
            throw ScriptError{"'draws': '" + line.word(i) + "' is not a number in [0, 1)"};
        }
        session.random.queue(value);
    }
}

// A second load would replace the window system and the program while they are in use, so it is
// refused.
void load(Session& session, const ScriptLine&, std::ostream&) {
    if (session.loaded()) throw ScriptError{"the main window is already loaded"};
    session.load();
}

// Without an argument one event is delivered, and 0 is accepted. It asks for window(), not
// mainWindow(), so after the main window has closed the command does nothing instead of stopping
// the script.
void timer(Session& session, const ScriptLine& line, std::ostream&) {
    std::int64_t count = 1;
    if (line.arguments() == 1 && (!parseNumber(line.word(1), count) || count < 0)) {
        throw ScriptError{"'timer' takes a whole number of events"};
    }
    HeadlessForm& window = session.window();
    if (window.loaded()) window.timer(count);
}

// Goes through the window as a user's click does, while `invoke` calls the form's Click directly.
// Both resolve the item first, so a wrong name or index stops the script before anything is
// clicked.
void click(Session& session, const ScriptLine& line, std::ostream&) {
    HeadlessForm& window = session.mainWindow();
    window.userClick(line.word(1), itemIndex(window, line));
}

// The click's procedure called directly, as the program's own code would.
void invoke(Session& session, const ScriptLine& line, std::ostream&) {
    const platform::ItemIndex index = itemIndex(session.mainWindow(), line);
    session.program().MainForm().Click(line.word(1), index);
}

void key(Session& session, const ScriptLine& line, std::ostream&) {
    session.mainWindow().userKey(line.word(1));
}

// Both numbers are read before the window is touched, so a bad second one leaves the size
// unchanged. userMove keeps the same order.
void userResize(Session& session, const ScriptLine& line, std::ostream&) {
    HeadlessForm& window = session.mainWindow();
    const float width = line.decimal(1), height = line.decimal(2);
    window.userResize(width, height);
}

void userMove(Session& session, const ScriptLine& line, std::ostream&) {
    HeadlessForm& window = session.mainWindow();
    const float left = line.decimal(1), top = line.decimal(2);
    window.userMove(left, top);
}

// The dialog commands do nothing when the About dialog is not open.
void dialogOk(Session& session, const ScriptLine&, std::ostream&) {
    // system() still stops the script when nothing is loaded; only an absent dialog is passed
    // over.
    if (HeadlessForm* dialog = session.system().form("Dialog")) dialog->clickControl("OKButton");
}

void dialogClose(Session& session, const ScriptLine&, std::ostream&) {
    if (HeadlessForm* dialog = session.system().form("Dialog")) dialog->close();
}

// Needs a loaded session but not an open main window, so the state can still be read after
// `close`.
void state(Session& session, const ScriptLine&, std::ostream& out) {
    session.requireLoaded();
    out << stateJson(session) << "\n";
}

void dumpCommand(Session& session, const ScriptLine& line, std::ostream&) {
    dump(session, line.word(1), line.word(2));
}

// Each row gives the name, whether it must precede `load`, the least and most arguments, the usage
// text and the handler. The usage completes the sentence "'NAME' takes ...", so it has to read
// well there. The array's size is deduced, so a new row needs no count changed.
constexpr std::array kCommands = {
    Command{"screen", true, 2, 4, "W H [TPPX TPPY]", screen},
    Command{"frame", true, 4, 4, "L T R B", frame},
    Command{"folder", true, 1, kAny, "DIR", folder},
    Command{"draws", false, 1, kAny, "R1 R2 ...", draws},
    Command{"load", false, 0, 0, "no arguments", load},
    Command{"timer", false, 0, 1, "[N]", timer},
    Command{"click", false, 1, 2, "NAME [INDEX]", click},
    Command{"invoke", false, 1, 2, "NAME [INDEX]", invoke},
    Command{"key", false, 1, 1, "CHORD", key},
    Command{"user-resize", false, 2, 2, "W H", userResize},
    Command{"user-move", false, 2, 2, "L T", userMove},
    Command{"minimise", false, 0, 0, "no arguments",
            [](Session& session, const ScriptLine&, std::ostream&) {
                session.mainWindow().minimise();
            }},
    Command{
        "restore", false, 0, 0, "no arguments",
        [](Session& session, const ScriptLine&, std::ostream&) { session.mainWindow().restore(); }},
    Command{
        "expose", false, 0, 0, "no arguments",
        [](Session& session, const ScriptLine&, std::ostream&) { session.mainWindow().expose(); }},
    Command{
        "close", false, 0, 0, "no arguments",
        [](Session& session, const ScriptLine&, std::ostream&) { session.mainWindow().close(); }},
    Command{"dialog-ok", false, 0, 0, "no arguments", dialogOk},
    Command{"dialog-close", false, 0, 0, "no arguments", dialogClose},
    Command{"state", false, 0, 0, "no arguments", state},
    Command{"dump", false, 2, 2, "window|stage FILE", dumpCommand},
};

}  // namespace

// The match is exact, including case. The pointer refers to the constant table and so stays valid
// for the whole run.
const Command* findCommand(std::string_view name) {
    for (const Command& command : kCommands) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

// The line must not be empty, since name() reads its first word and arguments() subtracts one from
// the word count; Probe::run skips empty lines first.
void carryOut(Session& session, const ScriptLine& line, std::ostream& out) {
    const Command* command = findCommand(line.name());
    if (command == nullptr) throw ScriptError{"unknown command '" + line.name() + "'"};
    if (command->beforeLoad && session.loaded()) {
        throw ScriptError{"'" + line.name() + "' must come before 'load'"};
    }
    // For example `key` alone has 0 arguments where its row asks for exactly 1, and the message
    // becomes "'key' takes CHORD".
    if (line.arguments() < command->leastArguments || line.arguments() > command->mostArguments) {
        throw ScriptError{"'" + line.name() + "' takes " + std::string(command->usage)};
    }
    command->run(session, line, out);
}
