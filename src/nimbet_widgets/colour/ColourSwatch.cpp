#include "nimbet_widgets/colour/ColourSwatch.h"

#include <algorithm>

namespace {
ColourSwatch* s_activeSwatch = nullptr;
} // namespace

ColourSwatch::ColourSwatch(QObject* parent)
    : QObject(parent)
{
    RGBData::registerMetaTypes();
}

ColourSwatch::~ColourSwatch()
{
    deactivate();
}

void ColourSwatch::setSize(unsigned int n)
{
    if (n == m_size)
        return;
    m_size = n;
    m_colours.resize(n, RGBData());
    emit swatchChanged();
}

void ColourSwatch::addColour(const RGBData& colour)
{
    if (!m_colours.empty() && m_colours.front() == colour)
        return;
    const auto found = std::find(m_colours.begin(), m_colours.end(), colour);
    if (found != m_colours.end())
        m_colours.erase(found);
    m_colours.push_front(colour);
    if (m_colours.size() > m_size)
        m_colours.pop_back();
    emit swatchChanged();
}

void ColourSwatch::activate()
{
    if (s_activeSwatch == this)
        return;
    s_activeSwatch = this;
    emit activeSwatchChanged();
}

void ColourSwatch::deactivate()
{
    if (s_activeSwatch != this)
        return;
    s_activeSwatch = nullptr;
    emit activeSwatchChanged();
}

ColourSwatch* ColourSwatch::activeSwatch()
{
    return s_activeSwatch;
}
