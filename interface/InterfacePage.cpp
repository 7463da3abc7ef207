#include "interface/InterfacePage.h"

#include "model/StreamSupport.h"

#include "archive/ArchiveAccess.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <set>

MODEL_REGISTER_RECORD(NavigationButtons)
MODEL_REGISTER_CLASS(InterfacePage)
MODEL_REGISTER_CLASS(InterfaceFont)

namespace {
constexpr quint16 LastDroppedInt = 40;
constexpr quint16 UserNumberSince = 3;
constexpr quint16 ControlVectorSince = 440;
constexpr quint16 FontSlotSince = 120;
} // namespace

void NavigationButtons::read(InStream& in)
{
    quint8 p = 0;
    quint8 a = 0;
    in >> p >> a;
    position = Interface::Position(p);
    alignment = Interface::Alignment(a);
    std::vector<quint8> bytes;
    Model::readVector(in, bytes);
    functions.clear();
    for (quint8 b : bytes)
        functions.push_back(Interface::ButtonFunction(b));
}

void NavigationButtons::write(OutStream& out) const
{
    out << quint8(position) << quint8(alignment);
    std::vector<quint8> bytes;
    for (Interface::ButtonFunction f : functions)
        bytes.push_back(quint8(f));
    Model::writeVector(out, bytes);
}

void InterfacePage::setBackgroundColour(const QString& colour)
{
    m_backgroundColour = colour;
    m_backgroundGradient = Gradient();
    m_gradientRotation = 0xFFFFFFFFu;
}

void InterfacePage::setBackgroundGradient(const Gradient& gradient)
{
    m_backgroundGradient = gradient;
    if (m_gradientRotation == 0xFFFFFFFFu)
        m_gradientRotation = 0;
    if (gradient.isNull())
        m_backgroundColour = QStringLiteral("#ffffff");
    else
        m_backgroundColour.clear();
}

void InterfacePage::setBackground(const QString& colour, const Gradient& gradient, quint32 rotation)
{
    m_backgroundColour = colour;
    m_backgroundGradient = gradient;
    m_gradientRotation = rotation;
}

void InterfacePage::addControl(quint32 controlId)
{
    if (std::find(m_controlIds.begin(), m_controlIds.end(), controlId) == m_controlIds.end())
        m_controlIds.push_back(controlId);
}

void InterfacePage::removeControl(quint32 controlId)
{
    const auto it = std::find(m_controlIds.begin(), m_controlIds.end(), controlId);
    if (it != m_controlIds.end())
        m_controlIds.erase(it);
}

void InterfacePage::read(InStream& in)
{
    if (in.version() >= UserObjectId::FramedSince) {
        Model::readRecord(in, m_userObjectId);
    } else {
        QString name;
        quint32 number = 0;
        in >> name;
        if (in.version() >= UserNumberSince)
            in >> number;
        m_userObjectId = UserObjectId(qint32(number), name);
    }
    if (in.version() <= LastDroppedInt) {
        qint32 dropped = 0;
        in >> dropped;
    }
    in >> m_iconKey >> m_backgroundColour;
    m_backgroundGradient.read(in);
    quint8 scaling = 0;
    in >> m_gradientRotation >> m_backgroundImageKey >> scaling;
    m_backgroundImageScaling = Interface::Scaling(scaling);
    if (in.version() >= ControlVectorSince) {
        Model::readVector(in, m_controlIds);
    } else {
        std::set<quint32> ids;
        Model::readSet(in, ids);
        m_controlIds.assign(ids.begin(), ids.end());
    }
    in >> m_pageSwitcherId >> m_configurationId >> m_layoutName;
    Model::readRecord(in, m_navigationButtons);
}

void InterfacePage::write(OutStream& out) const
{
    m_userObjectId.writeInOwner(out);
    out << m_iconKey << m_backgroundColour;
    m_backgroundGradient.write(out);
    out << m_gradientRotation << m_backgroundImageKey << quint8(m_backgroundImageScaling);
    Model::writeVector(out, m_controlIds);
    out << m_pageSwitcherId << m_configurationId << m_layoutName;
    Model::writeRecord(out, m_navigationButtons);
}

QString interfacePageDisplayName(quint32 pageId, bool* generated)
{
    if (pageId == 0xFFFFFFFFu)
        return {};
    const Archive::ConstObjectPtr<InterfacePage> page(Archive::getObject(InterfacePageArrayId, pageId));
    return page ? interfacePageDisplayName(*page, generated) : QString();
}

QString interfacePageDisplayName(const InterfacePage& page, bool* generated)
{
    if (!page.getUserName().isEmpty()) {
        if (generated)
            *generated = false;
        return page.getUserName();
    }
    if (generated)
        *generated = true;
    return QCoreApplication::translate("InterfacePage", "Page %1").arg(page.getUserNumber());
}

void InterfaceFont::read(InStream& in)
{
    in >> m_family >> m_number;
    if (in.version() >= FontSlotSince)
        in >> m_slot;
    else
        m_slot = 0;
    in >> m_resourceId >> m_path;
}

void InterfaceFont::write(OutStream& out) const
{
    out << m_family << m_number << m_slot << m_resourceId << m_path;
}
