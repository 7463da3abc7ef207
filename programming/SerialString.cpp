#include "programming/SerialString.h"

#include "archive/Stream.h"
#include "model/StreamSupport.h"

#include <QtCore/QString>

MODEL_REGISTER_RECORD(SerialString)
MODEL_REGISTER_RECORD(TriggerWildcard)

void TriggerWildcard::read(InStream& in)
{
    in >> kind >> position >> length;
    extra = 0;
    if (in.version() >= 87)
        in >> extra;
    in >> variable;
}

void TriggerWildcard::write(OutStream& out) const
{
    out << kind << position << length << extra << variable;
}

void SerialString::convertLatin1ToUtf8()
{
    const QByteArray utf8 = QString::fromLatin1(toByteArray()).toUtf8();
    bytes.assign(utf8.begin(), utf8.end());
}

void SerialString::read(InStream& in)
{
    Model::readVector(in, bytes);
    Model::readVector(in, wildcards);
}

void SerialString::write(OutStream& out) const
{
    Model::writeVector(out, bytes);
    Model::writeVector(out, wildcards);
}
