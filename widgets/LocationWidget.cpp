#include "widgets/LocationWidget.h"

#include "widgets/TabOrderChain.h"

#include "astronomy/GeoLists.h"
#include "nimbet_core/TimeZone.h"
#include "nimbet_widgets/input/SearchableComboBox.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QSpinBox>

namespace {
QString translated(const char* text, const char* disambiguation = nullptr)
{
    return QCoreApplication::translate("LocationWidget", text, disambiguation);
}

QSpacerItem* expandingSpacer(int width = 40)
{
    return new QSpacerItem(width, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

QLineEdit* ruleField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setFrame(false);
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    return field;
}
} // namespace

LocationWidget::LocationWidget(QWidget* parent)
    : TranslatableWidget<QWidget>(parent), m_grid(new QGridLayout(this)), m_city(new SearchableComboBox(this)),
      m_timeZone(new QComboBox(this)), m_dst(new QCheckBox(this)), m_onRule(ruleField(this)), m_offRule(ruleField(this))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("LocationWidget"));
    resize(480, 208);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    for (int i = 0; i < 7; ++i) {
        m_labels[i] = new QLabel(this);
        m_labels[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->addWidget(m_labels[i], i, 0);
    }
    auto* cityRow = new QHBoxLayout;
    cityRow->addWidget(m_city);
    cityRow->addItem(expandingSpacer(188));
    m_grid->addLayout(cityRow, 0, 1);
    buildAxis(m_axes[0], 90, 1);
    buildAxis(m_axes[1], 180, 2);
    const int degreesWidth =
        std::max(m_axes[0].degrees->minimumSizeHint().width(), m_axes[1].degrees->minimumSizeHint().width());
    m_axes[0].degrees->setMinimumWidth(degreesWidth);
    m_axes[1].degrees->setMinimumWidth(degreesWidth);
    m_axes[0].hemisphere->addItem(QString(), 0);
    m_axes[0].hemisphere->addItem(QString(), 1);
    m_axes[1].hemisphere->addItem(QString(), 0);
    m_axes[1].hemisphere->addItem(QString(), 1);

    auto* zoneRow = new QHBoxLayout;
    m_timeZone->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    zoneRow->addWidget(m_timeZone);
    zoneRow->addItem(expandingSpacer());
    m_grid->addLayout(zoneRow, 3, 1);
    m_dst->setMinimumHeight(20);
    m_grid->addWidget(m_dst, 4, 1);
    for (auto [field, row] : {std::pair{m_onRule, 5}, std::pair{m_offRule, 6}}) {
        auto* line = new QHBoxLayout;
        line->addWidget(field);
        line->addItem(expandingSpacer());
        m_grid->addLayout(line, row, 1);
    }

    connect(m_city, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            emit cityChanged();
    });
    for (const Axis& axis : m_axes) {
        for (QSpinBox* box : {axis.degrees, axis.minutes, axis.seconds})
            connect(box, &QSpinBox::editingFinished, this, &LocationWidget::coordinatesEdited);
        connect(axis.hemisphere, &QComboBox::currentIndexChanged, this, &LocationWidget::coordinatesEdited);
    }
    connect(m_timeZone, &QComboBox::currentIndexChanged, this, [this] {
        {
            const QSignalBlocker blocker(m_city);
            m_city->setCurrentIndex(-1);
        }
        emit timeZoneChanged();
    });
    connect(m_dst, &QCheckBox::toggled, this, &LocationWidget::dstEnabledChanged);
}

// A field that has the focus finishes its edit while the window goes away: by then the edit must
// no longer reach this widget.
LocationWidget::~LocationWidget()
{
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
}

void LocationWidget::buildAxis(Axis& axis, int maximumDegrees, int row)
{
    auto* line = new QHBoxLayout;
    axis.degrees = new QSpinBox(this);
    axis.degrees->setRange(0, maximumDegrees);
    axis.minutes = new QSpinBox(this);
    axis.minutes->setRange(0, 60);
    axis.seconds = new QSpinBox(this);
    axis.seconds->setRange(0, 60);
    axis.hemisphere = new QComboBox(this);
    axis.degreesLabel = new QLabel(this);
    axis.minutesLabel = new QLabel(this);
    axis.secondsLabel = new QLabel(this);
    for (QLabel* label : {axis.degreesLabel, axis.minutesLabel, axis.secondsLabel})
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    line->addWidget(axis.degrees);
    line->addWidget(axis.degreesLabel);
    line->addWidget(axis.minutes);
    line->addWidget(axis.minutesLabel);
    line->addWidget(axis.seconds);
    line->addWidget(axis.secondsLabel);
    line->addWidget(axis.hemisphere);
    line->addItem(expandingSpacer());
    m_grid->addLayout(line, row, 1);
}

void LocationWidget::retranslate()
{
    setWindowTitle(translated("Project Properties"));
    const char* labels[] = {"City", "Latitude", "Longitude", "GMT offset", "DST enabled", "DST on rule", "DST off rule"};
    for (int i = 0; i < 7; ++i)
        m_labels[i]->setText(translated(labels[i]));
    for (const Axis& axis : m_axes) {
        axis.degreesLabel->setText(translated("Degrees"));
        axis.minutesLabel->setText(translated("Minutes"));
        axis.secondsLabel->setText(translated("Seconds"));
    }
    m_axes[0].hemisphere->setItemText(0, translated("N", "North"));
    m_axes[0].hemisphere->setItemText(1, translated("S", "South"));
    m_axes[1].hemisphere->setItemText(0, translated("E", "East"));
    m_axes[1].hemisphere->setItemText(1, translated("W", "West"));
}

void LocationWidget::setCityModel(CityModel* model)
{
    if (model == m_cityModel)
        return;
    m_cityModel = model;
    const QSignalBlocker blocker(m_city);
    m_city->setModel(model);
    m_city->setCurrentIndex(-1);
}

void LocationWidget::setTimeZoneModel(TimeZoneModel* model)
{
    if (model == m_timeZoneModel)
        return;
    m_timeZoneModel = model;
    const QSignalBlocker blocker(m_timeZone);
    m_timeZone->setModel(model);
    m_timeZone->setCurrentIndex(-1);
}

void LocationWidget::setLabelColumnMinimumWidth(int width) { m_grid->setColumnMinimumWidth(0, width); }

QWidget* LocationWidget::chainTabOrder(QWidget* before, QWidget* after)
{
    const Axis& lat = m_axes[0];
    const Axis& lon = m_axes[1];
    QWidget* last = ::chainTabOrder(before,
                                    {m_city, lat.degrees, lat.minutes, lat.seconds, lat.hemisphere, lon.degrees,
                                     lon.minutes, lon.seconds, lon.hemisphere, m_timeZone, m_dst},
                                    after);
    return after ? after : last;
}

void LocationWidget::setAxis(const Axis& axis, const GeoCoord& coord)
{
    const QSignalBlocker b1(axis.hemisphere);
    const QSignalBlocker b2(axis.degrees);
    const QSignalBlocker b3(axis.minutes);
    const QSignalBlocker b4(axis.seconds);
    axis.hemisphere->setCurrentIndex(axis.hemisphere->findData(int(coord.flag)));
    axis.degrees->setValue(coord.degrees);
    axis.minutes->setValue(coord.minutes);
    axis.seconds->setValue(coord.seconds);
}

void LocationWidget::setLatitude(const GeoCoord& coord) { setAxis(m_axes[0], coord); }

void LocationWidget::setLongitude(const GeoCoord& coord) { setAxis(m_axes[1], coord); }

GeoCoord LocationWidget::axisValue(const Axis& axis) const
{
    const QVariant hemisphere = axis.hemisphere->currentData();
    GeoCoord coord;
    coord.flag = hemisphere.isValid() ? std::uint8_t(hemisphere.toInt()) : std::uint8_t(0xFF);
    coord.degrees = std::uint8_t(axis.degrees->value());
    coord.minutes = std::uint8_t(axis.minutes->value());
    coord.seconds = std::uint8_t(axis.seconds->value());
    return coord;
}

std::pair<GeoCoord, GeoCoord> LocationWidget::coordinates() const
{
    return {axisValue(m_axes[0]), axisValue(m_axes[1])};
}

void LocationWidget::selectCityAt(const GeoCoord& latitude, const GeoCoord& longitude)
{
    const QSignalBlocker blocker(m_city);
    m_city->setCurrentIndex(m_cityModel ? m_cityModel->indexOfLocation(latitude, longitude).row() : -1);
}

void LocationWidget::coordinatesEdited()
{
    const auto [latitude, longitude] = coordinates();
    selectCityAt(latitude, longitude);
    emit customLocationChanged();
}

void LocationWidget::setLocation(const LocationData& data)
{
    selectCityAt(data.latitude, data.longitude);
    setLatitude(data.latitude);
    setLongitude(data.longitude);
    {
        const QSignalBlocker blocker(m_timeZone);
        m_timeZone->setCurrentIndex(m_timeZoneModel ? m_timeZoneModel->indexOf(data.utcOffset, data.name).row() : -1);
    }
    const bool hasRegion = !data.name.isEmpty();
    m_dst->setEnabled(hasRegion);
    {
        const QSignalBlocker blocker(m_dst);
        m_dst->setChecked(hasRegion && data.dstEnabled);
    }
    m_onRule->setEnabled(data.dstEnabled);
    m_offRule->setEnabled(data.dstEnabled);
    if (!hasRegion) {
        m_onRule->clear();
        m_offRule->clear();
    } else {
        m_onRule->setText(dstRuleText(data.dstStart));
        m_offRule->setText(dstRuleText(data.dstEnd));
    }
    // A city whose zone is not the stored one is not shown: the coordinates and the zone are.
    const int city = m_city->currentIndex();
    if (city >= 0 && m_cityModel) {
        const QModelIndex cityIndex = m_cityModel->index(city, 0);
        const QModelIndex zone = m_timeZone->currentIndex() >= 0 && m_timeZoneModel
                                     ? m_timeZoneModel->index(m_timeZone->currentIndex(), 0)
                                     : QModelIndex();
        if (!zone.isValid() ||
            cityIndex.data(CityModel::OffsetRole) != zone.data(TimeZoneModel::OffsetRole) ||
            cityIndex.data(CityModel::RuleSetRole).toString() != zone.data(TimeZoneModel::RuleSetRole).toString()) {
            const QSignalBlocker blocker(m_city);
            m_city->setCurrentIndex(-1);
        }
    }
}

LocationData LocationWidget::location() const
{
    LocationData data;
    data.latitude = GeoCoord{0xFF, 0, 0, 0};
    data.longitude = GeoCoord{0xFF, 0, 0, 0};
    data.utcOffset = 0;
    data.dstStart = {};
    data.dstEnd = {};
    data.dstEnabled = false;
    if (!m_city->currentText().isEmpty() && m_cityModel && m_city->currentIndex() >= 0) {
        const QModelIndex city = m_cityModel->index(m_city->currentIndex(), 0);
        const QVariant latitude = city.data(CityModel::LatitudeRole);
        const QVariant longitude = city.data(CityModel::LongitudeRole);
        if (latitude.canConvert<GeoCoord>() && longitude.canConvert<GeoCoord>()) {
            data.latitude = latitude.value<GeoCoord>();
            data.longitude = longitude.value<GeoCoord>();
        }
        if (const QVariant offset = city.data(CityModel::OffsetRole); offset.isValid())
            data.utcOffset = qint16(offset.toInt());
        if (const QVariant key = city.data(CityModel::RuleSetRole); key.isValid())
            data.name = key.toString();
        if (const QVariant rules = city.data(CityModel::DstRulesRole); rules.canConvert<DstRules>()) {
            const DstRules value = rules.value<DstRules>();
            data.dstStart = value.start;
            data.dstEnd = value.end;
            data.dstEnabled = true;
        }
        return data;
    }
    const auto [latitude, longitude] = coordinates();
    data.latitude = latitude;
    data.longitude = longitude;
    if (m_timeZoneModel && m_timeZone->currentIndex() >= 0) {
        const QModelIndex zone = m_timeZoneModel->index(m_timeZone->currentIndex(), 0);
        if (const QVariant offset = zone.data(TimeZoneModel::OffsetRole); offset.isValid())
            data.utcOffset = qint16(offset.toInt());
        if (const QVariant key = zone.data(TimeZoneModel::RuleSetRole); key.isValid())
            data.name = key.toString();
    }
    if (!data.name.isEmpty() && m_cityModel) {
        const DstRules rules = m_cityModel->dstRules(data.name);
        data.dstStart = rules.start;
        data.dstEnd = rules.end;
        data.dstEnabled = true;
    }
    return data;
}
