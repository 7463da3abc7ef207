#include "appengine/RecentFiles.h"

#include "nimbet_core/VersionedSettings.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

RecentFiles::RecentFiles(int maximum, QObject* parent)
    : QObject(parent)
    , m_maximum(maximum)
{
}

QString RecentFiles::normalised(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists()) {
        const QString canonical = info.canonicalFilePath();
        if (!canonical.isEmpty())
            return canonical;
    }
    return QDir::cleanPath(path);
}

qsizetype RecentFiles::find(const QString& path) const
{
    for (qsizetype i = 0; i < m_files.size(); ++i)
        if (m_files[i].compare(path, m_case) == 0)
            return i;
    return -1;
}

bool RecentFiles::add(const QString& path)
{
    const QString p = normalised(path);
    const qsizetype at = find(p);
    if (at >= 0) {
        const QString text = m_case == Qt::CaseInsensitive ? p : m_files[at];
        m_files.removeAt(at);
        m_files.prepend(text);
    } else {
        m_files.prepend(p);
        while (m_files.size() > qMax(m_maximum, 0))
            m_files.removeLast();
    }
    emit changed();
    return true;
}

bool RecentFiles::remove(const QString& path)
{
    // An entry as stored comes first: entries read back from the settings were stored as they
    // were then, and may no longer be in the form the path normalises to now.
    qsizetype at = find(path);
    if (at < 0)
        at = find(normalised(path));
    if (at < 0)
        return false;
    m_files.removeAt(at);
    emit changed();
    return true;
}

void RecentFiles::clear()
{
    if (m_files.isEmpty())
        return;
    m_files.clear();
    emit changed();
}

PersistentRecentFiles::PersistentRecentFiles(const QString& keyPrefix, int maximum, QObject* parent)
    : RecentFiles(maximum, parent)
    , m_prefix(keyPrefix)
{
}

void PersistentRecentFiles::load()
{
    m_files.clear();
    VersionedSettings* settings = VersionedSettings::instance();
    for (int i = 1; i <= maximum(); ++i) {
        const QVariant value = settings->value(m_prefix + QString::number(i), QVariant(), true);
        if (value.typeId() == QMetaType::QString && QFileInfo::exists(value.toString()))
            m_files.append(value.toString());
    }
}

bool PersistentRecentFiles::add(const QString& path)
{
    const bool added = RecentFiles::add(path);
    store();
    return added;
}

bool PersistentRecentFiles::remove(const QString& path)
{
    if (!RecentFiles::remove(path))
        return false;
    store();
    return true;
}

void PersistentRecentFiles::clear()
{
    RecentFiles::clear();
    store();
}

void PersistentRecentFiles::store()
{
    VersionedSettings* settings = VersionedSettings::instance();
    for (int i = 0; i < count(); ++i)
        settings->setValue(m_prefix + QString::number(i + 1), m_files[i]);
    for (int i = count() + 1; i <= maximum(); ++i)
        settings->remove(m_prefix + QString::number(i), true);
}
