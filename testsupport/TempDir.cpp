#include "testsupport/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

namespace TestSupport {

TempDir::TempDir()
    : m_dir(QDir::tempPath() + QStringLiteral("/orchelin-test-XXXXXX"))
{
    if (!m_dir.isValid())
        ADD_FAILURE() << "cannot make a temporary folder: " << m_dir.errorString().toStdString();
}

QString TempDir::write(const QString& relative, const QByteArray& contents) const
{
    const QString path = filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(contents) != contents.size())
        ADD_FAILURE() << "cannot write " << path.toStdString() << ": " << f.errorString().toStdString();
    return path;
}

QString TempDir::mkdir(const QString& relative) const
{
    const QString path = filePath(relative);
    if (!QDir().mkpath(path))
        ADD_FAILURE() << "cannot make folder " << path.toStdString();
    return path;
}

} // namespace TestSupport
