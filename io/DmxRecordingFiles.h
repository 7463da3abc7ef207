#pragma once
// DMX recording files (".vqrec"): a 22-byte header (magic, version, recording UUID) followed by
// a gzip-compressed tar archive of a JSON "metadata" entry and one frame file per recorded
// universe under "recording/". A recording is unpacked below the project's working folder
// ("dmx_recordings/{uuid}") and read back by time; the writing side appends frames, estimates
// the frame rate and writes the metadata.
//
// Recording files come from outside: the unpacking stays inside the recording's folder (no
// "..", absolute paths or links), is bounded in entry count and size, and goes through a
// temporary folder, so a bad file never replaces a recording that was unpacked before.

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <boost/dynamic_bitset.hpp>

#include <array>
#include <limits>
#include <map>
#include <memory>

class QIODevice;

using DmxUniverseSet = boost::dynamic_bitset<unsigned long>;

namespace DmxRecordingFormat {
inline constexpr quint32 Magic = 0x43616765;
inline constexpr int HeaderSize = 22;
inline constexpr int ChannelCount = 512;
// One hex record line: two digits per channel and the line feed.
inline constexpr int RecordLineSize = ChannelCount * 2 + 1;
// Universe numbers 0 to 65534.
inline constexpr int UniverseBits = 65535;
inline constexpr quint16 ProtocolArtNet = 4;
inline constexpr quint16 ProtocolSacn = 16;
inline constexpr quint16 ProtocolRandom = 0xffff;
} // namespace DmxRecordingFormat

class DmxRecordProjectHeader {
public:
    // Version 0 and a fresh random UUID.
    DmxRecordProjectHeader();

    // From the device's current position: 22 on success, -2 when the data ends early (error
    // untouched), -1 with the error text set otherwise.
    int read(QIODevice* device, QString* error);
    // Magic, version 0 and the UUID.
    bool write(QIODevice* device) const;

    qint16 version = 0;
    QUuid uuid;
};

QString dmxRecordingProtocolName(quint16 protocol);
quint16 parseDmxRecordingProtocol(const QString& text);

class DmxRecordingMetadata {
public:
    DmxRecordingMetadata();

    QByteArray toJson() const;
    // True when the file parsed as JSON (even when it is not an object). Universe numbers
    // outside 0 to 65534 are skipped.
    bool load(const QString& path);

    void clear();
    void clearKeepingDescription();
    bool hasProtocol() const { return protocol != 0; }
    void setUniverses(const DmxUniverseSet& set);
    double frameRate(quint16 universe) const;
    double maxFrameRate() const;
    // Adds only: an existing entry stays.
    void setFrameRate(quint16 universe, double rate);
    QString universesText() const;

    QString description;
    QDateTime startTime;
    qint64 duration = 0; // milliseconds
    quint16 protocol = 0;
    DmxUniverseSet universes;
    std::map<quint16, double> frameRates;
};

// A null document when the file cannot be read.
QJsonDocument readJsonDocumentFile(const QString& path);
// Indented, through an atomic save; false when nothing was written.
bool saveJsonDocumentFile(const QJsonDocument& document, const QString& path);

class DmxRecordingUniverseFile {
public:
    QFile file;
    std::map<qint64, qint64> index; // timestamp (ns) -> offset of its hex line
    QByteArray lastFrameText;
    std::array<qint64, 4> ring{};
    quint32 ringPosition = 0;
    qint64 ringSum = 0;
    bool ringFull = false;
    qint64 smallestAverage = std::numeric_limits<qint64>::max();
    qint64 lastTimestamp = 0;
    bool hasLast = false;
};

class DmxRecordingFileSet {
public:
    DmxRecordingFileSet() = default;
    DmxRecordingFileSet(const QString& folder, const DmxUniverseSet& universes, qint64 durationMs);
    DmxRecordingFileSet(DmxRecordingFileSet&&) = default;
    DmxRecordingFileSet& operator=(DmxRecordingFileSet&&) = default;

    // Reading: opens every file and indexes it. Writing: creates every file empty.
    bool open(bool forWriting);
    bool isEmpty() const { return m_files.empty(); }
    int universeCount() const { return int(m_files.size()); }
    qint64 duration() const { return m_duration; }

    // Frames are kept at 512 channels: shorter data is padded with zeros, longer data is cut.
    void writeFrame(quint16 universe, const quint8* data, int length, qint64 timestampNs);
    bool flush();
    double frameRate(quint16 universe) const;
    DmxUniverseSet recordedUniverses() const;

    // The frame at timeMs into out[0..511].
    bool readFrame(quint16 universe, qint64 timeMs, quint8* out);

    // Scans every file for its records; false when a timestamp line does not parse.
    bool buildIndex();

private:
    QString m_folder;
    std::map<quint16, std::unique_ptr<DmxRecordingUniverseFile>> m_files;
    qint64 m_duration = 0;
};

// Metadata of a finished recording from its file set.
DmxRecordingMetadata dmxRecordingMetadataFor(const DmxRecordingFileSet& set, quint16 protocol,
                                             const QString& description, const QDateTime& start);
// Writes a ".vqrec" file from a folder holding "metadata" and "recording/": header, then the
// archive. Written beside the target and renamed over it.
bool writeDmxRecordingFile(const QString& path, const QUuid& uuid, const QString& folder);

// The base folder is the project's working folder (shared with the engine's recording folder).
void setDmxRecordingsBaseFolder(const QString& path);
void clearDmxRecordingsBaseFolder();
// "<base>/dmx_recordings/{uuid}"; empty when no base folder is set or the UUID is null.
QString dmxRecordingFolder(const QUuid& uuid);

// Unpacks the file into its recording's folder, replacing an earlier copy only when the new one
// unpacked completely. The null UUID on failure, with the reason in *error.
QUuid extractDmxRecordingFile(const QString& filePath, QString* error = nullptr);
// Unpacks into a temporary folder and opens it: the UUID when it holds at least one universe;
// the null UUID with the reason in *error otherwise.
QUuid probeDmxRecordingFile(const QString& filePath, QString* error = nullptr);
DmxRecordingFileSet loadDmxRecording(const QUuid& uuid);
DmxRecordingMetadata readDmxRecordingMetadata(const QUuid& uuid);
// Removes the unpacked folder of a recording UUID.
bool removeDmxRecordingFolder(const QUuid& uuid);

// Bounds on what unpacking one recording may write (entries, bytes of one entry, all bytes).
struct DmxRecordingExtractLimits {
    qint64 maxEntries = 65536 + 16;
    qint64 maxEntryBytes = qint64(4) << 30;
    qint64 maxTotalBytes = qint64(16) << 30;
};
void setDmxRecordingExtractLimits(const DmxRecordingExtractLimits& limits);
DmxRecordingExtractLimits dmxRecordingExtractLimits();
