/*
 * Checks the lab's reports on rows from short simulated sweeps and on a few made by hand. sweep()
 * runs the gas through lab::MeasureAll and turns each result into a lab::Figures row; the tests
 * pass such rows to the CSV, table, SVG and excess functions. The CSV is judged by reading it
 * back, the SVG by plotsOf(), which parses it as XML, counts the marks in each plot and collects
 * the text of the notes.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QXmlStreamReader>
#include <map>
#include <ostream>

#include "apps/lab/Excess.h"
#include "apps/lab/Figures.h"
#include "apps/lab/Gas.h"
#include "apps/lab/Plots.h"
#include "apps/lab/Report.h"

namespace {

// The field in pixels for volume levels 1 to 5, found at index volume - 1: level 3 is 906 by 525.
constexpr model::FieldSize kFields[] = {
    {540, 296}, {723, 411}, {906, 525}, {1089, 639}, {1271, 753}};

// A sweep of twelve balls of 32 px, short enough for a test.
std::vector<lab::Figures> sweep(const std::vector<std::int32_t>& temperatures,
                                const std::vector<std::int32_t>& volumes) {
    // One run per pair, with the volume changing fastest: temperatures {1, 3, 5} and volumes {1,
    // 4} give six runs, starting (1, 1), (1, 4), (3, 1).
    std::vector<lab::Run> runs;
    for (const std::int32_t temperature : temperatures) {
        for (const std::int32_t volume : volumes) {
            runs.push_back({temperature, volume, kFields[volume - 1]});
        }
    }
    // The number of balls is not set here, so it is the default of lab::Settings.
    lab::Settings settings;
    settings.ticks = 3000;
    settings.sheet = lab::MakeSquareSheet(32);
    std::vector<lab::Figures> rows;
    for (const lab::Result& result : lab::MeasureAll(runs, settings)) {
        rows.push_back(lab::FiguresOf(result));
    }
    return rows;
}

// The rows are compared with ==, floating-point figures included, so the CSV must write enough
// digits to restore each value exactly.
TEST(Report, TheCsvReadsBackToTheTable) {
    const std::vector<lab::Figures> rows = sweep({1, 3, 5}, {1, 4});
    const std::string csv = lab::Csv(rows);
    EXPECT_EQ(csv.substr(0, csv.find('\n')), lab::kCsvHeader);
    const auto parsed = lab::ParseCsv(csv);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, rows) << "every figure comes back exactly";
    EXPECT_EQ(lab::Table(*parsed), lab::Table(rows));
}

// The counterpart of the refused files below: the same row with its header and eleven columns is
// accepted, so those cases fail because of their one change.
TEST(Report, OurCsvParses) {
    const std::string good = std::string(lab::kCsvHeader) + "\n3,3,12,32,906,525,100,1,2,3,4\n";
    ASSERT_TRUE(lab::ParseCsv(good).has_value());
}

struct ForeignCsv {
    // Becomes the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    std::string text;
};

void PrintTo(const ForeignCsv& row, std::ostream* out) {
    *out << row.name;
}

class ForeignCsvs : public ::testing::TestWithParam<ForeignCsv> {};

TEST_P(ForeignCsvs, ACsvThatIsNotOursDoesNotParse) {
    EXPECT_FALSE(lab::ParseCsv(GetParam().text).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Files, ForeignCsvs,
    ::testing::Values(ForeignCsv{"NoHeader", "3,3,12,32,906,525,100,1,2,3,4\n"},
                      ForeignCsv{"AColumnShort",
                                 std::string(lab::kCsvHeader) + "\n3,3,12,32,906,525,100,1,2,3\n"},
                      ForeignCsv{"AWordForANumber",
                                 std::string(lab::kCsvHeader) + "\n3,3,12,32,906,525,x,1,2,3,4\n"},
                      ForeignCsv{"AnEmptyFile", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The elements of the SVG by the id of the plot they are in, after checking that it is
// well-formed XML: what each plot holds.
struct Plot {
    int points = 0;      // measured points
    int idealLines = 0;  // one per series
    int measuredLines = 0;
};

// Reads the SVG as a stream of tags and credits each element to the plot that is open at that
// moment. Plots are expected side by side, not inside one another. The text of the notes is
// appended to the caller's string.
std::map<std::string, Plot> plotsOf(const std::string& svg, std::string& notes) {
    std::map<std::string, Plot> plots;
    QXmlStreamReader xml(QString::fromStdString(svg));
    std::string plot;
    // Counts the open elements from the plot's own tag inwards. The plot's start makes it 1, a
    // point inside makes it 2 and its end 1 again; the plot's end brings it to 0, which closes the
    // plot.
    int depthInPlot = 0;
    bool inNotes = false;
    bool root = true;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (root) {
                EXPECT_EQ(xml.name().toString().toStdString(), "svg");
                root = false;
            }
            const std::string id = xml.attributes().value("id").toString().toStdString();
            const std::string kind = xml.attributes().value("class").toString().toStdString();
            if (kind == "plot") {
                plot = id;
                depthInPlot = 0;
                plots[plot];
            }
            // The flag stays set, so text is collected from here to the end of the document,
            // nested elements included.
            if (id == "notes") inNotes = true;
            if (!plot.empty()) {
                ++depthInPlot;
                // The comparison adds 1 when the class matches and 0 otherwise.
                plots[plot].points += kind == "point";
                plots[plot].idealLines += kind == "ideal";
                plots[plot].measuredLines += kind == "measured";
            }
        } else if (xml.isEndElement()) {
            if (!plot.empty() && --depthInPlot == 0) plot.clear();
        } else if (xml.isCharacters() && inNotes) {
            notes += xml.text().toString().toStdString();
        }
    }
    // The loop also ends at the first XML error, so malformed input shows up only here. EXPECT is
    // used because ASSERT needs a function that returns void.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return plots;
}

struct SweepCase {
    const char* name;
    std::vector<std::int32_t> temperatures, volumes;
};

void PrintTo(const SweepCase& row, std::ostream* out) {
    *out << row.name;
}

class SvgPlots : public ::testing::TestWithParam<SweepCase> {};

TEST_P(SvgPlots, TheSvgHoldsTheTwoPlotsWithTheirIdealLines) {
    const SweepCase& c = GetParam();
    const auto rows = sweep(c.temperatures, c.volumes);
    std::string notes;
    const auto plots = plotsOf(lab::Svg(rows), notes);
    // at() below throws for a missing plot; a wrong count stops the test first.
    ASSERT_EQ(plots.size(), 2u);
    const int runs = static_cast<int>(rows.size());
    const Plot& byTemperature = plots.at("pressure-against-temperature");
    EXPECT_EQ(byTemperature.points, runs);
    // Against temperature there is one series per volume; against inverse area, below, one per
    // temperature. Two temperatures at one volume thus give two points in both plots, but one
    // ideal line here and two there.
    EXPECT_EQ(byTemperature.idealLines, static_cast<int>(c.volumes.size()));
    EXPECT_EQ(byTemperature.measuredLines, static_cast<int>(c.volumes.size()));
    const Plot& byVolume = plots.at("pressure-against-inverse-area");
    EXPECT_EQ(byVolume.points, runs);
    EXPECT_EQ(byVolume.idealLines, static_cast<int>(c.temperatures.size()));
    EXPECT_NE(notes.find("P·A = N⟨v²⟩/2"), std::string::npos) << notes;
    EXPECT_NE(notes.find("px take room"), std::string::npos) << notes;
}

INSTANTIATE_TEST_SUITE_P(Sweeps, SvgPlots,
                         ::testing::Values(SweepCase{"AllLevels", {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
                                           SweepCase{"OneRun", {3}, {3}},
                                           SweepCase{"TwoTemperaturesOneVolume", {2, 4}, {5}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Report, AGasOnTheIdealLineIsToldSo) {
    std::vector<lab::Figures> rows;
    for (const std::int32_t volume : {1, 5}) {
        const model::FieldSize field = kFields[volume - 1];
        const double area = static_cast<double>(field.width) * field.height;
        // The pressure is set exactly to N⟨v²⟩/2 divided by the area: 17000 / 159840, about 0.106,
        // at V1 and 17000 / 957063, about 0.0178, at V5. The notes must therefore report an excess
        // of 0% at both.
        rows.push_back({3, volume, 2000, 2, field.width, field.height, 1000, 0.5 * 2000 * 17 / area,
                        17, 0.5, 37});
    }
    std::string notes;
    plotsOf(lab::Svg(rows), notes);
    EXPECT_NE(notes.find("are small for the box: the measured P lies on it (+0% at V1, +0% at V5)"),
              std::string::npos)
        << notes;
}

TEST(Report, TheExcessIsMeasuredAtTheSmallestAndTheLargestBox) {
    // Twelve balls of 32 px press harder than points would, most in the smallest box.
    const lab::Excess excess = lab::MeasuredExcess(sweep({2, 4}, {1, 3, 5}));
    // The sweep also holds volume 3, which must not be taken for either end.
    EXPECT_EQ(excess.smallestVolume, 1);
    EXPECT_EQ(excess.largestVolume, 5);
    EXPECT_GT(excess.smallest, excess.largest);
    EXPECT_GT(excess.largest, 0);
}

}  // namespace
