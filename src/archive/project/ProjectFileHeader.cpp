#include "archive/project/ProjectFileHeader.h"

#include "archive/Stream.h"
#include "nimbet_core/BuildValues.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QIODevice>

namespace {

constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_5_15;

QString tr(const char* text) { return QCoreApplication::translate("QObject", text); }

// Maps the stream status after a read to a header result: 0 fine, else the result to return.
int statusResult(const QDataStream& in, QString& error)
{
    switch (in.status()) {
    case QDataStream::Ok: return 0;
    case QDataStream::ReadPastEnd: return ProjectFileHeader::Truncated;
    default:
        error = tr("Error parsing file header");
        return ProjectFileHeader::Refused;
    }
}

} // namespace

bool ProjectFileHeader::write(QIODevice* device) const
{
    QDataStream out(device);
    out.setVersion(kStreamVersion);
    out << Magic << CurrentFormatVersion;
    const QByteArray id = identity.toRfc4122();
    out.writeRawData(id.constData(), id.size());
    out << origin << provenanceNumber << productKind << productFlag;
    return true;
}

int ProjectFileHeader::read(QIODevice* device, QString& error)
{
    QDataStream in(device);
    in.setVersion(kStreamVersion);
    quint32 magic = 0;
    in >> magic;
    if (const int r = statusResult(in, error))
        return r;
    if (magic != Magic) {
        error = tr("Unrecognised file format");
        return Refused;
    }
    in >> formatVersion;
    if (const int r = statusResult(in, error))
        return r;
    if (quint16(formatVersion) >= 5) {
        error = tr("File format is too new");
        return Refused;
    }
    char id[16];
    const int got = in.readRawData(id, 16);
    if (got < 0) {
        error = tr("Error parsing file header");
        return Refused;
    }
    if (got < 16)
        return Truncated;
    identity = QUuid::fromRfc4122(QByteArrayView(id, 16));
    if (formatVersion == 0) {
        productKind = 1;
        productFlag = 0;
        return 22;
    }
    in >> origin;
    if (const int r = statusResult(in, error))
        return r;
    if (formatVersion == 1) {
        productKind = 1;
        productFlag = 0;
        return 23;
    }
    in >> provenanceNumber;
    if (const int r = statusResult(in, error))
        return r;
    if (formatVersion == 2) {
        productKind = 1;
        productFlag = 0;
        return 27;
    }
    in >> productKind;
    if (const int r = statusResult(in, error))
        return r;
    if (formatVersion == 3) {
        productFlag = productKind == 2 ? 1 : 0;
        return 28;
    }
    in >> productFlag;
    if (const int r = statusResult(in, error))
        return r;
    return 29;
}

BuildInfo BuildInfo::current()
{
    BuildInfo info;
    info.recordVersion = CurrentRecordVersion;
    info.version = SoftwareVersion::currentVersion();
    info.commit = QString::fromLatin1(BuildValues::commit());
    info.buildDate = QString::fromLatin1(BuildValues::buildDate());
    return info;
}

QString BuildInfo::buildTime() { return QString::fromLatin1(BuildValues::buildTime()); }

QByteArray BuildInfo::toBytes() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << recordVersion << SoftwareVersion::byteArrayFromVersion(version);
    if (recordVersion >= 1)
        out << commit;
    if (recordVersion >= 2)
        out << buildDate;
    return bytes;
}

void BuildInfo::write(QByteArray& target)
{
    const QByteArray bytes = current().toBytes();
    if (target.size() < bytes.size())
        target.resize(bytes.size());
    std::memcpy(target.data(), bytes.constData(), size_t(bytes.size()));
}

BuildInfo BuildInfo::read(const QByteArray& bytes)
{
    BuildInfo info;
    QDataStream in(bytes);
    in.setVersion(kStreamVersion);
    QByteArray version;
    in >> info.recordVersion >> version;
    if (in.status() != QDataStream::Ok)
        return BuildInfo();
    info.version = SoftwareVersion::versionFromByteArray(version);
    if (info.recordVersion >= 1) {
        in >> info.commit;
        if (in.status() != QDataStream::Ok)
            info.commit.clear();
    }
    if (info.recordVersion >= 2 && in.status() == QDataStream::Ok) {
        in >> info.buildDate;
        if (in.status() != QDataStream::Ok)
            info.buildDate.clear();
    }
    return info;
}

namespace {

Archive::DatabaseConfig makeConfig(const char* application, const char* headerFile, int interval, int interval2)
{
    Archive::DatabaseConfig config;
    config.applicationName = QString::fromLatin1(application);
    config.singleFile = false;
    config.binaryStreams = true;
    config.binaryFileExtension = QStringLiteral("molt");
    config.textFileExtension = QStringLiteral("moltt");
    config.headerFileName = QString::fromLatin1(headerFile);
    config.streamVersion = CurrentStreamVersion;
    config.autoSaveInterval = interval;
    config.secondAutoSaveInterval = interval2;
    return config;
}

} // namespace

Archive::DatabaseConfig makeBrevixDatabaseConfig(int interval, int interval2)
{
    return makeConfig("Brevix", ".brevix_project", interval, interval2);
}

Archive::DatabaseConfig makeVaskDatabaseConfig(int interval, int interval2)
{
    return makeConfig("Vask", ".vask_project", interval, interval2);
}
