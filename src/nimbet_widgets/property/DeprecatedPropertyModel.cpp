#include "nimbet_widgets/property/DeprecatedPropertyModel.h"

namespace Deprecated {

AbstractPropertyModel::AbstractPropertyModel(QObject* parent) : QObject(parent) {}

QString AbstractPropertyModel::auxiliaryText(int) const
{
    return {};
}

int AbstractPropertyModel::propertyCount() const
{
    return int(m_validBits.size());
}

QVariant AbstractPropertyModel::value(int) const
{
    return {};
}

bool AbstractPropertyModel::setValue(int, const QVariant&)
{
    return false;
}

bool AbstractPropertyModel::applyDelta(int, const QVariant&)
{
    return false;
}

AbstractPropertyModel::Flags AbstractPropertyModel::flags(int) const
{
    return Flags(Editable | Enabled);
}

int AbstractPropertyModel::auxiliaryValue(int) const
{
    return 0;
}

void AbstractPropertyModel::auxiliaryNotify(int) {}

void AbstractPropertyModel::emitValueChanged(int propertyId)
{
    emit valueChanged(propertyId, value(propertyId));
}

bool AbstractPropertyModel::hasValue(int propertyId) const
{
    return propertyId >= 0 && propertyId < m_validBits.size() && m_validBits.testBit(propertyId);
}

bool AbstractPropertyModel::isEditable(int propertyId) const
{
    return propertyId >= 0 && propertyId < m_editableBits.size() && m_editableBits.testBit(propertyId);
}

void AbstractPropertyModel::resizeProperties(int count)
{
    m_validBits.resize(std::max(0, count));
    m_editableBits.resize(std::max(0, count));
}

void AbstractPropertyModel::setHasValue(int propertyId, bool on)
{
    if (propertyId >= 0 && propertyId < m_validBits.size())
        m_validBits.setBit(propertyId, on);
}

void AbstractPropertyModel::setEditable(int propertyId, bool on)
{
    if (propertyId >= 0 && propertyId < m_editableBits.size())
        m_editableBits.setBit(propertyId, on);
}

AbstractProxyPropertyModel::AbstractProxyPropertyModel(QObject* parent) : AbstractPropertyModel(parent) {}

void AbstractProxyPropertyModel::setSourceModel(AbstractPropertyModel* source)
{
    if (source == m_source)
        return;
    if (m_source) {
        for (const auto& connection : std::as_const(m_sourceConnections))
            disconnect(connection);
        m_sourceConnections.clear();
    }
    m_source = source;
    if (!m_source)
        return;
    // The slots are reached through the virtual call, so a subclass's override is what runs.
    m_sourceConnections.append(connect(m_source, &AbstractPropertyModel::valueChanged, this,
                                       [this](int propertyId, const QVariant&) { emitValueChanged(propertyId); }));
    m_sourceConnections.append(connect(m_source, &AbstractPropertyModel::flagsChanged, this,
                                       [this](int propertyId, Flags) { emitFlagsChanged(propertyId); }));
}

void AbstractProxyPropertyModel::emitValueChanged(int propertyId)
{
    AbstractPropertyModel::emitValueChanged(propertyId);
}

void AbstractProxyPropertyModel::emitFlagsChanged(int propertyId)
{
    emit flagsChanged(propertyId, flags(propertyId));
}

QString AbstractProxyPropertyModel::auxiliaryText(int propertyId) const
{
    return m_source ? m_source->auxiliaryText(propertyId) : QString();
}

QVariant AbstractProxyPropertyModel::value(int propertyId) const
{
    return m_source ? m_source->value(propertyId) : QVariant();
}

bool AbstractProxyPropertyModel::setValue(int propertyId, const QVariant& newValue)
{
    return m_source && m_source->setValue(propertyId, newValue);
}

bool AbstractProxyPropertyModel::applyDelta(int propertyId, const QVariant& delta)
{
    return m_source && m_source->applyDelta(propertyId, delta);
}

AbstractPropertyModel::Flags AbstractProxyPropertyModel::flags(int propertyId) const
{
    return m_source ? m_source->flags(propertyId) : Flags();
}

int AbstractProxyPropertyModel::auxiliaryValue(int propertyId) const
{
    return m_source ? m_source->auxiliaryValue(propertyId) : 0;
}

void AbstractProxyPropertyModel::auxiliaryNotify(int propertyId)
{
    if (m_source)
        m_source->auxiliaryNotify(propertyId);
}

} // namespace Deprecated
