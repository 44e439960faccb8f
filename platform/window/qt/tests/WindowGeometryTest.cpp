#include "platform/window/qt/WindowGeometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform::qt {
namespace {

const QMargins kFrame(1, 20, 1, 5);

// The program placed the window at `kOuter`; the inner rectangles below are what it asks the
// window system for, and what the window system then reports.
const QRect kOuter(100, 50, 400, 300);
const QRect kAsked = kOuter.marginsRemoved(kFrame);
const QRect kAskedLater(150, 70, 398, 275);
const QRect kAskedLarger(150, 70, 420, 290);
const QRect kUsers(100, 70, 300, 200);

struct Event {
    enum Kind { Request, Report } kind;
    QRect inner;
    qint64 time;
    bool outerChanges;  // for reports
};

struct ReportCase {
    const char* name;
    std::vector<Event> events;
    QRect outerAfter;
};

class WindowGeometryReports : public ::testing::TestWithParam<ReportCase> {};

TEST_P(WindowGeometryReports, AcknowledgementsChangeNothingOtherReportsBecomeTheOuterRectangle) {
    WindowGeometry geometry;
    geometry.setFrame(kFrame);
    geometry.resize(kOuter.size());
    geometry.move(kOuter.topLeft());
    for (const Event& event : GetParam().events) {
        if (event.kind == Event::Request) {
            geometry.requested(event.inner, event.time);
        } else {
            EXPECT_EQ(geometry.reported(event.inner, event.time), event.outerChanges)
                << "report at " << event.time;
        }
    }
    EXPECT_EQ(geometry.outer(), GetParam().outerAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, WindowGeometryReports,
    ::testing::Values(
        ReportCase{"Acknowledged",
                   {{Event::Request, kAsked, 0, false}, {Event::Report, kAsked, 5, false}},
                   kOuter},
        // Two requests in flight: the answer to the first must not undo the second.
        ReportCase{"StaleAnswerWhileANewerRequestIsOnItsWay",
                   {{Event::Request, kAsked, 0, false},
                    {Event::Request, kAskedLater, 1, false},
                    {Event::Report, kAsked, 4, false},
                    {Event::Report, kAskedLater, 6, false}},
                   kOuter},
        // Qt tells a move and a resize apart: between the answers to two requests it
        // reports the place of one with the size of the other.
        ReportCase{"PlaceOfOneRequestWithTheSizeOfAnother",
                   {{Event::Request, kAsked, 0, false},
                    {Event::Request, kAskedLarger, 1, false},
                    {Event::Report, QRect(kAsked.topLeft(), kAskedLarger.size()), 4, false},
                    {Event::Report, kAsked, 5, false},
                    {Event::Report, kAskedLarger, 6, false}},
                   kOuter},
        ReportCase{"OnlyThePlaceOfARequest",
                   {{Event::Request, kAsked, 0, false},
                    {Event::Report, QRect(kAsked.topLeft(), kUsers.size()), 5, true}},
                   QRect(kAsked.topLeft(), kUsers.size()).marginsAdded(kFrame)},
        ReportCase{"UserResizesAfterTheAnswer",
                   {{Event::Request, kAsked, 0, false},
                    {Event::Report, kAsked, 5, false},
                    {Event::Report, kUsers, 900, true}},
                   kUsers.marginsAdded(kFrame)},
        // A window manager that constrains a request answers with something else.
        ReportCase{"WindowManagerAnswersOtherwise",
                   {{Event::Request, kAskedLater, 0, false}, {Event::Report, kUsers, 3, true}},
                   kUsers.marginsAdded(kFrame)},
        // Long after a request, a report of the same rectangle is the user's doing.
        ReportCase{
            "OldRequestNoLongerExplainsAReport",
            {{Event::Request, kAskedLater, 0, false}, {Event::Report, kAskedLater, 2000, true}},
            kAskedLater.marginsAdded(kFrame)}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

struct FrameCase {
    const char* name;
    bool sizeWritten;
    bool placeWritten;
    QRect outerAfter;
};

class WindowGeometryFrames : public ::testing::TestWithParam<FrameCase> {};

// The window first stood at kInner by its definition, with no frame expected around it.
const QRect kInner(100, 50, 400, 300);
const QSize kWrittenSize(500, 350);
const QPoint kWrittenPlace(30, 40);

TEST_P(WindowGeometryFrames, TheFrameOnceKnownKeepsWhatTheProgramWrote) {
    WindowGeometry geometry;
    geometry.place(kInner);
    if (GetParam().sizeWritten) geometry.resize(kWrittenSize);
    if (GetParam().placeWritten) geometry.move(kWrittenPlace);
    geometry.setFrame(kFrame);
    EXPECT_EQ(geometry.outer(), GetParam().outerAfter);
    EXPECT_EQ(geometry.inner(), GetParam().outerAfter.marginsRemoved(kFrame));
}

INSTANTIATE_TEST_SUITE_P(
    Writes, WindowGeometryFrames,
    ::testing::Values(FrameCase{"NothingWritten", false, false, kInner.marginsAdded(kFrame)},
                      FrameCase{"SizeWritten", true, false, QRect(QPoint(99, 30), kWrittenSize)},
                      FrameCase{"PlaceWritten", false, true, QRect(kWrittenPlace, QSize(402, 325))},
                      FrameCase{"BothWritten", true, true, QRect(kWrittenPlace, kWrittenSize)}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

TEST(WindowGeometry, InnerRectangleIsNeverEmpty) {
    WindowGeometry geometry;
    geometry.setFrame(kFrame);
    geometry.resize(QSize(1, 3));
    EXPECT_EQ(geometry.inner().size(), QSize(1, 1));
}

}  // namespace
}  // namespace platform::qt
