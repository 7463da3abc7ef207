#pragma once
// The project's owner of its resource store: the generic ResourceManager placed in the project
// database (object 27 of the transient array 37), plus the open project's working folder, the
// references whose source file no longer matches the stored copy, and the identities to reload
// from their source files. It is rebuilt on every activation and never saved.
//
// It walks the resource references of the project's objects through the interfaces of
// "archive/project/ModelInterfaces.h": layout backgrounds (the project's defaults and every
// layout's), media clips, DMX recordings, custom fixture profiles, output masks of adjustments
// and content targets, interface fonts and interface theme images.

#include "archive/ObjectBase.h"
#include "archive/ObjectPtr.h"
#include "archive/project/LegacyData.h"
#include "archive/project/ResourceTypes.h"
#include "nimbet_core/ResourceManager.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>
#include <set>
#include <vector>

struct ChangedResource {
    QString displayName;
    QUuid uuid;
    QString path;
    ResourceType type = ResourceType::LayoutBackground;
};

// Display names of owners, supplied by the program's display-name functions; the defaults
// name the owner by its object id.
struct ResourceDisplayNames {
    std::function<QString(Archive::ObjectId)> layout;
    std::function<QString(Archive::ObjectId)> adjustment;
    std::function<QString(Archive::ObjectId)> composition;
    std::function<QString(int)> contentTarget;
};
void setResourceDisplayNames(const ResourceDisplayNames& names);

class BrevixProjectResourceManager : public Archive::ObjectBase, public ResourceManager {
public:
    BrevixProjectResourceManager() = default;
    BrevixProjectResourceManager(const BrevixProjectResourceManager&) = default;
    BrevixProjectResourceManager& operator=(const BrevixProjectResourceManager&) = default;
    ~BrevixProjectResourceManager() override;

    // Nothing of this object is stored.
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    ObjectBase* clone() const override;

    void activateProject(const QString& workingFolder, int databaseId);
    void indexUsedResources(unsigned databaseId);
    void registerResourceUses(int databaseId);
    // Gives every reference whose UUID is to be reloaded a fresh resource made from its source
    // file; true when an object changed. userChoseSources: the user confirmed the listed source
    // files (otherwise they stay untrusted and are not stored until the user chooses them).
    bool reloadChangedResources(int databaseId, bool userChoseSources = false);
    void excludeFromReload(const QList<QUuid>& uuids);
    void setProjectFolder(const QString& folder);

    const QString& projectFolder() const { return m_projectFolder; }
    const std::vector<ChangedResource>& changedResources() const { return m_changedResources; }
    const std::set<QUuid>& resourcesToReload() const { return m_resourcesToReload; }
    void clearResourcesToReload() { m_resourcesToReload.clear(); }

    // Copies the stored copies of the types into the folder and points the references at the
    // copies (edits database 0).
    void extractResources(int typeMask, const QString& folder);
    // Copies the stored copies of the types into the folder; changes nothing.
    void exportResources(int typeMask, const QString& folder) const;

private:
    QString m_projectFolder;
    std::vector<ChangedResource> m_changedResources;
    std::set<QUuid> m_resourcesToReload;
};

// The project's manager as committed (or as the calling thread's edit sees it); null when
// object 27 of array 37 is absent or of another class.
Archive::ConstObjectPtr<BrevixProjectResourceManager> projectResourceManager(int databaseId = 0);
// The edit copy, inside an edit transaction; null when absent.
BrevixProjectResourceManager* editProjectResourceManager(int databaseId = 0);
// Adds an empty manager under object 27 of array 37 when none is there (inside an edit).
void ensureProjectResourceManager(int databaseId = 0);

// Moves the layout backgrounds and media files of a project of data version 61 or older into
// the resource store, gives their references UUIDs, turns legacy layout backgrounds into
// background elements and removes the legacy key table. Runs inside the caller's edit.
void convertLegacyResources(const QString& workingFolder, int databaseId, quint16 dataVersion,
                            const LegacyResourceReferences& references);
