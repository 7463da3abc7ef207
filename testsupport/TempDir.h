#pragma once
// A private temporary folder for one test (random name, owner-only mode), removed afterwards.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

namespace TestSupport {

class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    // The absolute path of a relative name inside the folder.
    QString filePath(const QString& relative) const { return m_dir.filePath(relative); }
    // Writes a file (making its folders); returns its absolute path. Fails the test on error.
    QString write(const QString& relative, const QByteArray& contents) const;
    // Makes a folder (and its parents); returns its absolute path.
    QString mkdir(const QString& relative) const;

private:
    QTemporaryDir m_dir;
};

} // namespace TestSupport
