#include "programming/ElementPreset.h"

#include "archive/BinaryStream.h"
#include "os/DurableSave.h"
#include "archive/Stream.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QtEndian>

#include <stdexcept>

void ElementPreset::read(InStream& in)
{
    in >> name >> id;
    parameters.read(in);
}

void ElementPreset::write(OutStream& out) const
{
    out << name << id;
    parameters.write(out);
}

void ElementPreset::save(const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("Cannot write the preset file %1: %2")
                                     .arg(path, file.errorString())
                                     .toStdString());
    uchar magic[4];
    qToBigEndian(FileMagic, magic);
    file.write(reinterpret_cast<const char*>(magic), 4);
    {
        BinaryOutStream out(CurrentStreamVersion);
        out.setDevice(&file);
        write(out);
    }
    if (!DurableSave::commit(file))
        throw std::runtime_error(QStringLiteral("Cannot write the preset file %1: %2")
                                     .arg(path, file.errorString())
                                     .toStdString());
}

ElementPreset ElementPreset::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Cannot open the preset file %1: %2").arg(path, file.errorString()).toStdString());
    uchar magic[4];
    if (file.read(reinterpret_cast<char*>(magic), 4) != 4 || qFromBigEndian<quint32>(magic) != FileMagic)
        throw std::runtime_error(QStringLiteral("%1 is not a preset file").arg(path).toStdString());
    BinaryInStream in;
    in.setDevice(&file);
    in.setVersion(CurrentStreamVersion);
    ElementPreset preset;
    preset.read(in);
    in.checkRead();
    return preset;
}
