/*
 * Writes a snapshot of the loaded session as one line of JSON: timing and screen, the main window,
 * the form's numbers, timer, menu, sprite sheet, balls, dialog and GDI object count. The values
 * come from the accessors of the form, the window and the sprites, and go straight into a Json
 * writer in a fixed order. Parts that may be absent are written as zeros or left out, so the
 * snapshot can be taken at any point after `load`.
 */
#include "apps/probe/StateJson.h"

#include <cstdint>
#include <utility>

#include "apps/probe/Json.h"
#include "raster/cSprite.h"
#include "raster/cSpriteBitmaps.h"

using platform::headless::HeadlessForm;

std::string stateJson(Session& session) {
    const Form1& form1 = session.program().MainForm();
    const platform::Screen& screen = session.system().ScreenInfo();
    // window() and not mainWindow(), which would throw once the main window has been closed.
    const HeadlessForm& window = session.window();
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
    // The braces choose the integer overload. A plain int32_t converts equally well to int64_t and
    // to float, so the call would be ambiguous; the same holds for the other 32-bit values below.
    json.key("windowState").number(std::int64_t{window.WindowState()});
    json.key("visible").boolean(window.visible());
    json.key("field").beginObject();
    json.key("w").number(std::int64_t{window.clientPixelsX()});
    json.key("h").number(std::int64_t{window.clientPixelsY()});
    // Closes `field` first and then `form`, which contains it.
    json.endObject().endObject();

    json.key("members").beginObject();
    // Gathered as 32-bit pairs so that a single loop writes them; the order here is the order in
    // the output.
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
    // Items that share a name are gathered under one key, since a JSON object should not repeat a
    // key. With the names A, B, A, the pass at i = 0 writes both As, i = 1 writes B, and i = 2
    // finds A earlier in the list and skips it.
    const auto& items = window.menuItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string& itemName = items[i]->definition().name;
        bool seen = false;
        for (std::size_t j = 0; j < i; ++j) seen |= items[j]->definition().name == itemName;
        if (seen) continue;
        json.key(itemName).beginObject();
        // Can start at i because the check above has shown that no earlier item has this name.
        for (std::size_t j = i; j < items.size(); ++j) {
            const auto& item = *items[j];
            const platform::MenuItemDefinition& definition = item.definition();
            if (definition.name != itemName) continue;
            // The index is the inner key, so item 2 of an array appears under "2"; a plain item
            // has no index and appears under an empty key.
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
    // Without a sheet both sizes are written as 0, so the keys are there either way.
    json.key("cellWidth").number(std::int64_t{sheet ? sheet->CellWidth() : 0});
    json.key("cellHeight").number(std::int64_t{sheet ? sheet->CellHeight() : 0});
    json.endObject();

    json.key("balls").beginArray();
    // Balls are numbered from 1 to kBallCount inclusive. One that does not exist is left out, so a
    // position in the array need not match a ball's number.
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

    const HeadlessForm* dialog = session.system().form("Dialog");
    json.key("dialog").beginObject();
    json.key("open").boolean(dialog != nullptr);
    // The zero is a float so that both arms have the same type and the float overload is chosen. A
    // closed dialog keeps its keys, with `open` false and its position and size at 0.
    json.key("left").number(dialog ? dialog->Left() : 0.0f);
    json.key("top").number(dialog ? dialog->Top() : 0.0f);
    json.key("width").number(dialog ? dialog->Width() : 0.0f);
    json.key("height").number(dialog ? dialog->Height() : 0.0f);
    json.endObject();

    json.key("gdi").beginObject().key("objects").number(std::int64_t{gdi::liveObjectCount()});
    // Ends `gdi` and then the outermost object, which completes the text.
    json.endObject().endObject();
    return json.text();
}
