#include "interface/InterfaceConfiguration.h"

#include "interface/InterfaceControl.h"
#include "interface/InterfacePage.h"
#include "interface/InterfaceTheme.h"
#include "model/StreamSupport.h"
#include "model/UserObjectId.h"

#include "archive/ArchiveAccess.h"

#include <algorithm>
#include <atomic>

MODEL_REGISTER_CLASS(InterfaceConfiguration)

namespace {

constexpr quint16 ResolutionSince = 373;
constexpr quint16 LastDroppedHeaderText = 101;
constexpr quint16 FontMapSince = 120;
constexpr quint16 LastDroppedEntries = 23;
constexpr quint16 FlippedSince = 30;

std::atomic<int> themeRevisionCounter{0};

} // namespace

InterfaceConfiguration::InterfaceConfiguration()
    : m_themeRevision(themeRevisionCounter.fetch_add(1))
{
}

void InterfaceConfiguration::renewThemeRevision()
{
    m_themeRevision = themeRevisionCounter.fetch_add(1);
}

void InterfaceConfiguration::setUserName(const QString& name)
{
    m_userName = singleLineName(name);
}

void InterfaceConfiguration::setOrientation(Interface::Orientation orientation)
{
    m_orientation = orientation;
    updateScreenSize();
}

void InterfaceConfiguration::setResolution(unsigned int a, unsigned int b)
{
    const quint16 first = quint16(a);
    const quint16 second = quint16(b);
    m_resolution[0] = std::max(first, second);
    m_resolution[1] = std::min(first, second);
    updateScreenSize();
}

void InterfaceConfiguration::updateScreenSize()
{
    if (m_orientation == Interface::Orientation::Landscape)
        m_screenSize = QSize(m_resolution[0], m_resolution[1]);
    else
        m_screenSize = QSize(m_resolution[1], m_resolution[0]);
}

quint32 InterfaceConfiguration::getFontId(Interface::FontSlot slot) const
{
    const auto it = m_fonts.find(quint8(slot));
    return it == m_fonts.end() ? 0xFFFFFFFFu : it->second;
}

void InterfaceConfiguration::setFontId(Interface::FontSlot slot, quint32 fontId)
{
    if (fontId == 0xFFFFFFFFu)
        m_fonts.erase(quint8(slot));
    else
        m_fonts.try_emplace(quint8(slot), fontId);
}

int InterfaceConfiguration::insertPage(quint32 pageId, int position)
{
    if (position < 0 || std::size_t(position) >= m_pageIds.size()) {
        m_pageIds.push_back(pageId);
        return int(m_pageIds.size()) - 1;
    }
    m_pageIds.insert(m_pageIds.begin() + position, pageId);
    return position;
}

int InterfaceConfiguration::removePage(quint32 pageId)
{
    const auto it = std::find(m_pageIds.begin(), m_pageIds.end(), pageId);
    if (it == m_pageIds.end())
        return -1;
    const int index = int(it - m_pageIds.begin());
    m_pageIds.erase(it);
    return index;
}

int InterfaceConfiguration::getPageIndex(quint32 pageId) const
{
    const auto it = std::find(m_pageIds.begin(), m_pageIds.end(), pageId);
    return it == m_pageIds.end() ? -1 : int(it - m_pageIds.begin());
}

void InterfaceConfiguration::swapPages(int a, int b)
{
    // Callers pass valid positions; anything else is ignored rather than touching memory.
    if (a < 0 || b < 0 || std::size_t(a) >= m_pageIds.size() || std::size_t(b) >= m_pageIds.size())
        return;
    std::swap(m_pageIds[std::size_t(a)], m_pageIds[std::size_t(b)]);
}

QString InterfaceConfiguration::maskedUnlockCode() const
{
    return QString(m_unlockCode.size(), QChar(0x2022));
}

void InterfaceConfiguration::read(InStream& in)
{
    const quint16 v = in.version();
    in.openTag(int(HeaderTypeId));
    quint8 orientation = 1;
    in >> m_userName >> orientation;
    m_orientation = Interface::Orientation(orientation);
    if (v >= ResolutionSince)
        in >> m_resolution[0] >> m_resolution[1];
    m_fonts.clear();
    if (v <= LastDroppedHeaderText) {
        QString dropped;
        in >> dropped;
    } else if (v < FontMapSince) {
        quint32 fontId = 0;
        in >> fontId;
        if (fontId != 0xFFFFFFFFu)
            m_fonts[0] = fontId;
    }
    if (v >= FontMapSince) {
        quint8 count = 0;
        in >> count;
        for (quint8 i = 0; i < count; ++i) {
            quint8 slot = 0;
            quint32 fontId = 0;
            in >> slot >> fontId;
            in.checkRead();
            m_fonts[slot] = fontId;
        }
    }
    in.closeTag(int(HeaderTypeId));
    updateScreenSize();

    in >> m_userNumber >> m_themeId;
    Model::readVector(in, m_pageIds);
    Model::readSet(in, m_pageSwitcherIds);
    in >> m_defaultPageId;
    if (v <= LastDroppedEntries) {
        quint16 count = 0;
        in >> count;
        for (quint16 i = 0; i < count; ++i) {
            quint8 a = 0;
            quint32 b = 0;
            quint8 c = 0;
            in >> a >> b >> c;
            in.checkRead();
        }
    }
    quint8 function = 0;
    in >> m_unlockCode >> function >> m_lockTimeout;
    m_unlockFunction = Interface::ButtonFunction(function);
    if (v >= FlippedSince)
        in >> m_orientationFlipped;
    else
        m_orientationFlipped = false;
}

void InterfaceConfiguration::write(OutStream& out) const
{
    out.openTag(int(HeaderTypeId), true);
    out << m_userName << quint8(m_orientation) << m_resolution[0] << m_resolution[1];
    out << quint8(m_fonts.size());
    for (const auto& [slot, fontId] : m_fonts)
        out << slot << fontId;
    out.closeTag(int(HeaderTypeId));
    out << m_userNumber << m_themeId;
    Model::writeVector(out, m_pageIds);
    Model::writeSet(out, m_pageSwitcherIds);
    out << m_defaultPageId << m_unlockCode << quint8(m_unlockFunction) << m_lockTimeout << m_orientationFlipped;
}

InterfaceConfiguration::StartupSkins InterfaceConfiguration::getStartupSkins() const
{
    StartupSkins result(new StartupSkins::element_type);
    const Archive::ConstObjectPtr<InterfaceTheme> theme(Archive::getObject(InterfaceThemeArrayId, m_themeId));
    if (!theme)
        return result;
    for (quint32 pageId : m_pageIds) {
        const Archive::ConstObjectPtr<InterfacePage> page(Archive::getObject(InterfacePageArrayId, pageId));
        if (!page)
            continue;
        for (quint32 controlId : page->getControlIds()) {
            const Archive::ConstObjectPtr<InterfaceControl> control(
                Archive::getObject(InterfaceControlArrayId, controlId));
            if (!control || control->getStartupSkin().isEmpty())
                continue;
            const Interface::ThemedItemType type = Interface::themedItemTypeForControl(control->controlType());
            if (const InterfaceSkin* skin = theme->getSkin(type, control->getStartupSkin()))
                result->emplace(type, QSharedPointer<const InterfaceSkin>(new InterfaceSkin(*skin)));
        }
    }
    return result;
}
