#pragma once
// The project object the application opens, saves and closes: a working folder whose contents
// are an object-archive database. ArchiveProject is any archive-backed working folder;
// BrevixBaseProject adds the folder location, the project file header and the renaming of
// array files of older releases; BrevixEditorProject adds what the editing program keeps
// between the load and the activation of a project.

#include "archive/project/LegacyData.h"
#include "archive/project/ProjectFileHeader.h"
#include "nimbet_core/WorkingFolder.h"

#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <memory>
#include <set>

class FileArchive;
class ProgressHandler;

namespace Archive {
struct DatabaseLoadRequest;
}

// Names inside a working folder.
namespace ProjectFolderNames {
inline constexpr const char* Database = "archive.molt";
inline constexpr const char* DatabaseHeader = ".brevix_project";
inline constexpr const char* FrameArrays = "framearrays";
inline constexpr const char* MigrationManifest = ".migration";
inline constexpr const char* Resources = "resources";
} // namespace ProjectFolderNames

struct ArchiveProjectInitialiser {
    ArchiveProjectInitialiser() : uuid(QUuid::createUuid()) {}
    virtual ~ArchiveProjectInitialiser() = default;
    QUuid uuid;
};

// The settings of the new-project dialog, applied by the new-project defaults.
struct BrevixProjectInitialiser : ArchiveProjectInitialiser {
    QString texts[3];
    qint32 number = 255;
    quint8 code = 255;
    quint8 options[4] = {0, 0, 0, 0};
    quint8 option = 0;
    QString text;
    quint8 settings[13] = {};
    qint32 mode = 2;
};

struct OrchelinProjectInitialiser : BrevixProjectInitialiser {
    qint32 extra = 0;
    std::map<QString, QVariant> values;
};

class ArchiveProject : public WorkingFolder {
public:
    ArchiveProject(bool keepFolder, int maxFolders);

    QUuid projectUuid() const { return m_uuid; }
    void setUuid(const QUuid& uuid);
    int databaseId() const { return m_databaseId; }
    void setDatabaseId(int id) { m_databaseId = id; }
    bool isModified() const { return m_modified; }
    void setModified(bool modified);

    virtual void prepareLoad(Archive::DatabaseLoadRequest& request, bool isNew);
    virtual void modifiedChanged(bool modified);
    virtual void uuidChanged(const QUuid& uuid);

private:
    QUuid m_uuid;
    int m_databaseId = -1;
    bool m_modified = false;
};

class BrevixBaseProject : public ArchiveProject {
public:
    static constexpr int MaxFolders = 6;

    BrevixBaseProject(qint8 productKind, qint8 productFlag, bool keepFolder);

    ProjectFileHeader& header() { return m_header; }
    const ProjectFileHeader& header() const { return m_header; }

    QUuid uuid() const override;
    QString rootFolder() const override;
    bool writeHeader(QIODevice* device) override;
    int readHeader(QIODevice* device, QString& error) override;
    bool afterExpand(const QString& folder) override;
    void uuidChanged(const QUuid& uuid) override;

private:
    ProjectFileHeader m_header;
};

class BrevixEditorProject : public BrevixBaseProject {
public:
    BrevixEditorProject(qint8 productKind, qint8 productFlag, bool keepFolder);
    ~BrevixEditorProject() override;

    QDateTime lastModified(const QString& folder) const override;
    void prepareLoad(Archive::DatabaseLoadRequest& request, bool isNew) override;

    const LegacyStreamedDataPtr& legacyData() const { return m_legacyData; }
    void releaseLegacyData() { m_legacyData.reset(); }
    void setPostLoadData(std::unique_ptr<PostLoadHandover> data) { m_postLoadData = std::move(data); }
    std::unique_ptr<PostLoadHandover> takePostLoadData() { return std::move(m_postLoadData); }
    const PostLoadHandover* postLoadData() const { return m_postLoadData.get(); }

private:
    std::unique_ptr<PostLoadHandover> m_postLoadData;
    LegacyStreamedDataPtr m_legacyData;
};

// Removes each named entry of the folder with all its contents; 1 with error set at the first
// failure, else 0.
int removeCacheFolders(const QString& folder, const QStringList& names, QString& error);

// The request of a save for a controller (controller id -1 for an ordinary project save).
struct ControllerSaveRequest {
    qint32 controllerId = -1;
    qint32 value = 0;
};

// Writes the cached frame arrays of the controller as "framearrays/{uuid}.fa" entries (empty
// entries for uuids already present). False only when cancelled.
bool writeMatrixEffects(const ArchiveProject& project, FileArchive& archive, qint32 controllerId,
                        const std::set<QUuid>& alreadyPresent, ProgressHandler* progress);

struct MigrationManifest {
    static constexpr quint32 Magic = 0x4679726C; // "Fyrl"
    static constexpr quint16 CurrentVersion = 1;
    bool valid = false;
    quint16 version = 0;
    quint32 controllerId = 0;
    quint32 value = 0;

    static QByteArray write(const ControllerSaveRequest& request);
    static MigrationManifest read(const QByteArray& bytes);
};

bool writeMigrationManifest(const ArchiveProject& project, FileArchive& archive, const ControllerSaveRequest& request);
