#pragma once
// The project's resource store: one record per resource identity (a QUuid) with the source file
// outside the project, the project's own stored copy, a content fingerprint and per-type use
// counts. It answers which file an identity stands for, notices changed source files, copies
// used resources into the project folder when the project is saved, writes them into the
// project file and reads them back from the project folder when the project is opened.
//
// Source paths that come from an opened project are untrusted: such a record is never read
// into the project folder or the project file until the user has chosen the file (through
// addFile, or by setSourceTrusted), so an opened project cannot pull arbitrary files of the
// user into a later save. Resources passed over that way are reported, never dropped silently.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>

class FileArchive;
class ProgressHandler;
class QIODevice;

struct ResourceRecord {
    QUuid key;
    QByteArray hash;
    mutable QString sourcePath;
    mutable QString storedPath;
    mutable std::array<int, 32> useCounts{};
    mutable uint32_t typeMask = 0;
    mutable bool stored = false;
    // The source path was chosen by the user (not read from a project).
    mutable bool sourceTrusted = true;
};

class ResourceManager {
public:
    enum CheckStatus { SourceUnreadable = 0, SourceChanged = 1, Unchanged = 2, NewlyRecorded = 3 };

    ResourceManager();
    ResourceManager(const ResourceManager& other);
    ResourceManager& operator=(const ResourceManager& other);
    ~ResourceManager();

    QString resourcePath(const QUuid& key) const;
    // The resource with the same content (compared in full), or a new one for the file; the
    // user chose the file, so its path is trusted.
    QUuid addFile(const QString& filePath);
    // As addFile for a path named by project data: a new record's path stays untrusted.
    QUuid addProjectFile(const QString& filePath);
    // Stores the bytes in the folder under a new key (or finds equal stored content).
    QUuid addData(const QString& folder, const QByteArray& data);
    // A reference read from the project: records the resource when unknown (untrusted).
    std::pair<QUuid, int> checkResource(uint32_t typeMask, const QUuid& key, const QString& sourcePath);
    void updateUse(const QUuid& key, uint32_t typeBit, bool used);
    bool isUsed(const QUuid& key, uint32_t typeMask) const;
    bool hasStoredResources(uint32_t typeMask) const;
    bool matchesFile(const QString& filePath, const QUuid& key) const;
    QUuid findUuidByFile(const QString& filePath) const;
    void setSourceTrusted(const QUuid& key, bool trusted = true);
    bool isSourceTrusted(const QUuid& key) const;

    void loadFolder(const QString& folder);
    // Copies the used resources of the mask into the folder. Returns the source paths of used
    // resources it could not store (unreadable, untrusted, or a folder that cannot be made).
    QStringList storeResources(const QString& folder, uint32_t typeMask);
    // Writes the resource files into an archive open for writing. Files that cannot be added
    // (and untrusted source files) are passed over and listed in skipped. False when the
    // archive itself failed or the user cancelled.
    bool writeToArchive(FileArchive& archive, QString prefix, uint32_t typeMask, const std::set<QUuid>& include,
                        const std::set<QUuid>& leaveEmpty, ProgressHandler* progress, QStringList* skipped = nullptr);
    QString exportResource(const QString& folder, const QUuid& key, const QString& wantedSourcePath) const;
    void relocate(const QString& oldFolder, const QString& newFolder);
    std::set<QUuid> storedUuids() const;
    void clear();
    void dump() const;

    const ResourceRecord* record(const QUuid& key) const;
    // Keys in insertion order.
    std::vector<QUuid> keys() const;
    size_t size() const;

    QString storedFileName(const ResourceRecord& record) const;

    static QByteArray contentHash(const QString& filePath);
    static QByteArray contentHash(const QByteArray& data);
    static QByteArray contentHash(QIODevice* device);

private:
    QUuid addFileImpl(const QString& filePath, bool trusted);
    const ResourceRecord* findSameContent(const QByteArray& hash, const QString* filePath,
                                          const QByteArray* data) const;

    struct Store;
    std::unique_ptr<Store> m_store;
};
