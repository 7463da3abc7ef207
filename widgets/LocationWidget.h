#pragma once
// Where an installation is and which local time it keeps: a city of the built-in list or custom
// coordinates in degrees, minutes and seconds, the GMT offset, and whether daylight saving applies
// (its two rules shown read-only). The widget never changes the project: its host loads the stored
// location with setLocation, reads location() after each of the four signals and makes its own
// undo commands.

#include "model/LocationData.h"
#include "nimbet_widgets/TranslatableWidget.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class CityModel;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QSpinBox;
class SearchableComboBox;
class TimeZoneModel;

class LocationWidget : public TranslatableWidget<QWidget> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocationWidget)
public:
    explicit LocationWidget(QWidget* parent = nullptr);
    ~LocationWidget() override;

    // Not owned; a new model shows no selection.
    void setCityModel(CityModel* model);
    void setTimeZoneModel(TimeZoneModel* model);
    void setLabelColumnMinimumWidth(int width);
    // before, city, latitude (degrees, minutes, seconds, hemisphere), longitude (the same), time
    // zone, daylight-saving box, after; returns after, or the box when after is null.
    QWidget* chainTabOrder(QWidget* before, QWidget* after);

    // Quiet.
    void setLocation(const LocationData& data);
    // The city's data when a city is shown, else the typed coordinates with the time zone's.
    LocationData location() const;
    void setLatitude(const GeoCoord& coord);
    void setLongitude(const GeoCoord& coord);
    std::pair<GeoCoord, GeoCoord> coordinates() const;

    void retranslate() override;

    SearchableComboBox* cityBox() const { return m_city; }
    QComboBox* timeZoneBox() const { return m_timeZone; }
    QCheckBox* dstBox() const { return m_dst; }
    QLineEdit* dstOnRuleField() const { return m_onRule; }
    QLineEdit* dstOffRuleField() const { return m_offRule; }
    // Degrees, minutes, seconds and hemisphere of the latitude (0) or the longitude (1).
    QSpinBox* degreesBox(int axis) const { return m_axes[axis].degrees; }
    QSpinBox* minutesBox(int axis) const { return m_axes[axis].minutes; }
    QSpinBox* secondsBox(int axis) const { return m_axes[axis].seconds; }
    QComboBox* hemisphereBox(int axis) const { return m_axes[axis].hemisphere; }

signals:
    void cityChanged();
    void customLocationChanged();
    void timeZoneChanged();
    void dstEnabledChanged(bool enabled);

private:
    struct Axis {
        QSpinBox* degrees = nullptr;
        QSpinBox* minutes = nullptr;
        QSpinBox* seconds = nullptr;
        QComboBox* hemisphere = nullptr;
        QLabel* degreesLabel = nullptr;
        QLabel* minutesLabel = nullptr;
        QLabel* secondsLabel = nullptr;
    };

    void buildAxis(Axis& axis, int maximumDegrees, int row);
    void setAxis(const Axis& axis, const GeoCoord& coord);
    GeoCoord axisValue(const Axis& axis) const;
    void coordinatesEdited();
    void selectCityAt(const GeoCoord& latitude, const GeoCoord& longitude);

    QPointer<CityModel> m_cityModel;
    QPointer<TimeZoneModel> m_timeZoneModel;
    QGridLayout* m_grid;
    SearchableComboBox* m_city;
    Axis m_axes[2];
    QComboBox* m_timeZone;
    QCheckBox* m_dst;
    QLineEdit* m_onRule;
    QLineEdit* m_offRule;
    QLabel* m_labels[7]{};
};
