#include "nimbet_core/NodeKey.h"

#include "nimbet_core/ProductCatalogue.h"
#include "nimbet_core/third_party_devices/DeviceTypeNames.h"

#include <QtCore/QDebug>

namespace {

bool isMakersModel(unsigned model)
{
    return (model >= 1 && model <= 10) || (model >= 101 && model <= 119);
}

} // namespace

bool NodeKey::hasDeviceType() const
{
    if (m_type.index() == 0)
        return std::get<0>(m_type) != NoControllerType;
    return m_type.index() == 1 && std::get<1>(m_type) != NoDeviceType;
}

bool NodeKey::isShownInNetworkView() const
{
    if (m_type.index() == 1)
        return true;
    if (m_type.index() != 0)
        return false;
    const unsigned m = std::get<0>(m_type);
    return (m >= 1 && m <= 9 && m != 7) || (m >= 101 && m <= 119 && (m < 111 || m > 113));
}

bool NodeKey::isSecondGroupModel() const
{
    if (m_type.index() != 0)
        return false;
    const unsigned m = std::get<0>(m_type);
    return m == 7 || m == 10 || (m >= 111 && m <= 115);
}

bool NodeKey::isControllerOrKnownDevice() const
{
    if (m_type.index() == 0)
        return isControllerModel(std::get<0>(m_type));
    return m_type.index() == 1 && ThirdPartyDevices::isKnownDeviceType(std::get<1>(m_type));
}

QString NodeKey::getTypeName(int style, int variant) const
{
    if (m_type.index() == 1)
        return ThirdPartyDevices::deviceTypeName(std::get<1>(m_type), style == 1);
    const ProductModel model = std::get<0>(m_type);
    if (style == 255)
        return productModelName(model, kNoEdition, false);
    return productModelName(model, EditionIndex(variant), style == 1);
}

QString NodeKey::getDisplayName(int style) const
{
    return getTypeName(style) + QStringLiteral(" (") + m_text + QLatin1Char(')');
}

QString NodeKey::getManufacturerName(int style, int variant) const
{
    if (m_type.index() == 1)
        return ThirdPartyDevices::deviceManufacturerName(std::get<1>(m_type));
    if (!isMakersModel(std::get<0>(m_type)))
        return QStringLiteral("Unknown Manufacturer");
    return editionManufacturerName(EditionIndex(variant), style == 1 ? 1 : 0);
}

QDebug operator<<(QDebug debug, const NodeKey& key)
{
    QDebugStateSaver saver(debug);
    const unsigned type = key.type().index() == 0 ? std::get<0>(key.type()) : std::get<1>(key.type());
    debug.nospace() << "NodeKey(" << key.type().index() << ':' << type << ", " << key.text() << ')';
    return debug;
}

bool NodeKey::isNull() const
{
    const bool noType = m_type.valueless_by_exception() || (m_type.index() == 0 && std::get<0>(m_type) == NoControllerType)
        || (m_type.index() == 1 && std::get<1>(m_type) == NoDeviceType);
    return noType && m_text.isEmpty();
}

int NodeKey::compare(const NodeKey& a, const NodeKey& b)
{
    // A type left without an alternative (a failed assignment) orders before every type that
    // holds one; two such types are equal and the text decides.
    const bool aNone = a.m_type.valueless_by_exception();
    const bool bNone = b.m_type.valueless_by_exception();
    if (aNone != bNone)
        return aNone ? -1 : 1;
    if (!aNone) {
        if (a.m_type.index() != b.m_type.index())
            return a.m_type.index() < b.m_type.index() ? -1 : 1;
        const unsigned va = a.m_type.index() == 0 ? std::get<0>(a.m_type) : std::get<1>(a.m_type);
        const unsigned vb = b.m_type.index() == 0 ? std::get<0>(b.m_type) : std::get<1>(b.m_type);
        if (va != vb)
            return va < vb ? -1 : 1;
    }
    // By UTF-16 code unit, without locale rules; a proper prefix orders first.
    const int text = QString::compare(a.m_text, b.m_text, Qt::CaseSensitive);
    return text < 0 ? -1 : text > 0 ? 1 : 0;
}
