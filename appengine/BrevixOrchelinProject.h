#pragma once
// The main program's project object: an editor project whose file is the 29-byte header
// followed by the gzip-compressed tar of the working folder's archive and resource folders.
// It asks before another instance's lock on its working folder is broken and removes the cached
// data an existing working folder must not reuse before a file is expanded into it.

#include "archive/project/ArchiveProject.h"

#include <QtCore/QStringList>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>

struct LoadRepairLog;
class FileArchive;
class ProjectColours;

class BrevixOrchelinProject : public BrevixEditorProject {
public:
    // The lock question's texts and answer; the application answers it (modal box, or the safe
    // answer "Cancel" without a display).
    using LockQuestion = bool (*)(const QString& title, const QString& text, const QString& informative);

    // The file-kind byte of the header: an archive copy (a project file is EditorOrigin).
    static constexpr qint8 ArchiveFileKind = 2;

    explicit BrevixOrchelinProject(bool forFile);
    ~BrevixOrchelinProject() override;

    // The folders of a working folder that a project file carries (in this order).
    static const QStringList& packedFolders();
    // The working-folder entries removed before a file is expanded into an existing folder.
    static const QStringList& cachedEntries();
    // Folders copied into the new working folder by Save As New.
    static const QStringList& copiedFolders();

    static void setLockQuestion(LockQuestion question);
    // Writes further entries into the project file after the packed folders (the IO module
    // library writes the project's module folders there); false fails the save. None by default.
    using ContentWriter = std::function<bool(FileArchive& archive)>;
    static void setContentWriter(ContentWriter writer);

    bool confirmBreakLock() override;
    int removeObsoleteData(const QString& folder, QString& error) override;
    bool writeContents(QIODevice* device, int64_t& sizeEstimate, ProgressHandler* progress) override;

    // Copies the project folders of one working folder into another (replacing what the target
    // held); links are not followed.
    static bool copyProjectFolders(const QString& sourceFolder, const QString& targetFolder);

    // What the repairs after the load changed (replaces an earlier log).
    void setRepairLog(std::shared_ptr<LoadRepairLog> log) { m_repairLog = std::move(log); }
    const std::shared_ptr<LoadRepairLog>& repairLog() const { return m_repairLog; }

    // Timeline number -> the build keys the load found needed (the shape of the build queue's
    // operations map). The activation takes them over; afterwards the project holds none.
    using PendingBuilds = std::map<quint32, std::set<quint32>>;
    void setPendingBuilds(PendingBuilds builds) { m_pendingBuilds = std::move(builds); }
    const PendingBuilds& pendingBuilds() const { return m_pendingBuilds; }
    PendingBuilds takePendingBuilds() { return std::exchange(m_pendingBuilds, {}); }

    // The project's colour swatch and palette (built at activation, gone at close).
    ProjectColours& colours();

private:
    std::shared_ptr<LoadRepairLog> m_repairLog;
    std::unique_ptr<ProjectColours> m_colours;
    PendingBuilds m_pendingBuilds;
};
