#pragma once
// The project file header (the short fixed record in front of the compressed working folder),
// the build information each saved project database carries, and the database configurations
// with which the programs create their project databases.

#include "archive/Database.h"
#include "nimbet_core/SoftwareVersion.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUuid>

class QIODevice;

struct ProjectFileHeader {
    static constexpr quint32 Magic = 0x4D6F6C74; // "Molt"
    static constexpr qint16 CurrentFormatVersion = 4;
    static constexpr int CurrentLength = 29;
    // Results of read besides the header length.
    static constexpr int Refused = -1;
    static constexpr int Truncated = -2;

    // Origins this program writes.
    static constexpr qint8 EditorOrigin = 1;
    static constexpr qint8 ControllerOrigin = 4;

    qint16 formatVersion = 0;
    QUuid identity;
    qint8 origin = 0;
    qint32 provenanceNumber = 0;
    qint8 productKind = 0;
    qint8 productFlag = 0;

    ProjectFileHeader() = default;
    ProjectFileHeader(qint8 kind, qint8 flag) : productKind(kind), productFlag(flag) {}

    // Writes the 29 bytes of format version 4 at the device's position.
    bool write(QIODevice* device) const;
    // Reads a header at the device's position: its length, Truncated when the input ends early,
    // or Refused with the reason in error.
    int read(QIODevice* device, QString& error);
};

struct BuildInfo {
    static constexpr qint32 CurrentRecordVersion = 2;

    qint32 recordVersion = 0;
    SoftwareVersion version;
    QString commit;
    QString buildDate; // English "MMM d yyyy"

    // This build's record.
    static BuildInfo current();
    // This build's time of day, "hh:mm:ss", for the about box.
    static QString buildTime();

    // Writes this build's record into target from its first byte.
    static void write(QByteArray& target);
    // Fields the record's version does not cover stay empty; so does everything after the end
    // of the bytes.
    static BuildInfo read(const QByteArray& bytes);
    QByteArray toBytes() const;
};

Archive::DatabaseConfig makeBrevixDatabaseConfig(int interval, int interval2);
Archive::DatabaseConfig makeVaskDatabaseConfig(int interval, int interval2);
