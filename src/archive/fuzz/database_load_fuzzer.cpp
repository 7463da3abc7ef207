// Feeds arbitrary bytes to the database loader as one array file of a database folder (a whole
// array file, then the same bytes as a chunk file): a bad file must end in archive error 5 (or a
// newer-version refusal), never in a crash, a hang or an unbounded allocation.

#include "FuzzClasses.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArchiveException.h"

#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>

#include <cstdint>
#include <cstdlib>

namespace {

const Archive::ArrayDefinition table[] = {
    {16, Archive::STORAGE_BINARY, QStringLiteral("trigger"), 1024},
    {2, Archive::STORAGE_BINARY | 100, QStringLiteral("fixture"), 1000},
    {49, Archive::STORAGE_BINARY, QStringLiteral("fixture_sampler"), 0},
    {-1, 0, QString(), 0},
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(bytes);
}

void loadOnce(const QString& folder)
{
    Archive::DatabaseConfig c;
    c.binaryFileExtension = QStringLiteral("molt");
    c.textFileExtension = QStringLiteral("moltt");
    c.headerFileName = QStringLiteral(".brevix_project");
    c.streamVersion = 780;
    const int db = Archive::createDatabase(c, table, -1);
    try {
        Archive::DatabaseLoadRequest r;
        r.path = folder;
        r.expectedVersion = 780;
        Archive::loadDatabase(r, db);
    } catch (const Archive::archive_exception& e) {
        if (e.code() != 5)
            std::abort();
    } catch (const version_exception&) {
    }
    Archive::deleteDatabase(db);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ArchiveFuzz::registerClasses();
    static QTemporaryDir* dir = [] {
        auto* d = new QTemporaryDir;
        if (!d->isValid())
            std::abort();
        QByteArray header;
        QDataStream ds(&header, QIODevice::WriteOnly);
        ds << QByteArray() << QUuid::createUuid();
        writeFile(d->filePath(QStringLiteral(".brevix_project")), header);
        return d;
    }();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString whole = dir->filePath(QStringLiteral("trigger.molt"));
    const QString chunks = dir->filePath(QStringLiteral("fixture"));

    writeFile(whole, bytes);
    loadOnce(dir->path());
    QFile::remove(whole);

    QDir().mkpath(chunks);
    writeFile(chunks + QStringLiteral("/100-199.molt"), bytes);
    loadOnce(dir->path());
    QDir(chunks).removeRecursively();
    return 0;
}
