#include "io/DmxRecordingFiles.h"

#include "playback/DmxRecordingFolder.h"

#include "nimbet_core/NaturalCompare.h"
#include "nimbet_core/io/FileArchive.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QMutex>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstring>

namespace {

using namespace DmxRecordingFormat;

QMutex g_limitsMutex;
DmxRecordingExtractLimits g_limits;

QString headerText(const char* text)
{
    return QCoreApplication::translate("DmxRecordProjectHeader", text);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QByteArray hexText(const quint8* data, int length)
{
    static const char digits[] = "0123456789abcdef";
    QByteArray text(ChannelCount * 2, '0');
    const int n = std::min(length, ChannelCount);
    for (int i = 0; i < n; ++i) {
        text[2 * i] = digits[data[i] >> 4];
        text[2 * i + 1] = digits[data[i] & 15];
    }
    return text;
}

// Reads a file in large blocks: the index scan reads one short timestamp line and passes over
// the 1025-byte hex line of each record.
class LineScanner {
public:
    explicit LineScanner(QFile& file) : m_file(file) {}

    bool atEnd() { return m_pos >= m_buffer.size() && !fill(); }
    qint64 position() const { return m_base + m_pos; }

    // The next line without its line feed; false at the end.
    bool readLine(QByteArray& line)
    {
        line.clear();
        for (;;) {
            if (m_pos >= m_buffer.size() && !fill())
                return !line.isEmpty();
            const char* start = m_buffer.constData() + m_pos;
            const char* nl = static_cast<const char*>(std::memchr(start, '\n', m_buffer.size() - m_pos));
            if (nl) {
                line.append(start, nl - start);
                m_pos += (nl - start) + 1;
                return true;
            }
            line.append(start, m_buffer.size() - m_pos);
            m_pos = m_buffer.size();
            if (line.size() > 1 << 20) // no record line is this long
                return true;
        }
    }

    void skipLine()
    {
        // The usual hex line: 1024 digits and a line feed.
        if (m_buffer.size() - m_pos > RecordLineSize - 1 && m_buffer[m_pos + RecordLineSize - 1] == '\n') {
            m_pos += RecordLineSize;
            return;
        }
        for (;;) {
            if (m_pos >= m_buffer.size() && !fill())
                return;
            const char* start = m_buffer.constData() + m_pos;
            const char* nl = static_cast<const char*>(std::memchr(start, '\n', m_buffer.size() - m_pos));
            if (nl) {
                m_pos += (nl - start) + 1;
                return;
            }
            m_pos = m_buffer.size();
        }
    }

private:
    bool fill()
    {
        m_base += m_buffer.size();
        m_pos = 0;
        m_buffer.resize(1 << 20);
        const qint64 n = m_file.read(m_buffer.data(), m_buffer.size());
        m_buffer.resize(n > 0 ? int(n) : 0);
        return n > 0;
    }

    QFile& m_file;
    QByteArray m_buffer;
    qint64 m_base = 0;
    qint64 m_pos = 0;
};

FileArchive::Limits archiveLimits()
{
    const DmxRecordingExtractLimits l = dmxRecordingExtractLimits();
    FileArchive::Limits limits;
    limits.maxEntries = l.maxEntries;
    limits.maxEntryBytes = l.maxEntryBytes;
    limits.maxTotalBytes = l.maxTotalBytes;
    return limits;
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString recordingText(const char* text)
{
    return QCoreApplication::translate("DmxRecordingFiles", text);
}

// Opens the file and reads its header: the recording's UUID, null when the file cannot be read or
// is no recording. The file is left just after the header.
QUuid openRecordingFile(QFile& file, const QString& filePath, QString* error)
{
    file.setFileName(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, recordingText("The file cannot be opened: %1").arg(file.errorString()));
        return {};
    }
    DmxRecordProjectHeader header;
    QString text;
    const int result = header.read(&file, &text);
    if (result == -2)
        text = recordingText("The file ends inside its header");
    if (result < 0 || header.uuid.isNull()) {
        setError(error, result < 0 ? text : recordingText("The recording has no identifier"));
        return {};
    }
    return header.uuid;
}

// Reads the header and unpacks the archive after it into folder (which must exist and be
// empty). The header's UUID, null on any failure.
QUuid unpackInto(const QString& filePath, const QString& folder, QString* error)
{
    QFile file;
    const QUuid uuid = openRecordingFile(file, filePath, error);
    if (uuid.isNull())
        return {};
    FileArchive archive;
    archive.setLimits(archiveLimits());
    bool ok = archive.open(FileArchive::Read, &file, FileArchive::TarGzip)
              && archive.extractAll(QDir(folder).absolutePath());
    if (!ok)
        setError(error, recordingText("The recording's data is damaged or unsafe to unpack: %1").arg(archive.errorString()));
    archive.close();
    return ok ? uuid : QUuid();
}

DmxRecordingFileSet loadFromFolder(const QString& folder)
{
    DmxRecordingMetadata metadata;
    if (folder.isEmpty() || !metadata.load(folder + QLatin1String("/metadata")))
        return {};
    DmxRecordingFileSet set(folder + QLatin1String("/recording/"), metadata.universes, metadata.duration);
    if (!set.open(false))
        return {};
    return set;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Header

DmxRecordProjectHeader::DmxRecordProjectHeader() : uuid(QUuid::createUuid()) {}

int DmxRecordProjectHeader::read(QIODevice* device, QString* error)
{
    QDataStream in(device);
    in.setByteOrder(QDataStream::BigEndian);
    auto fail = [&](const char* text) {
        if (error)
            *error = headerText(text);
        return -1;
    };
    qint32 magic = 0;
    in >> magic;
    if (in.status() == QDataStream::ReadPastEnd)
        return -2;
    if (in.status() != QDataStream::Ok)
        return fail("Error parsing file header");
    if (quint32(magic) != Magic)
        return fail("Unrecognised file format");
    qint16 v = 0;
    in >> v;
    if (in.status() == QDataStream::ReadPastEnd)
        return -2;
    if (in.status() != QDataStream::Ok)
        return fail("Error parsing file header");
    if (v != 0)
        return fail("File format is too new");
    char bytes[16];
    const int n = in.readRawData(bytes, 16);
    if (n < 0)
        return fail("Error parsing file header");
    if (n < 16)
        return -2;
    version = v;
    uuid = QUuid::fromRfc4122(QByteArray(bytes, 16));
    return HeaderSize;
}

bool DmxRecordProjectHeader::write(QIODevice* device) const
{
    QDataStream out(device);
    out.setByteOrder(QDataStream::BigEndian);
    out << qint32(Magic) << qint16(0);
    const QByteArray bytes = uuid.toRfc4122();
    out.writeRawData(bytes.constData(), bytes.size());
    return out.status() == QDataStream::Ok;
}

// ---------------------------------------------------------------------------------------------
// Metadata

QString dmxRecordingProtocolName(quint16 protocol)
{
    switch (protocol) {
    case ProtocolArtNet: return QStringLiteral("Art-Net");
    case ProtocolSacn: return QStringLiteral("sACN");
    case ProtocolRandom: return QStringLiteral("Random");
    default: return {};
    }
}

quint16 parseDmxRecordingProtocol(const QString& text)
{
    static const QRegularExpression notLetter(QStringLiteral("[^a-z]"));
    const QString s = text.toLower().remove(notLetter);
    if (s == QLatin1String("artnet"))
        return ProtocolArtNet;
    if (s == QLatin1String("sacn"))
        return ProtocolSacn;
    return ProtocolRandom;
}

DmxRecordingMetadata::DmxRecordingMetadata() : universes(UniverseBits) {}

void DmxRecordingMetadata::clear()
{
    description.clear();
    clearKeepingDescription();
}

void DmxRecordingMetadata::clearKeepingDescription()
{
    startTime = QDateTime();
    duration = 0;
    protocol = ProtocolRandom;
    universes = DmxUniverseSet(UniverseBits);
    frameRates.clear();
}

void DmxRecordingMetadata::setUniverses(const DmxUniverseSet& set)
{
    universes = set;
    universes.resize(UniverseBits);
    frameRates.clear();
}

double DmxRecordingMetadata::frameRate(quint16 universe) const
{
    const auto it = frameRates.find(universe);
    return it == frameRates.end() ? 0.0 : it->second;
}

double DmxRecordingMetadata::maxFrameRate() const
{
    double best = 0.0;
    bool first = true;
    for (const auto& [u, rate] : frameRates) {
        if (first || rate > best)
            best = rate;
        first = false;
    }
    return best;
}

void DmxRecordingMetadata::setFrameRate(quint16 universe, double rate)
{
    frameRates.emplace(universe, rate);
}

QString DmxRecordingMetadata::universesText() const
{
    QString text;
    switch (protocol) {
    case ProtocolArtNet: {
        QStringList items;
        for (auto n = universes.find_first(); n != DmxUniverseSet::npos; n = universes.find_next(n))
            items << QStringLiteral("%1/%2/%3").arg((n >> 8) & 0x7f).arg((n >> 4) & 15).arg(n & 15);
        return dmxRecordingProtocolName(protocol) + QLatin1Char(' ') + items.join(QLatin1String(", "));
    }
    case ProtocolSacn:
    case ProtocolRandom: {
        NumberSet numbers;
        const int add = protocol == ProtocolSacn ? 1 : 0;
        for (auto n = universes.find_first(); n != DmxUniverseSet::npos; n = universes.find_next(n))
            numbers.insert(quint16(n + add));
        return dmxRecordingProtocolName(protocol) + QLatin1Char(' ') + numberRangesText(numbers);
    }
    default: return text;
    }
}

QByteArray DmxRecordingMetadata::toJson() const
{
    QJsonObject root;
    root.insert(QStringLiteral("description"), description);
    root.insert(QStringLiteral("start_timestamp"), qint32(startTime.isValid() ? startTime.toSecsSinceEpoch() : 0));
    root.insert(QStringLiteral("duration"), qint32(duration));
    root.insert(QStringLiteral("protocol"), dmxRecordingProtocolName(protocol));
    QJsonArray list;
    for (auto n = universes.find_first(); n != DmxUniverseSet::npos; n = universes.find_next(n)) {
        QJsonObject u;
        u.insert(QStringLiteral("number"), qint64(n));
        u.insert(QStringLiteral("frame_rate"), frameRate(quint16(n)));
        list.append(u);
    }
    root.insert(QStringLiteral("universes"), list);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool DmxRecordingMetadata::load(const QString& path)
{
    clear();
    const QJsonDocument doc = readJsonDocumentFile(path);
    if (doc.isNull())
        return false;
    if (!doc.isObject())
        return true;
    const QJsonObject root = doc.object();
    description = root.value(QStringLiteral("description")).toString();
    startTime = QDateTime::fromSecsSinceEpoch(root.value(QStringLiteral("start_timestamp")).toInteger(0));
    duration = root.value(QStringLiteral("duration")).toInteger(0);
    protocol = parseDmxRecordingProtocol(root.value(QStringLiteral("protocol")).toString());
    const QJsonArray list = root.value(QStringLiteral("universes")).toArray();
    for (const QJsonValue& item : list) {
        const QJsonObject u = item.toObject();
        const QJsonValue numberValue = u.value(QStringLiteral("number"));
        qint64 number = 0;
        if (!numberValue.isUndefined()) {
            // Only whole numbers naming a universe 0 to 65534 count; anything else is skipped.
            const double d = numberValue.toDouble(-1.0);
            if (!(d >= 0.0 && d < UniverseBits) || d != double(qint64(d)))
                continue;
            number = qint64(d);
        }
        universes.set(size_t(number));
        setFrameRate(quint16(number), u.value(QStringLiteral("frame_rate")).toDouble(0.0));
    }
    return true;
}

QJsonDocument readJsonDocumentFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll());
}

bool saveJsonDocumentFile(const QJsonDocument& document, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(document.toJson(QJsonDocument::Indented));
    return file.commit();
}

// ---------------------------------------------------------------------------------------------
// File set

DmxRecordingFileSet::DmxRecordingFileSet(const QString& folder, const DmxUniverseSet& universes, qint64 durationMs)
    : m_folder(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'))
    , m_duration(durationMs)
{
    for (auto n = universes.find_first(); n != DmxUniverseSet::npos && n < size_t(UniverseBits);
         n = universes.find_next(n)) {
        auto entry = std::make_unique<DmxRecordingUniverseFile>();
        entry->file.setFileName(m_folder + QString::number(n));
        m_files.emplace(quint16(n), std::move(entry));
    }
}

bool DmxRecordingFileSet::open(bool forWriting)
{
    for (auto& [u, entry] : m_files) {
        // A file being written starts empty: left-over records after the new ones would read
        // as frames that were never recorded.
        const auto mode = forWriting ? QIODevice::ReadWrite | QIODevice::Truncate
                                     : QIODevice::ReadOnly | QIODevice::Unbuffered;
        if (!entry->file.open(mode)) {
            for (auto& [v, e] : m_files) {
                e->index.clear();
                e->file.close();
            }
            return false;
        }
    }
    if (!forWriting)
        buildIndex();
    return true;
}

bool DmxRecordingFileSet::buildIndex()
{
    bool ok = true;
    for (auto& [u, entry] : m_files) {
        entry->index.clear();
        if (!ok)
            continue;
        entry->file.seek(0);
        LineScanner scanner(entry->file);
        QByteArray line;
        while (!scanner.atEnd()) {
            scanner.readLine(line);
            bool parsed = false;
            const qulonglong t = line.trimmed().toULongLong(&parsed);
            if (!parsed || t > qulonglong(std::numeric_limits<qint64>::max())) {
                ok = false;
                break;
            }
            entry->index.emplace(qint64(t), scanner.position());
            scanner.skipLine();
        }
    }
    return ok;
}

void DmxRecordingFileSet::writeFrame(quint16 universe, const quint8* data, int length, qint64 timestampNs)
{
    const auto it = m_files.find(universe);
    if (it == m_files.end())
        return;
    DmxRecordingUniverseFile& e = *it->second;
    const QByteArray hex = hexText(data, std::max(length, 0));
    if (hex != e.lastFrameText) {
        e.file.write(QByteArray::number(timestampNs) + '\n');
        e.index.emplace(timestampNs, e.file.pos());
        e.file.write(hex + '\n');
        e.lastFrameText = hex;
    }
    if (e.hasLast) {
        const qint64 d = timestampNs - e.lastTimestamp;
        if (d >= 5000000) {
            e.ringSum = e.ringSum - e.ring[e.ringPosition] + d;
            e.ring[e.ringPosition] = d;
            if (++e.ringPosition == 4) {
                e.ringPosition = 0;
                e.ringFull = true;
            }
            if (e.ringFull)
                e.smallestAverage = std::min(e.smallestAverage, e.ringSum / 4);
        }
    }
    e.lastTimestamp = timestampNs;
    e.hasLast = true;
    m_duration = std::max(m_duration, timestampNs / 1000000);
}

bool DmxRecordingFileSet::flush()
{
    bool ok = true;
    for (auto& [u, entry] : m_files)
        ok = entry->file.flush() && ok;
    return ok;
}

double DmxRecordingFileSet::frameRate(quint16 universe) const
{
    const auto it = m_files.find(universe);
    if (it == m_files.end())
        return 0.0;
    return 1e9 / (double(it->second->smallestAverage) / 1e9 * 1e9);
}

DmxUniverseSet DmxRecordingFileSet::recordedUniverses() const
{
    DmxUniverseSet set(UniverseBits);
    for (const auto& [u, entry] : m_files)
        if (!entry->index.empty())
            set.set(u);
    return set;
}

bool DmxRecordingFileSet::readFrame(quint16 universe, qint64 timeMs, quint8* out)
{
    if (timeMs > m_duration)
        return false;
    const auto it = m_files.find(universe);
    if (it == m_files.end() || it->second->index.empty())
        return false;
    DmxRecordingUniverseFile& e = *it->second;
    const qint64 t = timeMs > std::numeric_limits<qint64>::max() / 1000000 ? std::numeric_limits<qint64>::max()
                                                                           : timeMs * 1000000;
    auto rec = e.index.upper_bound(t);
    if (rec != e.index.begin())
        --rec;
    char line[RecordLineSize];
    if (!e.file.seek(rec->second) || e.file.read(line, RecordLineSize) != RecordLineSize)
        return false;
    for (int i = 0; i < ChannelCount; ++i) {
        const int hi = hexValue(line[2 * i]);
        const int lo = hexValue(line[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out[i] = quint8(hi << 4 | lo);
    }
    return line[RecordLineSize - 1] == '\n';
}

DmxRecordingMetadata dmxRecordingMetadataFor(const DmxRecordingFileSet& set, quint16 protocol,
                                             const QString& description, const QDateTime& start)
{
    DmxRecordingMetadata m;
    m.description = description;
    m.startTime = start;
    m.protocol = protocol;
    m.duration = set.duration();
    m.setUniverses(set.recordedUniverses());
    for (auto n = m.universes.find_first(); n != DmxUniverseSet::npos; n = m.universes.find_next(n))
        m.setFrameRate(quint16(n), set.frameRate(quint16(n)));
    return m;
}

bool writeDmxRecordingFile(const QString& path, const QUuid& uuid, const QString& folder)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    DmxRecordProjectHeader header;
    header.uuid = uuid;
    if (!header.write(&file))
        return false;
    FileArchive archive;
    if (!archive.open(FileArchive::Write, &file, FileArchive::TarGzip))
        return false;
    const QDir dir(folder);
    bool ok = archive.addPath(dir.filePath(QStringLiteral("metadata")), QStringLiteral("metadata"));
    if (ok && dir.exists(QStringLiteral("recording")))
        ok = archive.addPath(dir.filePath(QStringLiteral("recording")), QStringLiteral("recording"));
    ok = archive.close() && ok;
    if (!ok) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// ---------------------------------------------------------------------------------------------
// Recording folders

void setDmxRecordingsBaseFolder(const QString& path)
{
    storeDmxRecordingFolder(path);
}

void clearDmxRecordingsBaseFolder()
{
    clearDmxRecordingFolder();
}

QString dmxRecordingFolder(const QUuid& uuid)
{
    const QString base = dmxRecordingFolder();
    if (base.isEmpty() || uuid.isNull())
        return {};
    return base + QLatin1String("/dmx_recordings/") + uuid.toString(QUuid::WithBraces).toLower();
}

QUuid extractDmxRecordingFile(const QString& filePath, QString* error)
{
    QUuid uuid;
    {
        QFile file;
        uuid = openRecordingFile(file, filePath, error);
    }
    if (uuid.isNull())
        return {};
    const QString folder = dmxRecordingFolder(uuid);
    if (folder.isEmpty()) {
        setError(error, recordingText("No project folder to unpack the recording into"));
        return {};
    }
    const QString parent = QFileInfo(folder).absolutePath();
    if (!QDir().mkpath(parent)) {
        setError(error, recordingText("The folder %1 cannot be written").arg(parent));
        return {};
    }
    // Unpack beside the final folder; only a complete unpacking replaces the earlier copy.
    QTemporaryDir staging(parent + QLatin1String("/.unpack-XXXXXX"));
    if (!staging.isValid()) {
        setError(error, recordingText("The folder %1 cannot be written").arg(parent));
        return {};
    }
    if (unpackInto(filePath, staging.path(), error) != uuid)
        return {};
    QDir old(folder);
    if ((old.exists() && !old.removeRecursively()) || !QDir().rename(staging.path(), folder)) {
        setError(error, recordingText("The folder %1 cannot be replaced").arg(folder));
        return {};
    }
    staging.setAutoRemove(false);
    return uuid;
}

QUuid probeDmxRecordingFile(const QString& filePath, QString* error)
{
    QTemporaryDir folder;
    if (!folder.isValid()) {
        setError(error, recordingText("No temporary folder to check the recording in"));
        return {};
    }
    const QUuid uuid = unpackInto(filePath, folder.path(), error);
    if (uuid.isNull())
        return {};
    const DmxRecordingFileSet set = loadFromFolder(folder.path());
    if (set.isEmpty()) {
        setError(error, recordingText("The recording holds no readable universe"));
        return {};
    }
    return uuid;
}

DmxRecordingFileSet loadDmxRecording(const QUuid& uuid)
{
    return loadFromFolder(dmxRecordingFolder(uuid));
}

DmxRecordingMetadata readDmxRecordingMetadata(const QUuid& uuid)
{
    DmxRecordingMetadata m;
    const QString folder = dmxRecordingFolder(uuid);
    if (!folder.isEmpty())
        m.load(folder + QLatin1String("/metadata"));
    else
        m.clear();
    return m;
}

bool removeDmxRecordingFolder(const QUuid& uuid)
{
    const QString folder = dmxRecordingFolder(uuid);
    if (folder.isEmpty())
        return false;
    return QDir(folder).removeRecursively();
}

void setDmxRecordingExtractLimits(const DmxRecordingExtractLimits& limits)
{
    QMutexLocker lock(&g_limitsMutex);
    g_limits = limits;
}

DmxRecordingExtractLimits dmxRecordingExtractLimits()
{
    QMutexLocker lock(&g_limitsMutex);
    return g_limits;
}
