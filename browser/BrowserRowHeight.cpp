#include "browser/BrowserRowHeight.h"

#include "appengine/BrevixOperations.h"
#include "archive/ArchiveAccess.h"
#include "model/ObjectLookup.h"
#include "model/PanelStates.h"
#include "model/ViewStates.h"
#include "src/painting/DpiScaled.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QWheelEvent>

#include <algorithm>
#include <cmath>

BrowserRowHeight::BrowserRowHeight(QObject* parent) : QObject(parent)
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(SaveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &BrowserRowHeight::save);
}

int BrowserRowHeight::rowHeight(int heightClass) const
{
    return int(std::trunc(m_base * (heightClass == AudioClass ? m_audio : m_normal)));
}

int BrowserRowHeight::minimumRowHeight() const { return int(std::trunc(m_base * std::min(m_normal, m_audio))); }

void BrowserRowHeight::setBaseFromFont(const QFont& font)
{
    const double h = std::max(double(dpiScaled(20)), QFontMetricsF(font).height());
    if (h == m_base)
        return;
    m_base = h;
    emit rowHeightChanged();
}

void BrowserRowHeight::wheelZoom(const QWheelEvent& event, int heightClass)
{
    if (m_target == NotChosen)
        m_target = heightClass == AudioClass ? AudioRows : NormalRows;
    // Eighths of a degree to whole degrees, halves away from zero.
    const QPoint angle = event.angleDelta();
    const long dx = std::lround(angle.x() * 0.125);
    const long dy = std::lround(angle.y() * 0.125);
    if (dx == 0 && dy == 0)
        return;
    const double change = double(std::lround(double(dy) / 15.0)) * FactorStep;
    double& factor = m_target == AudioRows ? m_audio : m_normal;
    const double next = std::clamp(factor + change, MinimumFactor, MaximumFactor);
    if (next == factor)
        return;
    factor = next;
    emit rowHeightChanged();
    if (!m_saveTimer.isActive())
        m_saveTimer.start();
}

double BrowserRowHeight::sanitisedFactor(double stored, double fallback)
{
    if (std::isnan(stored))
        return fallback;
    // Infinities clamp to the nearer end like any other value out of range.
    return std::clamp(stored, MinimumFactor, MaximumFactor);
}

void BrowserRowHeight::loadFactors()
{
    const auto state = Model::findObjectOf<BrowserState>(ViewStateIndex::ArrayId, ViewStateIndex::Browser);
    if (!state)
        return;
    m_normal = sanitisedFactor(state->firstRowScaleFactor, MinimumFactor);
    m_audio = sanitisedFactor(state->secondRowScaleFactor, DefaultAudioFactor);
}

void BrowserRowHeight::flushPending()
{
    if (!m_saveTimer.isActive())
        return;
    m_saveTimer.stop();
    save();
}

void BrowserRowHeight::stopSaving() { m_saveTimer.stop(); }

void BrowserRowHeight::save() { BrevixOperations::setBrowserRowScaleFactors(m_normal, m_audio); }
