#pragma once
// One imported DMX recording of the project (array 55): its name, what the recording's metadata
// says, the UUID naming its unpacked folder, the project resource holding the file, and the
// output mapping routing each recorded universe to a project universe.

#include "archive/ObjectBase.h"
#include "archive/project/DmxRecordingIdentity.h"
#include "archive/project/ModelInterfaces.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <boost/dynamic_bitset.hpp>

#include <map>

class InStream;
class OutStream;

class DmxRecording : public Archive::ObjectBase,
                     public ProjectModel::ResourceReference,
                     public ProjectModel::DmxRecordingIdentity {
public:
    static constexpr quint32 ArchiveTypeId = 621;
    static constexpr quint32 ArrayId = 55;
    // Mapping values: a project universe id (below the universe array's capacity), or these.
    static constexpr qint32 MatchByKey = -1;
    static constexpr qint32 NoOutput = -2;
    static constexpr quint16 NoUniverse = 0xffff;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    DmxRecording* clone() const override { return new DmxRecording(*this); }

    const QString& getUserName() const { return name; }
    // Stored as given, line feeds included.
    void setUserName(const QString& text) { name = text; }

    bool hasUniverse(quint16 universe) const;
    // Only for a recorded universe.
    void setOutputUniverse(quint16 universe, qint32 value);
    void clearOutputUniverse(quint16 universe);
    // MatchByKey when there is no entry.
    qint32 outputUniverse(quint16 universe) const;
    // The lowest recorded universe mapped to the value, NoUniverse when none.
    quint16 recordedUniverseFor(qint32 value) const;
    bool isOutputUniverse(qint32 value) const;
    // Drops every entry with the value (a project universe was deleted).
    void removeOutputUniverse(qint32 value);

    // ProjectModel::ResourceReference
    QUuid resourceUuid() const override { return resourceId; }
    QString resourcePath() const override { return filePath; }
    void setResourceUuid(const QUuid& uuid) override { resourceId = uuid; }
    void setResourcePath(const QString& path) override { filePath = path; }
    QString resourceOwnerName() const override { return name; }

    // ProjectModel::DmxRecordingIdentity: what the usage index files of a recording.
    QUuid recordingUuid() const override { return recordingId; }
    boost::dynamic_bitset<unsigned long> outputUniverses() const override;

    QString name;
    QString description;
    quint64 duration = 0; // milliseconds
    quint16 protocol = 0xffff;
    boost::dynamic_bitset<unsigned long> universes;
    double frameRate = 0.0;
    QUuid recordingId;
    QUuid resourceId;
    QString filePath;
    std::map<quint16, qint32> outputMapping;
};

// The name, or from the file path the complete base name (or the whole file name); empty for -1
// or a missing recording. *fromFile tells which.
QString dmxRecordingDisplayName(qint32 id, bool completeBaseName, bool* fromFile = nullptr, int databaseId = 0);

// The first project universe whose key matches, -2 when none.
qint32 findUniverseByKey(quint16 protocolType, quint32 number, quint16 port, int databaseId = 0);
// The project universe a recorded universe plays to (-2: none).
qint32 dmxRecordingProjectUniverse(const DmxRecording& recording, quint16 universe, int databaseId = 0);
// One bit per project universe id (10500) the recording plays to.
boost::dynamic_bitset<unsigned long> dmxRecordingUniverseUsage(const DmxRecording& recording, int databaseId = 0);
// The recorded universe that plays to a project universe, 0xffff when none.
quint16 dmxRecordingRecordedUniverse(const DmxRecording& recording, qint32 universeId, int databaseId = 0);
