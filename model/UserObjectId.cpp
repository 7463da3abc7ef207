#include "model/UserObjectId.h"

#include "model/StreamSupport.h"

MODEL_REGISTER_RECORD(UserObjectId)

QString singleLineName(const QString& name)
{
    QString single = name;
    single.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return single;
}

void UserObjectId::read(InStream& in)
{
    quint32 number = 0;
    in >> number >> m_name;
    m_number = qint32(number);
}

void UserObjectId::write(OutStream& out) const
{
    out << quint32(m_number) << m_name;
}

void UserObjectId::readInOwner(InStream& in, quint16 framedSince, FlatOrder order)
{
    if (in.version() >= framedSince) {
        Model::readRecord(in, *this);
        return;
    }
    quint32 number = 0;
    QString name;
    if (order == FlatOrder::NumberFirst)
        in >> number >> name;
    else
        in >> name >> number;
    *this = UserObjectId(qint32(number), name);
}

void UserObjectId::writeInOwner(OutStream& out) const
{
    Model::writeRecord(out, *this);
}
