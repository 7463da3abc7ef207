#pragma once
// Replaces a project's IO module by another version of the same module (a package folder or an
// ".iom" file) and carries the project's data over: module and instance property values, and
// the IO-module triggers, conditions and actions of its types. Templates and properties of the
// two versions are matched by name and "aka" alias; values are converted to the new editors;
// objects whose type the new version lacks are removed after the user agrees.

#include "appengine/ArchiveCommand.h"
#include "appengine/io_module_commands/IoMTcaRemovalSet.h"
#include "appengine/io_module_commands/IoModuleOperations.h"
#include "io_modules/IoModuleLibrary.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>

#include <map>
#include <memory>

class UpdateIoModuleCommand : public ArchiveCommand {
public:
    using IndexMap = std::map<quint32, quint32>;

    UpdateIoModuleCommand(const QUuid& uuid, const QString& newPackagePath, IoModuleLibrary* library,
                          QUndoCommand* parent = nullptr);
    ~UpdateIoModuleCommand() override;

    bool prepare() override;
    bool isOptional() const override { return m_optional; }
    void setOptional(bool optional) { m_optional = optional; }

    qint32 moduleId() const { return m_moduleId; }
    int sourceKind() const { return m_sourceKind; }
    const std::map<quint32, IndexMap>& tcaMatches() const { return m_tcaMatches; }
    const IndexMap& instancePropertyMatches() const { return m_instancePropertyMatches; }
    const IoMTcaRemovalSet& removalSet() const { return m_removals; }

    // Value conversion from one property editor to another: invalid when the value cannot be
    // kept (the caller then takes the new template's default).
    static QVariant convertPropertyValue(const QVariant& value, const IoMPropertyTemplate& oldTemplate,
                                         const IoMPropertyTemplate& newTemplate);
    // One entry per new template, by name: the converted value of its matched old property, else
    // the new default.
    static IoMPropertyValues convertPropertyValues(const IoMPropertyValues& values,
                                                   const std::vector<IoMPropertyTemplate>& oldTemplates,
                                                   const std::vector<IoMPropertyTemplate>& newTemplates,
                                                   const IndexMap& match);

protected:
    void aboutToCreateContext() override;
    void doArchiveEdit() override;
    void undoArchiveEdit() override;

private:
    bool matchTcaTemplates(const IoModule& oldModule, const IoModule& newModule);
    bool matchAllPropertyTemplates(const IoModule& oldModule, const IoModule& newModule);
    void collectUnsupportedTcas(const IoModule& oldModule);
    bool confirmRemovals();
    void updatePropertyValues(const IoModule& oldModule, const IoModule& newModule);
    IoMPropertyValues convertTcaValues(const IoModule& oldModule, const IoModule& newModule, quint32 kind,
                                       quint16 typeNumber, const IoMPropertyValues& values) const;
    void remapTcaTypes(const IoModule& oldModule, const IoModule& newModule);
    void swapPropertyValues();
    void swapTcaTypes();
    void touchUnnamedInstances();
    // Puts the library back as it was before a redo (old module files at the saved location).
    void restoreOldLibraryModule();
    QString newSourcePath() const;

    int m_sourceKind = 2;
    QUuid m_uuid;
    QUuid m_newUuid;
    qint32 m_moduleId = -1;
    QString m_oldSourcePath;
    QString m_newPackagePath;
    IndexMap m_instancePropertyMatches;
    IndexMap m_modulePropertyMatches;
    std::map<quint32, std::map<quint32, IndexMap>> m_tcaPropertyMatches;
    std::map<quint32, IndexMap> m_tcaMatches;
    std::unique_ptr<QTemporaryDir> m_backup;
    std::unique_ptr<QTemporaryDir> m_snapshot;
    IoModuleUndoRecord m_module;
    int m_savedLocation = IoModuleLibrary::Unknown;
    IoMTcaRemovalSet m_removals;
    std::map<quint32, std::map<quint32, IoMPropertyValues>> m_savedValues;
    std::map<quint32, std::map<quint32, quint16>> m_savedTypes;
    bool m_optional = false;
    IoModuleLibrary* m_library;
};
