#pragma once
// Most-recent-first lists of file paths: RecentFiles in memory, PersistentRecentFiles kept in the
// versioned settings under numbered keys (prefix + 1 .. maximum). The application keeps its
// recent projects under "File/RecentFile" with at most five entries.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

class RecentFiles : public QObject {
    Q_OBJECT
public:
    explicit RecentFiles(int maximum, QObject* parent = nullptr);

    // Moves or inserts the path at the front (an existing file by its canonical path, anything
    // else cleaned of "." and ".." parts); answers true.
    virtual bool add(const QString& path);
    // Removes the first entry equal to the path as given, else to its normalised form; whether
    // there was one.
    virtual bool remove(const QString& path);
    virtual void clear();

    void setCaseSensitivity(Qt::CaseSensitivity sensitivity) { m_case = sensitivity; }
    const QString& at(int index) const { return m_files.at(index); }
    QStringList files() const { return m_files; }
    int count() const { return int(m_files.size()); }
    int maximum() const { return m_maximum; }

    static QString normalised(const QString& path);

signals:
    void changed();
    void triggered(const QString& path);

protected:
    qsizetype find(const QString& path) const;
    QStringList m_files;

private:
    int m_maximum;
    Qt::CaseSensitivity m_case = Qt::CaseSensitive;
};

class PersistentRecentFiles : public RecentFiles {
    Q_OBJECT
public:
    PersistentRecentFiles(const QString& keyPrefix, int maximum, QObject* parent = nullptr);

    // Replaces the list with the stored one; paths whose files have gone are dropped.
    void load();
    bool add(const QString& path) override;
    bool remove(const QString& path) override;
    void clear() override;

private:
    void store();
    QString m_prefix;
};
