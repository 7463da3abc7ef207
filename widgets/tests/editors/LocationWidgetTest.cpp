// The location editor offscreen over the real city and time-zone tables: a listed city's
// coordinates select it, a time zone clears the city and keeps the coordinates, and a stored
// location whose city and zone disagree shows no city.

#include "widgets/LocationWidget.h"

#include "astronomy/GeoLists.h"
#include "nimbet_core/TimeZone.h"
#include "nimbet_widgets/input/SearchableComboBox.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>

#include <gtest/gtest.h>

namespace {

const QString Geo = QStringLiteral(":/geo");

class LocationEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        widget.setCityModel(&cities);
        widget.setTimeZoneModel(&zones);
        widget.show();
        london = rowOf(QStringLiteral("London, Britain (UK)"));
        ASSERT_GE(london, 0);
    }
    int rowOf(const QString& text) const
    {
        for (int row = 0; row < cities.rowCount(); ++row)
            if (cities.index(row, 0).data().toString() == text)
                return row;
        return -1;
    }
    GeoCoord cityCoord(int row, int role) const { return cities.index(row, 0).data(role).value<GeoCoord>(); }
    // Types a coordinate into the boxes of one axis and finishes the edit.
    void type(int axis, const GeoCoord& coord)
    {
        widget.hemisphereBox(axis)->setCurrentIndex(widget.hemisphereBox(axis)->findData(int(coord.flag)));
        for (auto [box, value] : {std::pair{widget.degreesBox(axis), coord.degrees},
                                  std::pair{widget.minutesBox(axis), coord.minutes},
                                  std::pair{widget.secondsBox(axis), coord.seconds}}) {
            box->setValue(value);
            emit box->editingFinished();
        }
    }

    CityModel cities{Geo};
    TimeZoneModel zones{Geo};
    LocationWidget widget;
    int london = -1;
};

TEST_F(LocationEditor, ModelsStartWithoutSelection)
{
    EXPECT_EQ(widget.cityBox()->currentIndex(), -1);
    EXPECT_EQ(widget.timeZoneBox()->currentIndex(), -1);
    QSignalSpy cityChanges(&widget, &LocationWidget::cityChanged);
    widget.cityBox()->setCurrentIndex(-1);
    EXPECT_EQ(cityChanges.count(), 0);
}

TEST_F(LocationEditor, TypedCoordinatesOfAListedCitySelectIt)
{
    QSignalSpy custom(&widget, &LocationWidget::customLocationChanged);
    type(0, cityCoord(london, CityModel::LatitudeRole));
    type(1, cityCoord(london, CityModel::LongitudeRole));
    EXPECT_GE(custom.count(), 1);
    EXPECT_EQ(widget.cityBox()->currentIndex(), london);
    const LocationData data = widget.location();
    EXPECT_EQ(data.utcOffset, 0);
    EXPECT_EQ(data.name, QStringLiteral("EU"));
    EXPECT_TRUE(data.dstEnabled);
    EXPECT_EQ(DstRules({data.dstStart, data.dstEnd}), cities.dstRules(QStringLiteral("EU")));

    // One second off: no city, and the typed coordinates are reported (minutes of 60 taken as typed).
    GeoCoord off = cityCoord(london, CityModel::LatitudeRole);
    off.minutes = 60;
    type(0, off);
    EXPECT_EQ(widget.cityBox()->currentIndex(), -1);
    EXPECT_EQ(widget.minutesBox(0)->value(), 60);
    EXPECT_EQ(widget.location().latitude, off);
}

TEST_F(LocationEditor, ATimeZoneClearsTheCityAndKeepsTheCoordinates)
{
    const GeoCoord latitude = cityCoord(london, CityModel::LatitudeRole);
    const GeoCoord longitude = cityCoord(london, CityModel::LongitudeRole);
    widget.cityBox()->setCurrentIndex(london);
    LocationData stored;
    stored.latitude = latitude;
    stored.longitude = longitude;
    stored.utcOffset = 0;
    stored.name = QStringLiteral("EU");
    widget.setLocation(stored);
    EXPECT_EQ(widget.cityBox()->currentIndex(), london);

    QSignalSpy zoneChanges(&widget, &LocationWidget::timeZoneChanged);
    QSignalSpy cityChanges(&widget, &LocationWidget::cityChanged);
    const QModelIndex tokyo = zones.indexOf(9 * 60, QString());
    ASSERT_TRUE(tokyo.isValid());
    widget.timeZoneBox()->setCurrentIndex(tokyo.row());
    EXPECT_EQ(zoneChanges.count(), 1);
    EXPECT_EQ(cityChanges.count(), 0);
    EXPECT_EQ(widget.cityBox()->currentIndex(), -1);
    const LocationData data = widget.location();
    EXPECT_EQ(data.latitude, latitude);
    EXPECT_EQ(data.longitude, longitude);
    EXPECT_EQ(data.utcOffset, 9 * 60);
    EXPECT_TRUE(data.name.isEmpty());
    EXPECT_FALSE(data.dstEnabled);
}

TEST_F(LocationEditor, AStoredCityThatDisagreesWithItsZoneShowsNoCity)
{
    LocationData stored;
    stored.latitude = cityCoord(london, CityModel::LatitudeRole);
    stored.longitude = cityCoord(london, CityModel::LongitudeRole);
    stored.utcOffset = 60;
    stored.name = QStringLiteral("EU");
    stored.dstEnabled = true;
    stored.dstStart = cities.dstRules(QStringLiteral("EU")).start;
    stored.dstEnd = cities.dstRules(QStringLiteral("EU")).end;
    QSignalSpy anySignal(&widget, &LocationWidget::customLocationChanged);
    widget.setLocation(stored);
    EXPECT_EQ(anySignal.count(), 0);
    EXPECT_EQ(widget.cityBox()->currentIndex(), -1);
    EXPECT_EQ(widget.timeZoneBox()->currentIndex(), zones.indexOf(60, QStringLiteral("EU")).row());
    EXPECT_EQ(widget.coordinates().first, stored.latitude);
    EXPECT_TRUE(widget.dstBox()->isEnabled());
    EXPECT_TRUE(widget.dstBox()->isChecked());
    EXPECT_EQ(widget.dstOnRuleField()->text(), dstRuleText(stored.dstStart));
    EXPECT_FALSE(widget.dstOnRuleField()->text().isEmpty());

    // A zone without a daylight-saving region: box disabled and clear, rule fields empty.
    LocationData plain;
    plain.latitude = GeoCoord::fromParts(false, 5, 21, 0);
    plain.longitude = GeoCoord::fromParts(true, 4, 0, 6);
    plain.utcOffset = 0;
    plain.dstEnabled = true;
    widget.setLocation(plain);
    EXPECT_FALSE(widget.dstBox()->isEnabled());
    EXPECT_FALSE(widget.dstBox()->isChecked());
    EXPECT_TRUE(widget.dstOnRuleField()->text().isEmpty());
    EXPECT_TRUE(widget.dstOffRuleField()->text().isEmpty());
    EXPECT_EQ(widget.hemisphereBox(1)->currentText(), QStringLiteral("W"));
}

TEST_F(LocationEditor, TabOrderRunsThroughEveryControl)
{
    QLineEdit before(&widget);
    EXPECT_EQ(widget.chainTabOrder(&before, nullptr), widget.dstBox());
    // The order in which the chain after `before` meets the editor's controls.
    const QList<QWidget*> controls{widget.cityBox(),      widget.degreesBox(0),    widget.minutesBox(0),
                                   widget.secondsBox(0),  widget.hemisphereBox(0), widget.degreesBox(1),
                                   widget.minutesBox(1),  widget.secondsBox(1),    widget.hemisphereBox(1),
                                   widget.timeZoneBox(),  widget.dstBox()};
    QList<QWidget*> met;
    for (QWidget* w = before.nextInFocusChain(); w != &before && met.size() < controls.size(); w = w->nextInFocusChain())
        if (controls.contains(w) && !met.contains(w))
            met << w;
    EXPECT_EQ(met, controls);
}

} // namespace

namespace {

// A field that has the focus when the editor goes away finishes its edit then: the editor must
// not hear of it any more.
TEST(LocationEditorLifetime, AFocusedFieldLeavesQuietly)
{
    auto* widget = new LocationWidget;
    widget->show();
    QApplication::setActiveWindow(widget);
    widget->degreesBox(0)->setFocus();
    QTest::keyClicks(widget->degreesBox(0), QStringLiteral("5"));
    QSignalSpy custom(widget, &LocationWidget::customLocationChanged);
    delete widget;
    EXPECT_EQ(custom.count(), 0);
}

} // namespace
