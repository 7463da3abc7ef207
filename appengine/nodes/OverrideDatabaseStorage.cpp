#include "appengine/nodes/OverrideDatabaseStorage.h"

#include "archive/ArchiveException.h"
#include "archive/ArrayTable.h"
#include "archive/Database.h"
#include "archive/Stream.h"
#include "archive/project/ProjectFileHeader.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <climits>
#include <exception>

namespace {
const QString DatabaseName = QStringLiteral("archive.molt");
}

OverrideDatabaseStorage::OverrideDatabaseStorage()
{
    if (!m_folder.isValid())
        return;
    m_file.reset(new QFile(QDir(m_folder.path()).filePath(DatabaseName + QStringLiteral(".temp"))));
    m_file->open(QIODevice::WriteOnly | QIODevice::Truncate);
}

OverrideDatabaseStorage::~OverrideDatabaseStorage()
{
    closeDatabase();
    if (m_file)
        m_file->close();
    m_file.reset();
    m_folder.remove();
}

FileArchive::Limits OverrideDatabaseStorage::unpackLimits()
{
    FileArchive::Limits limits;
    limits.maxEntries = 100000;
    limits.maxEntryBytes = int64_t(1) << 30;
    limits.maxTotalBytes = int64_t(2) << 30;
    return limits;
}

void OverrideDatabaseStorage::closeDatabase()
{
    if (m_databaseId == -1)
        return;
    try {
        if (Archive::databaseExists(m_databaseId))
            Archive::deleteDatabase(m_databaseId);
    } catch (const std::exception&) {
        // already gone
    }
    m_databaseId = -1;
}

bool OverrideDatabaseStorage::processDownload()
{
    if (!m_file || !m_folder.isValid())
        return false;
    m_file->flush();
    QFile packed(m_file->fileName());
    if (!packed.exists() || !packed.open(QIODevice::ReadOnly))
        return false;
    {
        // The download comes from the network: every entry must land inside the folder, and the
        // counts and sizes are bounded so a small file cannot fill the disk.
        FileArchive archive;
        archive.setLimits(unpackLimits());
        if (!archive.open(FileArchive::Read, &packed, FileArchive::TarGzip))
            return false;
        const bool extracted = archive.extractAll(m_folder.path());
        archive.close();
        if (!extracted)
            return false;
    }
    const QString path = QDir(m_folder.path()).filePath(DatabaseName);
    if (!QFileInfo::exists(path))
        return false;
    closeDatabase();
    try {
        const int current = Archive::currentDatabaseId();
        m_databaseId = Archive::createDatabase(makeBrevixDatabaseConfig(INT_MAX, INT_MAX), Archive::projectArrayTable(), -1);
        // The registry makes a first database current; this one must never be.
        if (Archive::currentDatabaseId() != current)
            Archive::setCurrentDatabase(current);
        Archive::DatabaseLoadRequest request;
        request.path = path;
        request.expectedVersion = CurrentStreamVersion;
        request.openExisting = true;
        Archive::loadDatabase(request, m_databaseId);
    } catch (const std::exception&) {
        // Damaged files, newer versions and stream errors all refuse the download alike.
        closeDatabase();
        return false;
    }
    return applyDatabase();
}
