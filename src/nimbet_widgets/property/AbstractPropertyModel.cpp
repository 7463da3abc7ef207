#include "nimbet_widgets/property/AbstractPropertyModel.h"

AbstractPropertyModel::AbstractPropertyModel(QObject* parent) : QObject(parent) {}

QString AbstractPropertyModel::auxiliaryText(int) const
{
    return {};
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

QList<int> AbstractPropertyModel::propertyIds() const
{
    return {};
}

void AbstractPropertyModel::auxiliaryNotify(int) {}

void AbstractPropertyModel::emitValueChanged(int propertyId)
{
    emit valueChanged(propertyId, value(propertyId));
}

void AbstractPropertyModel::emitFlagsChanged(int propertyId)
{
    emit flagsChanged(propertyId, flags(propertyId));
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
    // Only the property id is taken from the source: the payload is read again through the proxy.
    m_sourceConnections.append(connect(m_source, &AbstractPropertyModel::valueChanged, this,
                                       [this](int propertyId, const QVariant&) {
                                           emit valueChanged(propertyId, value(propertyId));
                                       }));
    m_sourceConnections.append(connect(m_source, &AbstractPropertyModel::flagsChanged, this,
                                       [this](int propertyId, AbstractPropertyModel::Flags) {
                                           emit flagsChanged(propertyId, flags(propertyId));
                                       }));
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
