#include "apps/probe/Probe.h"

#ifdef MORAVEL_PROBE_PNG
#include <QImage>
#endif

#include <algorithm>
#include <charconv>
#include <cmath>
#include <istream>
#include <limits>
#include <ostream>
#include <sstream>
#include <vector>

#include "apps/probe/Json.h"
#include "platform/bmp/BmpWriter.h"
#include "platform/numeric/Numeric.h"
#include "raster/cBitmap.h"
#include "raster/cSprite.h"
#include "raster/cSpriteBitmaps.h"

using platform::headless::HeadlessForm;

namespace {

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream stream(line);
    std::string word;
    while (stream >> word) {
        if (word[0] == '#') break;
        words.push_back(word);
    }
    return words;
}

template <typename Number>
bool parseNumber(const std::string& text, Number& value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool parseDecimal(const std::string& text, float& value) {
    double number = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
        return false;
    }
    value = static_cast<float>(number);
    return true;
}

}  // namespace

Probe::Probe(std::string scriptName, std::string defaultFolder, std::ostream& out,
             std::ostream& err)
    : m_scriptName(std::move(scriptName)),
      m_out(out),
      m_err(err),
      m_folder(std::move(defaultFolder)) {}

Probe::~Probe() {
    m_program.reset();
    m_system.reset();
}

Probe::Status Probe::run(std::istream& script) {
    std::string line;
    for (int number = 1; std::getline(script, line); ++number) {
        const std::vector<std::string> words = splitWords(line);
        if (words.empty()) continue;
        try {
            command(words, line);
            if (m_system) m_system->processPending();
        } catch (const ScriptError& error) {
            m_err << m_scriptName << ":" << number << ": " << error.message << "\n";
            return kScriptError;
        } catch (const std::exception& error) {
            m_err << m_scriptName << ":" << number << ": run-time error in '" << words[0]
                  << "': " << error.what() << "\n";
            return kRuntimeError;
        }
        if (m_system && m_system->ended()) {
            m_out << "{\"ended\":true}\n" << std::flush;
            return kFinished;
        }
    }
    return kFinished;
}

void Probe::requireLoaded() {
    if (!m_system) throw ScriptError{"the main window is not loaded yet (use 'load' first)"};
}

HeadlessForm& Probe::mainWindow() {
    requireLoaded();
    if (!m_window->loaded()) throw ScriptError{"the main window has been closed"};
    return *m_window;
}

void Probe::command(const std::vector<std::string>& words, const std::string& line) {
    const std::string& name = words[0];
    const std::size_t arguments = words.size() - 1;
    auto expect = [&](std::size_t least, std::size_t most, const char* usage) {
        if (arguments < least || arguments > most) {
            throw ScriptError{"'" + name + "' takes " + usage};
        }
    };
    auto decimal = [&](std::size_t at) {
        float value = 0;
        if (!parseDecimal(words[at], value)) {
            throw ScriptError{"'" + name + "': '" + words[at] + "' is not a finite number"};
        }
        return value;
    };
    auto beforeLoad = [&] {
        if (m_system) throw ScriptError{"'" + name + "' must come before 'load'"};
    };
    auto itemIndex = [&](HeadlessForm& window) -> platform::ItemIndex {
        const std::string& item = words[1];
        const bool array = window.isItemArray(item);
        if (!array && !window.hasItem(item, std::nullopt)) {
            throw ScriptError{"there is no menu item '" + item + "'"};
        }
        if (array != (arguments == 2)) {
            throw ScriptError{array ? "'" + item + "' is an item array: give its index"
                                    : "'" + item + "' is a plain item: it takes no index"};
        }
        if (!array) return std::nullopt;
        std::int16_t index = 0;
        if (!parseNumber(words[2], index) || !window.hasItem(item, index)) {
            throw ScriptError{"'" + item + "' has no item " + words[2]};
        }
        return index;
    };

    if (name == "screen") {
        beforeLoad();
        expect(2, 4, "W H [TPPX TPPY]");
        if (arguments == 3) throw ScriptError{"'screen' takes W H [TPPX TPPY]"};
        float values[4] = {0, 0, 15, 15};
        for (std::size_t i = 0; i < arguments; ++i) {
            values[i] = decimal(i + 1);
            if (!(values[i] > 0)) throw ScriptError{"'screen' takes positive numbers"};
        }
        m_screen = platform::FixedScreen(values[0], values[1], values[2], values[3]);
    } else if (name == "frame") {
        beforeLoad();
        expect(4, 4, "L T R B");
        std::int32_t values[4];
        for (std::size_t i = 0; i < 4; ++i) {
            if (!parseNumber(words[i + 1], values[i]) || values[i] < 0) {
                throw ScriptError{"'frame' takes non-negative whole numbers of pixels"};
            }
        }
        m_frame = {values[0], values[1], values[2], values[3]};
    } else if (name == "folder") {
        beforeLoad();
        expect(1, std::numeric_limits<std::size_t>::max(), "DIR");
        const std::size_t start = line.find("folder") + 6;
        std::string folder = line.substr(line.find_first_not_of(" \t", start));
        folder.erase(folder.find_last_not_of(" \t\r") + 1);
        m_folder = folder;
    } else if (name == "draws") {
        expect(1, std::numeric_limits<std::size_t>::max(), "R1 R2 ...");
        for (std::size_t i = 1; i <= arguments; ++i) {
            double value = 0;
            if (!parseNumber(words[i], value) || !(value >= 0 && value < 1)) {
                throw ScriptError{"'draws': '" + words[i] + "' is not a number in [0, 1)"};
            }
            m_random.queue(value);
        }
    } else if (name == "load") {
        expect(0, 0, "no arguments");
        if (m_system) throw ScriptError{"the main window is already loaded"};
        m_system =
            std::make_unique<platform::headless::HeadlessWindowSystem>(m_screen, m_frame, m_folder);
        m_program = std::make_unique<Program>(*m_system, m_random);
        m_program->Start();
        m_window = m_system->form("Form1");
    } else if (name == "timer") {
        expect(0, 1, "[N]");
        std::int64_t count = 1;
        if (arguments == 1 && (!parseNumber(words[1], count) || count < 0)) {
            throw ScriptError{"'timer' takes a whole number of events"};
        }
        requireLoaded();
        if (m_window->loaded()) m_window->timer(count);
    } else if (name == "click" || name == "invoke") {
        expect(1, 2, "NAME [INDEX]");
        HeadlessForm& window = mainWindow();
        const platform::ItemIndex index = itemIndex(window);
        if (name == "click") {
            window.userClick(words[1], index);
        } else {
            m_program->MainForm().Click(words[1], index);
        }
    } else if (name == "key") {
        expect(1, 1, "CHORD");
        mainWindow().userKey(words[1]);
    } else if (name == "user-resize" || name == "user-move") {
        expect(2, 2, name == "user-resize" ? "W H" : "L T");
        HeadlessForm& window = mainWindow();
        const float first = decimal(1), second = decimal(2);
        if (name == "user-resize") {
            window.userResize(first, second);
        } else {
            window.userMove(first, second);
        }
    } else if (name == "minimise" || name == "restore" || name == "expose" || name == "close") {
        expect(0, 0, "no arguments");
        HeadlessForm& window = mainWindow();
        if (name == "minimise") window.minimise();
        if (name == "restore") window.restore();
        if (name == "expose") window.expose();
        if (name == "close") window.close();
    } else if (name == "dialog-ok" || name == "dialog-close") {
        expect(0, 0, "no arguments");
        requireLoaded();
        if (HeadlessForm* dialog = m_system->form("Dialog")) {
            if (name == "dialog-ok") {
                dialog->clickControl("OKButton");
            } else {
                dialog->close();
            }
        }
    } else if (name == "state") {
        expect(0, 0, "no arguments");
        requireLoaded();
        printState();
    } else if (name == "dump") {
        expect(2, 2, "window|stage FILE");
        dump(words[1], words[2]);
    } else {
        throw ScriptError{"unknown command '" + name + "'"};
    }
}

void Probe::printState() {
    const Form1& form1 = m_program->MainForm();
    const platform::Screen& screen = m_system->ScreenInfo();
    const HeadlessForm& window = *m_window;
    Json json;
    json.beginObject();
    json.key("ticks").number(form1.Ticks());
    json.key("screen").beginObject();
    json.key("width").number(screen.Width()).key("height").number(screen.Height());
    json.key("tppx").number(screen.TwipsPerPixelX()).key("tppy").number(screen.TwipsPerPixelY());
    json.endObject();

    json.key("form").beginObject();
    json.key("left").number(window.Left()).key("top").number(window.Top());
    json.key("width").number(window.Width()).key("height").number(window.Height());
    json.key("scaleWidth").number(window.ScaleWidth());
    json.key("scaleHeight").number(window.ScaleHeight());
    json.key("windowState").number(std::int64_t{window.WindowState()});
    json.key("visible").boolean(window.visible());
    json.key("field").beginObject();
    json.key("w").number(std::int64_t{window.clientPixelsX()});
    json.key("h").number(std::int64_t{window.clientPixelsY()});
    json.endObject().endObject();

    json.key("members").beginObject();
    const std::pair<const char*, std::int32_t> members[] = {
        {"m_lSpeed", form1.Speed()},           {"m_lVolume", form1.Volume()},
        {"m_lFormWidth", form1.FormWidth()},   {"m_lFormHeight", form1.FormHeight()},
        {"m_lBaseWidth", form1.BaseWidth()},   {"m_lBaseHeight", form1.BaseHeight()},
        {"m_iTempItem", form1.TempItem()},     {"m_iVolItem", form1.VolItem()},
        {"m_lPlaceCount", form1.PlaceCount()},
    };
    for (const auto& [key, value] : members) json.key(key).number(std::int64_t{value});
    json.endObject();

    json.key("timer").beginObject();
    json.key("enabled").boolean(window.TimerEnabled());
    json.key("interval").number(std::int64_t{window.timerInterval()});
    json.endObject();

    // Items by name in display order, then by index.
    json.key("menu").beginObject();
    const auto& items = window.menuItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string& itemName = items[i]->definition().name;
        bool seen = false;
        for (std::size_t j = 0; j < i; ++j) seen |= items[j]->definition().name == itemName;
        if (seen) continue;
        json.key(itemName).beginObject();
        for (std::size_t j = i; j < items.size(); ++j) {
            const auto& item = *items[j];
            const platform::MenuItemDefinition& definition = item.definition();
            if (definition.name != itemName) continue;
            json.key(definition.index ? std::to_string(*definition.index) : "").beginObject();
            json.key("caption").string(definition.caption);
            json.key("checked").boolean(item.Checked());
            json.key("enabled").boolean(item.Enabled());
            json.key("visible").boolean(item.Visible());
            json.key("shortcut").string(definition.shortcut);
            json.endObject();
        }
        json.endObject();
    }
    json.endObject();

    const cSpriteBitmaps* sheet = form1.BallBitmaps();
    json.key("sheet").beginObject();
    json.key("cellWidth").number(std::int64_t{sheet ? sheet->CellWidth() : 0});
    json.key("cellHeight").number(std::int64_t{sheet ? sheet->CellHeight() : 0});
    json.endObject();

    json.key("balls").beginArray();
    for (std::int32_t i = 1; i <= model::kBallCount; ++i) {
        const cSprite* ball = form1.Ball(i);
        if (ball == nullptr) continue;
        json.beginObject();
        json.key("x").number(std::int64_t{ball->x()}).key("y").number(std::int64_t{ball->y()});
        json.key("xdir").number(std::int64_t{ball->XDir()});
        json.key("ydir").number(std::int64_t{ball->YDir()});
        json.key("active").boolean(ball->Active());
        json.key("width").number(std::int64_t{ball->Width()});
        json.key("height").number(std::int64_t{ball->Height()});
        json.key("drawnX").number(std::int64_t{ball->DrawnX()});
        json.key("drawnY").number(std::int64_t{ball->DrawnY()});
        json.key("previousX").number(std::int64_t{ball->PreviousX()});
        json.key("previousY").number(std::int64_t{ball->PreviousY()});
        json.key("backStored").boolean(ball->BackStored());
        json.key("cell").number(std::int64_t{ball->Cell()});
        json.endObject();
    }
    json.endArray();

    const HeadlessForm* dialog = m_system->form("Dialog");
    json.key("dialog").beginObject();
    json.key("open").boolean(dialog != nullptr);
    json.key("left").number(dialog ? dialog->Left() : 0.0f);
    json.key("top").number(dialog ? dialog->Top() : 0.0f);
    json.key("width").number(dialog ? dialog->Width() : 0.0f);
    json.key("height").number(dialog ? dialog->Height() : 0.0f);
    json.endObject();

    json.key("gdi").beginObject().key("objects").number(std::int64_t{gdi::liveObjectCount()});
    json.endObject().endObject();
    m_out << json.text() << "\n";
}

void Probe::dump(const std::string& what, const std::string& file) {
    gdi::HDC source = 0;
    std::int32_t width = 0, height = 0;
    if (what == "window") {
        HeadlessForm& window = mainWindow();
        source = window.hDC();
        width = window.clientPixelsX();
        height = window.clientPixelsY();
    } else if (what == "stage") {
        mainWindow();
        const cBitmap* stage = m_program->MainForm().Stage();
        source = stage->hdc();
        width = stage->Width();
        height = stage->Height();
    } else {
        throw ScriptError{"'dump' takes window or stage, not '" + what + "'"};
    }
    const auto dot = file.rfind('.');
    const std::string ending = dot == std::string::npos ? "" : file.substr(dot);
    if (ending != ".png" && ending != ".bmp")
        throw ScriptError{"'dump' writes .png or .bmp files, not '" + file + "'"};
#ifndef MORAVEL_PROBE_PNG
    if (ending == ".png") {
        throw ScriptError{"'dump' writes .png files only in the build with Qt: use .bmp"};
    }
#endif

    // An empty client area dumps as one black pixel.
    const std::int32_t columns = std::max(width, 1), rows = std::max(height, 1);
    const auto at = [columns](std::int32_t x, std::int32_t y) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(columns) +
               static_cast<std::size_t>(x);
    };
    std::vector<bmp::Rgb> pixels(at(0, rows));
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const gdi::COLORREF colour = gdi::GetPixel(source, x, y);
            pixels[at(x, y)] = {static_cast<std::uint8_t>(gdi::GetRValue(colour)),
                                static_cast<std::uint8_t>(gdi::GetGValue(colour)),
                                static_cast<std::uint8_t>(gdi::GetBValue(colour))};
        }
    }
    if (ending == ".bmp") {
        // 100 dpi, the density the dumps have always carried.
        if (!bmp::writeFile(file, bmp::encode(columns, rows, pixels, bmp::k100Dpi))) {
            throw ScriptError{"cannot write '" + file + "'"};
        }
        return;
    }
#ifdef MORAVEL_PROBE_PNG
    QImage image(columns, rows, QImage::Format_RGB888);
    for (std::int32_t y = 0; y < rows; ++y) {
        for (std::int32_t x = 0; x < columns; ++x) {
            const bmp::Rgb& pixel = pixels[at(x, y)];
            image.setPixel(x, y, qRgb(pixel.r, pixel.g, pixel.b));
        }
    }
    if (!image.save(QString::fromStdString(file), "PNG")) {
        throw ScriptError{"cannot write '" + file + "'"};
    }
#endif
}
