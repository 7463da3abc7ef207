#include "widgets/GradientStopEditor.h"

#include "painting/CheckerBrush.h"
#include "painting/DpiScaled.h"

#include <QtCore/QRandomGenerator>
#include <QtGui/QAction>
#include <QtGui/QLinearGradient>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int MarkerWidth = 16;
constexpr int MarkerHeight = 12;
constexpr int RampHeight = 20;

} // namespace

GradientStopEditor::GradientStopEditor(QWidget* parent)
    : QWidget(parent)
    , m_reverse(new QAction(tr("Reverse"), this))
    , m_distribute(new QAction(tr("Distribute"), this))
    , m_randomisePositions(new QAction(tr("Randomise positions"), this))
    , m_shuffleColours(new QAction(tr("Shuffle colours"), this))
    , m_generateRandom(new QAction(tr("Generate random gradient"), this))
{
    connect(m_reverse, &QAction::triggered, this, &GradientStopEditor::reverse);
    connect(m_distribute, &QAction::triggered, this, &GradientStopEditor::distribute);
    connect(m_randomisePositions, &QAction::triggered, this, &GradientStopEditor::randomisePositions);
    connect(m_shuffleColours, &QAction::triggered, this, &GradientStopEditor::shuffleColours);
    connect(m_generateRandom, &QAction::triggered, this, &GradientStopEditor::generateRandom);
    setEnabled(false);
}

GradientStopEditor::~GradientStopEditor() = default;

GradientStops GradientStopEditor::stops() const
{
    return GradientStops(m_stops.begin(), m_stops.end());
}

void GradientStopEditor::setStops(const GradientStops& stops)
{
    if (std::equal(m_stops.begin(), m_stops.end(), stops.begin(), stops.end()))
        return;
    m_stops.assign(stops.begin(), stops.end());
    m_selected = -1;
    setEnabled(!m_stops.empty());
    update();
}

QSize GradientStopEditor::sizeHint() const
{
    return {dpiScaled(200), dpiScaled(RampHeight + MarkerHeight)};
}

QSize GradientStopEditor::minimumSizeHint() const
{
    return {dpiScaled(4 * MarkerWidth), dpiScaled(RampHeight + MarkerHeight)};
}

QRect GradientStopEditor::rampRect() const
{
    const int margin = dpiScaled(MarkerWidth / 2);
    return {margin, 0, std::max(width() - 2 * margin, 1), dpiScaled(RampHeight)};
}

int GradientStopEditor::xOf(double position) const
{
    const QRect ramp = rampRect();
    return ramp.left() + int(std::lround(std::clamp(position, 0.0, 1.0) * (ramp.width() - 1)));
}

QRect GradientStopEditor::stopRect(int index) const
{
    if (index < 0 || index >= int(m_stops.size()))
        return {};
    const int w = dpiScaled(MarkerWidth);
    return {xOf(m_stops[std::size_t(index)].position) - w / 2, rampRect().bottom() + 1, w, dpiScaled(MarkerHeight)};
}

RGBData GradientStopEditor::stopColour(int index) const
{
    if (index < 0 || index >= int(m_stops.size()))
        return RGBData(0, 0, 0, 255, RGBData::NoColour);
    return m_stops[std::size_t(index)].colour;
}

void GradientStopEditor::setStopColour(int index, const RGBData& colour)
{
    if (index < 0 || index >= int(m_stops.size()))
        return;
    m_stops[std::size_t(index)].colour = colour;
    update();
    emit stopColourChanged(index);
    emit gradientChanged();
}

void GradientStopEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect ramp = rampRect();
    painter.fillRect(ramp, CheckerBrush(dpiScaled(5)));
    if (!m_stops.empty()) {
        QLinearGradient gradient(ramp.topLeft(), ramp.topRight());
        gradient.setStops(toGradientStops(stops()));
        painter.fillRect(ramp, gradient);
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(ramp.adjusted(0, 0, -1, -1));
    for (int i = 0; i < int(m_stops.size()); ++i) {
        const QRect marker = stopRect(i);
        painter.fillRect(marker.adjusted(2, 2, -2, -2), m_stops[std::size_t(i)].colour.toColor());
        painter.setPen(palette().color(i == m_selected ? QPalette::Highlight : QPalette::WindowText));
        painter.drawRect(marker.adjusted(1, 1, -2, -2));
    }
}

void GradientStopEditor::mousePressEvent(QMouseEvent* event)
{
    // The topmost marker under the pointer: later stops are drawn over earlier ones.
    for (int i = int(m_stops.size()) - 1; i >= 0; --i) {
        if (stopRect(i).contains(event->position().toPoint())) {
            m_selected = i;
            update();
            emit stopClicked(i, m_stops[std::size_t(i)].colour);
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void GradientStopEditor::finishEdit(std::vector<GradientStop> stops, unsigned int field)
{
    std::sort(stops.begin(), stops.end());
    m_stops = std::move(stops);
    m_selected = -1;
    update();
    emit gradientChanged();
    emit editingFinished(field);
}

void GradientStopEditor::reverse()
{
    std::vector<GradientStop> stops = m_stops;
    for (GradientStop& stop : stops)
        stop.position = 1.0 - stop.position;
    finishEdit(std::move(stops), Rearranged);
}

void GradientStopEditor::distribute()
{
    std::vector<GradientStop> stops = m_stops;
    const std::size_t n = stops.size();
    for (std::size_t i = 0; i < n; ++i)
        stops[i].position = n > 1 ? double(i) / double(n - 1) : 0.0;
    finishEdit(std::move(stops), Distributed);
}

void GradientStopEditor::randomisePositions()
{
    std::vector<GradientStop> stops = m_stops;
    for (GradientStop& stop : stops)
        stop.position = QRandomGenerator::global()->generateDouble();
    finishEdit(std::move(stops), Rearranged);
}

void GradientStopEditor::shuffleColours()
{
    std::vector<GradientStop> stops = m_stops;
    std::vector<RGBData> colours;
    for (const GradientStop& stop : stops)
        colours.push_back(stop.colour);
    std::shuffle(colours.begin(), colours.end(), *QRandomGenerator::global());
    for (std::size_t i = 0; i < stops.size(); ++i)
        stops[i].colour = colours[i];
    finishEdit(std::move(stops), Rearranged);
}

void GradientStopEditor::generateRandom()
{
    RandomGradientParameters parameters;
    parameters.seed = qint32(QRandomGenerator::global()->generate());
    parameters.stopCount = std::max<quint32>(quint32(m_stops.size()), 2);
    parameters.positionVariance = 0.5;
    parameters.hueVariance = 0.2;
    parameters.saturationVariance = 0.4;
    const GradientStops stops = randomStops(parameters);
    finishEdit(std::vector<GradientStop>(stops.begin(), stops.end()), Randomised);
}
