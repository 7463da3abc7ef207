#include "io_modules/IoMInstance.h"

#include "model/StreamSupport.h"

MODEL_REGISTER_CLASS(IoMInstance)

namespace {
constexpr quint16 ReservedValueSince = 142;
constexpr quint16 UserObjectIdFramedSince = 300;
} // namespace

void IoMInstance::read(InStream& in)
{
    const quint16 v = in.version();
    in >> m_moduleNumber;
    m_reservedValue = -4;
    if (v >= ReservedValueSince) {
        quint32 reserved = 0;
        in >> reserved;
        m_reservedValue = qint32(reserved);
    }
    Model::readMap(in, m_propertyValues);
    if (v >= UserObjectIdFramedSince) {
        Model::readRecord(in, m_userObjectId);
    } else {
        QString name;
        quint16 number = 0;
        in >> name >> number;
        m_userObjectId = UserObjectId(qint32(number), name);
    }
}

void IoMInstance::write(OutStream& out) const
{
    out << m_moduleNumber << quint32(m_reservedValue);
    Model::writeMap(out, m_propertyValues);
    Model::writeRecord(out, m_userObjectId);
}

QVariant IoMInstance::propertyValue(const QString& name) const
{
    const auto it = m_propertyValues.find(name);
    return it == m_propertyValues.end() ? QVariant() : it->second;
}

void IoMInstance::setPropertyValue(const QString& name, const QString& text)
{
    m_propertyValues.insert_or_assign(name, QVariant(text));
}

void IoMInstance::setPropertyValues(const IoMPropertyValues& values)
{
    if (&values != &m_propertyValues)
        m_propertyValues = values;
}
