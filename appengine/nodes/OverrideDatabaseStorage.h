#pragma once
// The target of an override-database download and the code that unpacks and opens it. The
// download is written into "archive.molt.temp" inside a private temporary folder; after a
// successful download processDownload unpacks it there (entries stay inside the folder, counts
// and sizes are bounded), opens the database "archive.molt" under a free database id beside the
// project, and hands it to applyDatabase. Destroying the storage closes that database and removes
// the folder with everything in it. GUI thread only.

#include "nimbet_core/io/FileArchive.h"

#include <QtCore/QFile>
#include <QtCore/QSharedPointer>
#include <QtCore/QTemporaryDir>

class QIODevice;

class OverrideDatabaseStorage {
public:
    OverrideDatabaseStorage();
    virtual ~OverrideDatabaseStorage();
    OverrideDatabaseStorage(const OverrideDatabaseStorage&) = delete;
    OverrideDatabaseStorage& operator=(const OverrideDatabaseStorage&) = delete;

    // What the download writes to; hand it to NodeController::downloadOverrideDatabase.
    QSharedPointer<QIODevice> device() const { return m_file; }
    QString fileName() const { return m_file ? m_file->fileName() : QString(); }
    QString folder() const { return m_folder.path(); }
    bool isValid() const { return m_folder.isValid() && m_file && m_file->isOpen(); }
    // The id of the opened database; -1 when none is open.
    int databaseId() const { return m_databaseId; }

    // Unpacks and opens the download, then applies it; false (never an exception) when the
    // download cannot be unpacked or opened, with no database left registered.
    bool processDownload();
    void closeDatabase();

    // The bounds of the unpacking.
    static FileArchive::Limits unpackLimits();

protected:
    // Applies the opened database (databaseId()) to the project.
    virtual bool applyDatabase() = 0;

private:
    QTemporaryDir m_folder;
    QSharedPointer<QFile> m_file;
    int m_databaseId = -1;
};
