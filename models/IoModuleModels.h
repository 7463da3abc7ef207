#pragma once
// The item models of the IO module domain: the tree behind the IO module library panel (the
// project's modules with their instances, then the library's unused modules by category, those
// needing a newer controller API than the project's set apart and disabled), the instance
// filter of the instance lists and pickers, and the list of problems of a checked package.

#include "object_models/ArchiveObjectSortFilterModel.h"

#include "archive/ObjectArray.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QUuid>
#include <QtGui/QStandardItemModel>

#include <map>
#include <vector>

class ErrorListModel;
class IoModule;
class IoModuleLibrary;
class IoModulePackage;
class IoMInstance;

// A module and some of its instances, as the panel's view selects them.
struct IoModuleSelection {
    QUuid module;
    std::vector<int> instances;
};

class IoModuleManagementModel : public QStandardItemModel {
    Q_OBJECT
public:
    enum Role {
        KindRole = Qt::UserRole + 1,     // 257: 0 heading, 1 module, 2 instance
        UuidRole,                        // 258
        ObjectIdRole,                    // 259: IoModule id (project modules), IoMInstance id
        SourceRole,                      // 260: 4 project module, else the library location
        CategoryOrderRole,               // 261: 1 "Other", 2 "Unsupported"
    };
    enum Kind { Heading = 0, Module = 1, Instance = 2 };
    static constexpr int ProjectSource = 4;
    // The category keys of modules without a category and of unsupported modules.
    static inline const QString OtherKey = QString();
    static inline const QString UnsupportedKey = QStringLiteral("!");

    explicit IoModuleManagementModel(IoModuleLibrary* library, QObject* parent = nullptr);

    // Refills the whole tree (project activation).
    void rebuild();
    // Refills "Unused Modules" (the library changed).
    void refreshLibraryModules();
    void onIoModuleArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onIoMInstanceArrayChanged(const Archive::ArrayChangeSignal& signal);
    // A change of the project properties object: only a new controller API version rebuilds.
    void onProjectPropertiesChanged(const Archive::ArrayChangeSignal& signal);

    QModelIndex indexOfModule(const QUuid& uuid) const;
    QModelIndex indexOfProjectModule(int moduleId) const;
    QModelIndex indexOfInstance(int instanceId) const;
    static int itemKind(const QModelIndex& index);
    // The module of the first index and the leading instances of that module.
    IoModuleSelection selectionFromIndexes(const QModelIndexList& indexes) const;

    QStandardItem* projectModulesItem() const { return m_projectModules; }
    QStandardItem* unusedModulesItem() const { return m_unusedModules; }

private:
    QStandardItem* categoryItem(const QString& key, const QString& text);
    QStandardItem* projectModuleItem(quint32 moduleId, const IoModule& module);
    QStandardItem* instanceItem(quint32 instanceId);
    QIcon moduleIcon(const QUuid& uuid, const IoModule& module) const;
    int projectRowOf(quint32 moduleId) const;

    std::map<QString, QStandardItem*> m_categories;
    QStandardItem* m_projectModules;
    QStandardItem* m_unusedModules;
    IoModuleLibrary* m_library;
};

// IO module instances (over GenericObjectModel<IoMInstance>), optionally of one module only,
// with the "Any" row by flag bit 0.
class IoMInstanceSortFilterModel : public ArchiveObjectSortFilterModel {
    Q_OBJECT
public:
    static constexpr int ShowAny = 1;

    explicit IoMInstanceSortFilterModel(QObject* parent = nullptr);

    // Always invalidates.
    void setSpecialRowFlag(int mask, bool on);

    // The IoModule whose instances are shown, -1 for every module. The owner assigns it and
    // then invalidates the filter.
    int moduleFilter = -1;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    int m_flags = 0;
};

// The problems of a checked IO module package, coloured by where they were found ("Package",
// "Config", "Directory", "Misc"). Every clear and addition reaches the views.
class IoMParsingErrorModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Category { PackageCategory = 0, ConfigCategory = 1, DirectoryCategory = 2, MiscCategory = 3 };

    explicit IoMParsingErrorModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void clear();
    // The package's package errors, then its configuration errors, then its file errors.
    void addPackageCheckErrors(const IoModulePackage& package);
    void addMiscError(const QString& message);

private:
    ErrorListModel* m_errors;
};
