#include "nimbet_widgets/plan/PlanTransformController.h"

#include "nimbet_widgets/functions/WidgetFunctions.h"

#include <QtGui/QAction>
#include <QtGui/QIntValidator>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <cmath>

namespace {

QString zoomText(double zoom)
{
    return QString::number(zoom, 'g', 6);
}

} // namespace

PlanTransformController::PlanTransformController(QObject* parent)
    : QObject(parent),
      m_zoomIn(new QAction(this)),
      m_zoomOut(new QAction(this)),
      m_zoomActual(new QAction(this)),
      m_scrollDrag(new QAction(this))
{
    qRegisterMetaType<PlanTransformController::ZoomOperation>();
    m_zoomIn->setShortcuts({QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    m_zoomIn->setShortcutContext(Qt::WindowShortcut);
    connect(m_zoomIn, &QAction::triggered, this, &PlanTransformController::zoomIn);
    m_zoomOut->setShortcut(QKeySequence::ZoomOut);
    m_zoomOut->setShortcutContext(Qt::WindowShortcut);
    connect(m_zoomOut, &QAction::triggered, this, &PlanTransformController::zoomOut);
    m_zoomActual->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    m_zoomActual->setShortcutContext(Qt::WindowShortcut);
    connect(m_zoomActual, &QAction::triggered, this, &PlanTransformController::zoomActual);
    m_scrollDrag->setCheckable(true);
    m_scrollDrag->setChecked(false);
    retranslate();
}

void PlanTransformController::retranslate()
{
    m_zoomIn->setText(tr("Zoom In"));
    setToolTipWithShortcut(m_zoomIn, QKeySequence(), tr("Zoom In"));
    m_zoomOut->setText(tr("Zoom Out"));
    setToolTipWithShortcut(m_zoomOut, QKeySequence(), tr("Zoom Out"));
    m_zoomActual->setText(tr("Zoom Actual"));
    setToolTipWithShortcut(m_zoomActual, QKeySequence(), tr("Zoom Actual"));
    m_scrollDrag->setText(tr("Scroll Drag"));
}

void PlanTransformController::setZoomLevel(double zoom)
{
    applyZoom(zoom, SetZoom);
}

void PlanTransformController::setZoomLevel(ZoomOperation operation, double zoom)
{
    applyZoom(zoom, operation);
}

void PlanTransformController::setZoomRange(double minimum, double maximum)
{
    if (std::isnan(minimum) || std::isnan(maximum))
        return;
    m_minimumZoom = minimum;
    m_maximumZoom = maximum;
    applyZoom(m_zoomLevel, SetZoom);
    updateZoomActions();
}

void PlanTransformController::zoomBy(double steps)
{
    applyZoom(m_zoomLevel * std::pow((zoomStep + 100) / 100, steps), StepZoom);
}

void PlanTransformController::zoomIn()
{
    if (!zoomStops.empty()) {
        const auto next = zoomStops.upper_bound(m_zoomLevel);
        if (next != zoomStops.end())
            applyZoom(*next, ZoomInToStop);
        return;
    }
    applyZoom(m_zoomLevel * (zoomStep + 100) / 100, StepZoom);
}

void PlanTransformController::zoomOut()
{
    if (!zoomStops.empty()) {
        auto below = zoomStops.lower_bound(m_zoomLevel);
        if (below != zoomStops.begin())
            applyZoom(*--below, ZoomOutToStop);
        return;
    }
    applyZoom(m_zoomLevel / ((zoomStep + 100) / 100), StepZoom);
}

void PlanTransformController::zoomActual()
{
    applyZoom(100, ZoomActual);
}

void PlanTransformController::setCenter(const QPointF& center)
{
    if (center == m_center) // QPointF compares fuzzily
        return;
    m_center = center;
    emit centerChanged(m_center);
}

void PlanTransformController::applyZoom(double zoom, ZoomOperation operation)
{
    // A target computed from an empty rectangle or a collapsed viewport is not a zoom level.
    if (std::isnan(zoom) || zoom <= 0)
        return;
    zoom = std::max(m_minimumZoom, std::min(zoom, m_maximumZoom));
    if (zoom == m_zoomLevel)
        return;
    m_zoomLevel = zoom;
    updateZoomActions();
    emit zoomLevelChanged(zoom, operation);
}

void PlanTransformController::updateZoomActions()
{
    m_zoomIn->setEnabled(m_maximumZoom > m_zoomLevel);
    m_zoomOut->setEnabled(m_zoomLevel > m_minimumZoom);
}

PlanZoomLevelAction::PlanZoomLevelAction(PlanTransformController* controller)
    : QWidgetAction(controller), m_controller(controller)
{
    connect(controller, &PlanTransformController::zoomLevelChanged, this,
            qOverload<double>(&PlanZoomLevelAction::onZoomChange));
}

void PlanZoomLevelAction::onZoomChange(double zoom)
{
    const QList<QWidget*> widgets = createdWidgets();
    for (QWidget* widget : widgets) {
        auto* box = qobject_cast<QComboBox*>(widget);
        if (!box || !box->lineEdit())
            continue;
        const bool blocked = box->blockSignals(true);
        box->lineEdit()->setText(zoomText(std::round(zoom)));
        box->blockSignals(blocked);
    }
}

void PlanZoomLevelAction::onZoomChange(const QString& text)
{
    bool ok = false;
    const double zoom = text.toDouble(&ok);
    if (ok)
        m_controller->setZoomLevel(zoom);
}

void PlanZoomLevelAction::onZoomChange()
{
    if (auto* edit = qobject_cast<QLineEdit*>(sender()))
        onZoomChange(edit->text());
}

QWidget* PlanZoomLevelAction::createWidget(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("zoomComboBox"));
    int current = -1;
    for (auto stop = m_controller->zoomStops.rbegin(); stop != m_controller->zoomStops.rend(); ++stop) {
        if (*stop == m_controller->zoomLevel())
            current = box->count();
        box->addItem(zoomText(*stop));
    }
    box->setEditable(true);
    box->setCompleter(nullptr);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setValidator(new QIntValidator(int(m_controller->minimumZoom()), int(m_controller->maximumZoom()), this));
    if (current >= 0)
        box->setCurrentIndex(current);
    else
        box->lineEdit()->setText(zoomText(m_controller->zoomLevel()));
    connect(box, &QComboBox::textActivated, this, qOverload<const QString&>(&PlanZoomLevelAction::onZoomChange));
    connect(box->lineEdit(), &QLineEdit::editingFinished, this, qOverload<>(&PlanZoomLevelAction::onZoomChange));
    return box;
}
