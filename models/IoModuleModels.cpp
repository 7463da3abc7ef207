#include "models/IoModuleModels.h"

#include "models/GenericObjectModel.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "io/UserApiVersion.h"
#include "io_modules/IoMInstance.h"
#include "io_modules/IoModule.h"
#include "io_modules/IoModuleLibrary.h"
#include "io_modules/IoModulePackage.h"
#include "item_models/ErrorListModel.h"
#include "model/ProjectProperties.h"
#include "util/names/ObjectDisplayNames.h"

#include "archive/ArchiveAccess.h"

#include <QtGui/QColor>

#include <algorithm>

namespace {

constexpr quint32 ProjectPropertiesArray = 0;

bool arrayPresent(quint32 arrayId)
{
    return Archive::databaseExists() && Archive::findArray(arrayId);
}

// The project's controller API version; with no project open nothing is too new for it.
quint16 projectApiVersion()
{
    if (!arrayPresent(ProjectPropertiesArray))
        return LatestUserApiVersion;
    const Archive::ConstObjectPtr<ProjectProperties> properties(Archive::getObject(ProjectPropertiesArray, 0));
    return properties ? properties->getUserApiVersion() : LatestUserApiVersion;
}

QStandardItem* headingItem(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    item->setData(IoModuleManagementModel::Heading, IoModuleManagementModel::KindRole);
    return item;
}

} // namespace

IoModuleManagementModel::IoModuleManagementModel(IoModuleLibrary* library, QObject* parent)
    : QStandardItemModel(parent)
    , m_projectModules(headingItem(tr("Project Modules")))
    , m_unusedModules(headingItem(tr("Unused Modules")))
    , m_library(library)
{
    invisibleRootItem()->appendRow(m_projectModules);
    invisibleRootItem()->appendRow(m_unusedModules);
    if (m_library)
        connect(m_library, &IoModuleLibrary::libraryChanged, this, &IoModuleManagementModel::refreshLibraryModules);
}

QIcon IoModuleManagementModel::moduleIcon(const QUuid& uuid, const IoModule& module) const
{
    if (!m_library)
        return QIcon();
    const QString& icon = module.configuration().icon;
    return icon.isEmpty() ? m_library->defaultIcon() : m_library->icon(uuid, icon);
}

QStandardItem* IoModuleManagementModel::projectModuleItem(quint32 moduleId, const IoModule& module)
{
    auto* item = new QStandardItem(moduleIcon(module.package().uuid, module), module.package().name);
    item->setEditable(false);
    item->setData(Module, KindRole);
    item->setData(module.package().uuid, UuidRole);
    item->setData(moduleId, ObjectIdRole);
    item->setData(ProjectSource, SourceRole);
    return item;
}

QStandardItem* IoModuleManagementModel::instanceItem(quint32 instanceId)
{
    auto* item = new QStandardItem(ioModuleInstanceDisplayName(instanceId));
    item->setData(Instance, KindRole);
    item->setData(instanceId, ObjectIdRole);
    return item;
}

QStandardItem* IoModuleManagementModel::categoryItem(const QString& key, const QString& text)
{
    auto it = m_categories.find(key);
    if (it == m_categories.end()) {
        QStandardItem* item = headingItem(text);
        m_unusedModules->appendRow(item);
        it = m_categories.emplace(key, item).first;
    }
    it->second->setText(text);
    return it->second;
}

void IoModuleManagementModel::rebuild()
{
    refreshLibraryModules();
    m_projectModules->removeRows(0, m_projectModules->rowCount());
    if (!arrayPresent(IoModule::ArrayId))
        return;
    QList<QStandardItem*> modules;
    Archive::ObjectIterator<IoModule> it(Archive::getArray(IoModule::ArrayId));
    while (it.next()) {
        QStandardItem* module = projectModuleItem(it.currentId(), *it.current());
        const auto used = UsageTracker::usersOf(IoModule::ArrayId, it.currentId(), IoMInstance::ArrayId);
        std::vector<quint32> users(used.begin(), used.end());
        std::sort(users.begin(), users.end());
        for (quint32 user : users) {
            if (arrayPresent(IoMInstance::ArrayId) && Archive::getObject(IoMInstance::ArrayId, user))
                module->appendRow(instanceItem(user));
        }
        modules.append(module);
    }
    // One insertion for the whole branch.
    for (QStandardItem* module : modules)
        m_projectModules->appendRow(module);
}

void IoModuleManagementModel::refreshLibraryModules()
{
    const quint16 version = projectApiVersion();
    categoryItem(OtherKey, tr("Other"))->setData(1, CategoryOrderRole);
    QStandardItem* unsupported = categoryItem(UnsupportedKey, tr("Unsupported"));
    unsupported->setData(2, CategoryOrderRole);
    unsupported->setFlags(unsupported->flags() & ~Qt::ItemIsEnabled);
    for (auto& [key, item] : m_categories)
        item->removeRows(0, item->rowCount());

    if (m_library) {
        for (const QUuid& uuid : m_library->uuids()) {
            const IoModuleLibraryEntry* entry = m_library->findEntry(uuid);
            if (!entry || (entry->location == IoModuleLibrary::Project && entry->moduleId != -1))
                continue;
            const IoMPackage& package = entry->module.package();
            QStandardItem* category = nullptr;
            const bool tooNew = version < package.controllerApiVersion;
            if (tooNew)
                category = unsupported;
            else if (package.category.isEmpty())
                category = m_categories[OtherKey];
            else
                category = categoryItem(package.category, package.category);
            auto* item = new QStandardItem(moduleIcon(uuid, entry->module), entry->name);
            item->setData(Module, KindRole);
            item->setData(uuid, UuidRole);
            item->setData(entry->location, SourceRole);
            item->setFlags(category->flags() & ~Qt::ItemIsEditable);
            if (tooNew)
                item->setToolTip(tr("Module requires Controller API %1 or newer")
                                     .arg(userApiVersionName(package.controllerApiVersion)));
            category->appendRow(item);
        }
    }

    for (auto it = m_categories.begin(); it != m_categories.end();) {
        if (it->second->rowCount() > 0) {
            ++it;
            continue;
        }
        m_unusedModules->removeRow(it->second->row());
        it = m_categories.erase(it);
    }
}

int IoModuleManagementModel::projectRowOf(quint32 moduleId) const
{
    for (int row = 0; row < m_projectModules->rowCount(); ++row) {
        const QVariant id = m_projectModules->child(row)->data(ObjectIdRole);
        if (id.isValid() && id.toUInt() == moduleId)
            return row;
    }
    return -1;
}

void IoModuleManagementModel::onIoModuleArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!signal.changes)
        return;
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        const Archive::ConstObjectPtr<IoModule> before(change.oldObject());
        const Archive::ConstObjectPtr<IoModule> after(change.newObject());
        if (after && !before) {
            const QModelIndex existing = indexOfModule(after->package().uuid);
            if (existing.isValid())
                removeRow(existing.row(), existing.parent());
            m_projectModules->appendRow(projectModuleItem(change.objectId, *after));
        } else if (before && !after) {
            if (const int row = projectRowOf(change.objectId); row >= 0)
                m_projectModules->removeRow(row);
        } else if (before && after) {
            if (const int row = projectRowOf(change.objectId); row >= 0) {
                QStandardItem* item = m_projectModules->child(row);
                item->setText(after->package().name);
                item->setIcon(moduleIcon(after->package().uuid, *after));
            }
        }
    }
}

void IoModuleManagementModel::onIoMInstanceArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!signal.changes)
        return;
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        const Archive::ConstObjectPtr<IoMInstance> before(change.oldObject());
        const Archive::ConstObjectPtr<IoMInstance> after(change.newObject());
        if (after && !before) {
            const QModelIndex module = after->moduleNumber() > quint32(INT_MAX)
                                           ? QModelIndex()
                                           : indexOfProjectModule(int(after->moduleNumber()));
            if (module.isValid())
                itemFromIndex(module)->appendRow(instanceItem(change.objectId));
        } else if (before && !after) {
            const QModelIndex instance = indexOfInstance(int(change.objectId));
            if (instance.isValid())
                removeRow(instance.row(), instance.parent());
        } else if (before && after) {
            const QString& oldName = before->userObjectId().getUserName();
            const QString& newName = after->userObjectId().getUserName();
            if (oldName == newName && !newName.isEmpty())
                continue;
            const QModelIndex instance = indexOfInstance(int(change.objectId));
            if (instance.isValid())
                itemFromIndex(instance)->setText(newName.isEmpty() ? ioModuleInstanceDisplayName(change.objectId) : newName);
        }
    }
}

void IoModuleManagementModel::onProjectPropertiesChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!signal.changes)
        return;
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        const Archive::ConstObjectPtr<ProjectProperties> before(change.oldObject());
        const Archive::ConstObjectPtr<ProjectProperties> after(change.newObject());
        if (before && after && before->getUserApiVersion() != after->getUserApiVersion()) {
            rebuild();
            return;
        }
    }
}

QModelIndex IoModuleManagementModel::indexOfModule(const QUuid& uuid) const
{
    if (uuid.isNull())
        return {};
    for (int row = 0; row < m_projectModules->rowCount(); ++row) {
        if (m_projectModules->child(row)->data(UuidRole).toUuid() == uuid)
            return m_projectModules->child(row)->index();
    }
    for (int c = 0; c < m_unusedModules->rowCount(); ++c) {
        const QStandardItem* category = m_unusedModules->child(c);
        for (int row = 0; row < category->rowCount(); ++row) {
            if (category->child(row)->data(UuidRole).toUuid() == uuid)
                return category->child(row)->index();
        }
    }
    return {};
}

QModelIndex IoModuleManagementModel::indexOfProjectModule(int moduleId) const
{
    if (moduleId < 0)
        return {};
    const int row = projectRowOf(quint32(moduleId));
    return row < 0 ? QModelIndex() : m_projectModules->child(row)->index();
}

QModelIndex IoModuleManagementModel::indexOfInstance(int instanceId) const
{
    if (instanceId < 0)
        return {};
    for (int m = 0; m < m_projectModules->rowCount(); ++m) {
        const QStandardItem* module = m_projectModules->child(m);
        for (int row = 0; row < module->rowCount(); ++row) {
            const QVariant id = module->child(row)->data(ObjectIdRole);
            if (id.isValid() && id.toUInt() == quint32(instanceId))
                return module->child(row)->index();
        }
    }
    return {};
}

int IoModuleManagementModel::itemKind(const QModelIndex& index)
{
    return index.isValid() ? index.data(KindRole).toInt() : Heading;
}

IoModuleSelection IoModuleManagementModel::selectionFromIndexes(const QModelIndexList& indexes) const
{
    IoModuleSelection selection;
    if (indexes.isEmpty())
        return selection;
    const QModelIndex& first = indexes.first();
    switch (itemKind(first)) {
    case Module:
        selection.module = first.data(UuidRole).toUuid();
        break;
    case Instance:
        selection.module = first.parent().data(UuidRole).toUuid();
        for (const QModelIndex& index : indexes) {
            if (itemKind(index) != Instance || index.parent().data(UuidRole).toUuid() != selection.module)
                break;
            selection.instances.push_back(index.data(ObjectIdRole).toInt());
        }
        break;
    default:
        break;
    }
    return selection;
}

IoMInstanceSortFilterModel::IoMInstanceSortFilterModel(QObject* parent)
    : ArchiveObjectSortFilterModel(parent)
{
    setSourceModel(GenericObjectModel<IoMInstance>::get());
}

void IoMInstanceSortFilterModel::setSpecialRowFlag(int mask, bool on)
{
    m_flags = on ? (m_flags | mask) : (m_flags & ~mask);
    invalidateFilter();
}

bool IoMInstanceSortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const quint32 id = sourceModel()->index(sourceRow, 0, sourceParent).data(ArchiveObjectModel::ObjectIdRole).toUInt();
    if (id == ArchiveObjectModel::NoObject)
        return (m_flags & ShowAny) != 0;
    if (moduleFilter == -1)
        return true;
    if (!arrayPresent(IoMInstance::ArrayId))
        return false;
    const Archive::ConstObjectPtr<IoMInstance> instance(Archive::getObject(IoMInstance::ArrayId, id));
    return instance && moduleFilter >= 0 && instance->moduleNumber() == quint32(moduleFilter);
}

IoMParsingErrorModel::IoMParsingErrorModel(QObject* parent)
    : QAbstractListModel(parent)
    , m_errors(new ErrorListModel(this))
{
    m_errors->addCategory({PackageCategory, QStringLiteral("Package"), QColor(0x91, 0x20, 0x34)});
    m_errors->addCategory({ConfigCategory, QStringLiteral("Config"), QColor(0x33, 0x3E, 0xAF)});
    m_errors->addCategory({DirectoryCategory, QStringLiteral("Directory"), QColor(0, 0, 0)});
    m_errors->addCategory({MiscCategory, QStringLiteral("Misc"), QColor(0, 0, 0)});
    // The list's own announcements become this model's.
    connect(m_errors, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(m_errors, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    connect(m_errors, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(m_errors, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
}

int IoMParsingErrorModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_errors->rowCount();
}

QVariant IoMParsingErrorModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return {};
    if (role != Qt::DisplayRole && role != Qt::ForegroundRole && role != Qt::BackgroundRole)
        return {};
    return m_errors->data(m_errors->index(index.row(), 0), role);
}

void IoMParsingErrorModel::clear()
{
    m_errors->clearMessages();
}

void IoMParsingErrorModel::addPackageCheckErrors(const IoModulePackage& package)
{
    const auto list = [](const std::list<QString>& messages) { return QStringList(messages.begin(), messages.end()); };
    m_errors->addMessages(list(package.packageErrors()), PackageCategory);
    m_errors->addMessages(list(package.configurationErrors()), ConfigCategory);
    m_errors->addMessages(list(package.fileErrors()), DirectoryCategory);
}

void IoMParsingErrorModel::addMiscError(const QString& message)
{
    m_errors->addMessage(message, MiscCategory);
}
