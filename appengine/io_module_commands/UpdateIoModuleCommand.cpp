#include "appengine/io_module_commands/UpdateIoModuleCommand.h"

#include "appengine/UserPrompts.h"
#include "appengine/io_module_commands/CreateIoModuleCommands.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "archive/project/IoMVariable.h"
#include "io_modules/IoMInstance.h"
#include "io_modules/IoModuleFile.h"
#include "io_modules/IoModulePackage.h"
#include "os/FileUtils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QRegularExpressionValidator>

#include <algorithm>
#include <stdexcept>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("UpdateIoModuleCommand", text);
}

const QString& updateTitle()
{
    static const QString title = tr("Update IO Module");
    return title;
}

// The old items indexed by name and then by each alias; a text already there keeps its first
// index.
template <class T>
std::map<QString, quint32> indexByNameAndAlias(const std::vector<T>& items)
{
    std::map<QString, quint32> index;
    for (quint32 i = 0; i < items.size(); ++i) {
        index.try_emplace(items[i].name, i);
        for (const QString& alias : items[i].aka)
            index.try_emplace(alias, i);
    }
    return index;
}

// The old index a new item matches: its name first, then its aliases; nullopt when none, and
// false in ok when two different old items match.
template <class T>
std::optional<quint32> matchOne(const std::map<QString, quint32>& index, const T& item, bool& ok)
{
    std::optional<quint32> m;
    if (const auto it = index.find(item.name); it != index.end())
        m = it->second;
    for (const QString& alias : item.aka) {
        const auto it = index.find(alias);
        if (it == index.end())
            continue;
        if (!m)
            m = it->second;
        else if (*m != it->second)
            ok = false;
    }
    return m;
}

std::pair<UpdateIoModuleCommand::IndexMap, bool> matchPropertyTemplates(const std::vector<IoMPropertyTemplate>& oldList,
                                                                        const std::vector<IoMPropertyTemplate>& newList)
{
    const auto index = indexByNameAndAlias(oldList);
    UpdateIoModuleCommand::IndexMap map;
    for (quint32 a = 0; a < newList.size(); ++a) {
        bool ok = true;
        const auto m = matchOne(index, newList[a], ok);
        if (!ok) {
            UserPrompts::current().critical(updateTitle(),
                                            tr("Unable to update the IO module. A property template exists in the updated "
                                               "version which could be matched against multiple property templates in the "
                                               "current version."));
            return {{}, false};
        }
        if (m)
            map[a] = *m;
    }
    return {map, true};
}

bool sameValues(const IoMPropertyValues& a, const IoMPropertyValues& b)
{
    if (a.size() != b.size())
        return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first != j->first || !(i->second == j->second))
            return false;
    return true;
}

QVariant convertDropdownValue(const QVariant& value, const IoMDropdownParams& oldParams, const IoMDropdownParams& newParams)
{
    const auto oldItem = std::find_if(oldParams.items.begin(), oldParams.items.end(),
                                      [&](const IoMDropdownItem& i) { return i.value == value; });
    if (oldItem != oldParams.items.end()) {
        for (const IoMDropdownItem& item : newParams.items)
            if (item.value == oldItem->value && item.text == oldItem->text)
                return item.value;
    }
    if (newParams.defaultIndex >= 0 && std::size_t(newParams.defaultIndex) < newParams.items.size())
        return newParams.items[std::size_t(newParams.defaultIndex)].value;
    return {};
}

QVariant convertLineEditValue(const QVariant& value, const QString& oldValidator, const QString& newValidator)
{
    if (oldValidator == newValidator)
        return value;
    QRegularExpressionValidator validator{QRegularExpression(newValidator)};
    QString text = value.toString();
    int position = 0;
    if (validator.validate(text, position) == QValidator::Acceptable)
        return value;
    return {};
}

bool isVariable(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<IoMVariable>();
}

const IoMTriggerData* tcaDataOf(quint32 kind, quint32 id, bool inContext)
{
    const Archive::ConstObjectPtr<> object = inContext ? Archive::getObjectInContext(kind, id) : Archive::getObject(kind, id);
    return BrevixOperations::ioMTriggerDataOf(object, kind);
}

} // namespace

UpdateIoModuleCommand::UpdateIoModuleCommand(const QUuid& uuid, const QString& newPackagePath, IoModuleLibrary* library,
                                             QUndoCommand* parent)
    : ArchiveCommand(tr("Update IO module"), parent)
    , m_uuid(uuid)
    , m_newPackagePath(newPackagePath)
    , m_backup(std::make_unique<QTemporaryDir>())
    , m_snapshot(std::make_unique<QTemporaryDir>())
    , m_library(library)
{
    m_module.library = library;
}

UpdateIoModuleCommand::~UpdateIoModuleCommand() = default;

QString UpdateIoModuleCommand::newSourcePath() const
{
    return m_newPackagePath + u'/' + QLatin1String(IoModulePackageFiles::PackageFileName);
}

bool UpdateIoModuleCommand::prepare()
{
    if (!m_backup->isValid() || !m_library)
        return false;
    const IoModuleLibraryEntry* entry = BrevixOperations::backUpModuleFolder(*m_library, m_uuid, m_backup->path());
    if (!entry)
        return false;
    m_oldSourcePath = entry->sourcePath;
    m_savedLocation = entry->location;

    UserPrompts& prompts = UserPrompts::current();
    const QFileInfo source(m_newPackagePath);
    if (source.isDir()) {
        m_sourceKind = 0;
        IoModulePackage package(m_newPackagePath);
        package.load();
        if (!package.isValid() || !m_snapshot->isValid()) {
            // Every list of the package's messages, not the configuration's alone.
            QStringList messages;
            for (const auto* list : {&package.configurationErrors(), &package.packageErrors(), &package.fileErrors()})
                messages.append(QStringList(list->begin(), list->end()));
            prompts.messageList(QStringLiteral("UpdateIoMParseErrorsDialog"), updateTitle(), messages);
            return false;
        }
        if (!package.copyTo(m_snapshot->path(), false))
            return false;
    } else if (source.isFile()) {
        m_sourceKind = 1;
        const QString extension = QLatin1String(IoModulePackageFiles::IoModuleFileExtension);
        QFile file(m_newPackagePath);
        IoModuleFile iom;
        if (!file.open(QIODevice::ReadOnly) || !iom.read(&file)) {
            prompts.critical(updateTitle(), tr("Unable to update the IO module. The .%1 file could not be read").arg(extension));
            return false;
        }
        if (!m_snapshot->isValid() || !iom.extractTo(m_snapshot->path())) {
            prompts.critical(updateTitle(),
                             tr("Unable to update the IO module. The .%1 file could not be expanded").arg(extension));
            return false;
        }
    } else {
        return false;
    }

    IoModulePackage snapshot(m_snapshot->path());
    snapshot.load();
    if (!snapshot.isValid()) {
        // Tell the user why, rather than refusing without a word.
        QStringList messages;
        for (const auto* list : {&snapshot.configurationErrors(), &snapshot.packageErrors(), &snapshot.fileErrors()})
            messages.append(QStringList(list->begin(), list->end()));
        prompts.messageList(QStringLiteral("UpdateIoMParseErrorsDialog"), updateTitle(), messages);
        return false;
    }
    if (!checkControllerApiVersion(snapshot.module()))
        return false;
    m_newUuid = snapshot.module().package().uuid;
    if (m_newUuid != m_uuid) {
        prompts.critical(tr("Update IO module failed"), tr("The UUIDs of these modules do not match."));
        return false;
    }
    m_moduleId = UsageTracker::ioModuleWithUuid(m_uuid);
    const Archive::ConstObjectPtr<IoModule> current(
        m_moduleId < 0 ? Archive::ConstObjectPtr<>() : Archive::getObject(IoModule::ArrayId, quint32(m_moduleId)));
    if (!current) {
        m_moduleId = -1;
        return true;
    }
    if (!matchTcaTemplates(*current, snapshot.module()) || !matchAllPropertyTemplates(*current, snapshot.module()))
        return false;
    collectUnsupportedTcas(*current);
    return confirmRemovals();
}

bool UpdateIoModuleCommand::matchTcaTemplates(const IoModule& oldModule, const IoModule& newModule)
{
    static const char* const words[] = {QT_TRANSLATE_NOOP("UpdateIoModuleCommand", "Trigger"),
                                        QT_TRANSLATE_NOOP("UpdateIoModuleCommand", "Condition"),
                                        QT_TRANSLATE_NOOP("UpdateIoModuleCommand", "Action")};
    for (quint32 kind : {16u, 17u, 18u}) {
        const auto index = indexByNameAndAlias(oldModule.findTemplates(kind));
        IndexMap& matches = m_tcaMatches[kind];
        const IoMTemplateList& newTemplates = newModule.findTemplates(kind);
        for (quint32 j = 0; j < newTemplates.size(); ++j) {
            bool ok = true;
            const auto m = matchOne(index, newTemplates[j], ok);
            if (!ok) {
                UserPrompts::current().critical(
                    updateTitle(),
                    tr("Unable to update the IO module. A %1 template exists in the updated version which could be "
                       "matched against multiple property templates in the current version.")
                        .arg(tr(words[kind - 16])));
                return false;
            }
            if (m)
                matches[*m] = j;
        }
    }
    return true;
}

bool UpdateIoModuleCommand::matchAllPropertyTemplates(const IoModule& oldModule, const IoModule& newModule)
{
    bool ok = false;
    std::tie(m_instancePropertyMatches, ok) = matchPropertyTemplates(oldModule.configuration().instanceProperties(),
                                                                     newModule.configuration().instanceProperties());
    if (!ok)
        return false;
    std::tie(m_modulePropertyMatches, ok) = matchPropertyTemplates(oldModule.configuration().moduleProperties(),
                                                                   newModule.configuration().moduleProperties());
    if (!ok)
        return false;
    for (const auto& [kind, matches] : m_tcaMatches) {
        for (const auto& [oldIndex, newIndex] : matches) {
            auto [map, matched] = matchPropertyTemplates(oldModule.findTemplates(kind).at(oldIndex).properties,
                                                         newModule.findTemplates(kind).at(newIndex).properties);
            if (!matched)
                return false;
            m_tcaPropertyMatches[kind][newIndex] = std::move(map);
        }
    }
    return true;
}

void UpdateIoModuleCommand::collectUnsupportedTcas(const IoModule& oldModule)
{
    for (quint32 kind : {16u, 17u, 18u}) {
        std::set<quint16> unmatched;
        const IndexMap& matches = m_tcaMatches[kind];
        for (quint32 i = 0; i < oldModule.findTemplates(kind).size(); ++i)
            if (!matches.count(i))
                unmatched.insert(oldModule.typeNumber(kind, quint16(i)));
        if (unmatched.empty())
            continue;
        for (quint32 id : UsageTracker::usersOf(40, quint32(m_moduleId), kind))
            if (const IoMTriggerData* data = tcaDataOf(kind, id, false); data && unmatched.count(data->typeIndex))
                m_removals.add(kind, id);
    }
}

bool UpdateIoModuleCommand::confirmRemovals()
{
    m_removals.dropMissingTriggers();
    m_removals.dropAttachedMembers();
    if (m_removals.isEmpty())
        return true;
    return UserPrompts::current().question(
        updateTitle(), tr("Triggers, conditions and actions of types not supported in the updated version will be deleted. "
                          "Conditions and actions attached to those triggers will also be deleted. Do you wish to continue?"));
}

void UpdateIoModuleCommand::aboutToCreateContext()
{
    if (lastRun() != RanRedo)
        m_removals.deselect();
}

void UpdateIoModuleCommand::restoreOldLibraryModule()
{
    m_library->removeModule(m_newUuid);
    m_library->importModuleFolder(BrevixOperations::moduleBackupPath(m_backup->path()), m_savedLocation, m_oldSourcePath,
                                  IoModuleLibrary::AcceptMessagesAtProjectLocation);
}

void UpdateIoModuleCommand::doArchiveEdit()
{
    m_library->removeModule(m_uuid);
    try {
        const IoModuleImportResult imported =
            m_library->importModuleFolder(m_snapshot->path(), IoModuleLibrary::Project, newSourcePath(), 0);
        // The snapshot was checked in prepare; a failed import would leave the project module
        // without its files.
        if (imported.uuid.isNull() || !m_library->contains(m_newUuid))
            throw std::runtime_error("the updated IO module could not be copied to the working folder");
        if (m_moduleId < 0)
            return;
        if (lastRun() == NeverRun) {
            auto* updated = new IoModule(m_library->findEntry(m_newUuid)->module);
            Archive::ObjectPtr holder(updated);
            updated->setSourcePath(newSourcePath());
            m_module.moduleId = m_moduleId;
            m_module.savedModule = Archive::ConstObjectPtr<>(holder);
        }
        BrevixOperations::swapIoModule(m_module, true);
        m_removals.remove();
        if (lastRun() == NeverRun) {
            const Archive::ConstObjectPtr<IoModule> oldModule(Archive::getObject(IoModule::ArrayId, quint32(m_moduleId)));
            const Archive::ConstObjectPtr<IoModule> newModule(
                Archive::getObjectInContext(IoModule::ArrayId, quint32(m_moduleId)));
            updatePropertyValues(*oldModule, *newModule);
            remapTcaTypes(*oldModule, *newModule);
        } else {
            swapPropertyValues();
            swapTcaTypes();
        }
        touchUnnamedInstances();
    } catch (...) {
        // The edit rolls back: the old module files come back with it.
        restoreOldLibraryModule();
        throw;
    }
}

void UpdateIoModuleCommand::undoArchiveEdit()
{
    restoreOldLibraryModule();
    if (m_moduleId < 0)
        return;
    try {
        BrevixOperations::swapIoModule(m_module, false);
        m_removals.restore();
        swapPropertyValues();
        swapTcaTypes();
        touchUnnamedInstances();
    } catch (...) {
        // The edit rolls back and the update stays: so do the updated files.
        m_library->removeModule(m_uuid);
        m_library->importModuleFolder(m_snapshot->path(), IoModuleLibrary::Project, newSourcePath(),
                                      IoModuleLibrary::AcceptMessagesAtProjectLocation);
        throw;
    }
}

QVariant UpdateIoModuleCommand::convertPropertyValue(const QVariant& value, const IoMPropertyTemplate& oldTemplate,
                                                     const IoMPropertyTemplate& newTemplate)
{
    const IoMPropertyEditorTemplate& oldEditor = oldTemplate.editor;
    const IoMPropertyEditorTemplate& newEditor = newTemplate.editor;
    if (oldEditor.type() != newEditor.type())
        return {};
    if (isVariable(value))
        return value;
    switch (newEditor.type()) {
    case IoMPropertyEditorTemplate::Dropdown: {
        const auto* o = oldEditor.params<IoMDropdownParams>();
        const auto* n = newEditor.params<IoMDropdownParams>();
        return o && n ? convertDropdownValue(value, *o, *n) : QVariant();
    }
    case IoMPropertyEditorTemplate::Spinbox: {
        const auto* n = newEditor.params<IoMSpinboxParams>();
        bool ok = false;
        const qlonglong v = value.toLongLong(&ok);
        if (n && ok && v >= n->min && v <= n->max)
            return value;
        return n ? QVariant(qint32(n->defaultValue)) : QVariant();
    }
    case IoMPropertyEditorTemplate::DoubleSpinbox: {
        const auto* n = newEditor.params<IoMDoubleSpinboxParams>();
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (n && ok && v >= n->min && v <= n->max)
            return value;
        return n ? QVariant(n->defaultValue) : QVariant();
    }
    case IoMPropertyEditorTemplate::LineEdit: {
        const auto* o = oldEditor.params<IoMLineEditParams>();
        const auto* n = newEditor.params<IoMLineEditParams>();
        if (!o || !n)
            return {};
        const QVariant kept = convertLineEditValue(value, o->validator, n->validator);
        return kept.isValid() ? kept : QVariant(n->defaultValue);
    }
    case IoMPropertyEditorTemplate::MultiLineEdit: {
        const auto* o = oldEditor.params<IoMMultipleLineEditParams>();
        const auto* n = newEditor.params<IoMMultipleLineEditParams>();
        if (!o || !n)
            return {};
        const QVariant kept = convertLineEditValue(value, o->validator, n->validator);
        return kept.isValid() ? kept : QVariant(n->defaultValue);
    }
    case IoMPropertyEditorTemplate::MultiDropdown: {
        const auto* o = oldEditor.params<IoMMultipleDropdownParams>();
        const auto* n = newEditor.params<IoMMultipleDropdownParams>();
        if (!o || !n)
            return {};
        if (o->items == n->items)
            return value;
        QVariantList kept;
        for (const QVariant& element : value.toList()) {
            const auto it = std::find_if(n->items.begin(), n->items.end(),
                                         [&](const IoMDropdownItem& item) { return item.value == element; });
            if (it != n->items.end())
                kept.push_back(it->value);
        }
        return kept;
    }
    default: return value;
    }
}

IoMPropertyValues UpdateIoModuleCommand::convertPropertyValues(const IoMPropertyValues& values,
                                                               const std::vector<IoMPropertyTemplate>& oldTemplates,
                                                               const std::vector<IoMPropertyTemplate>& newTemplates,
                                                               const IndexMap& match)
{
    IoMPropertyValues result;
    for (quint32 a = 0; a < newTemplates.size(); ++a) {
        const IoMPropertyTemplate& newTemplate = newTemplates[a];
        QVariant v;
        if (const auto m = match.find(a); m != match.end() && m->second < oldTemplates.size()) {
            const IoMPropertyTemplate& oldTemplate = oldTemplates[m->second];
            // A value the object never stored takes the new default like any value that cannot
            // be carried over.
            const auto stored = values.find(oldTemplate.name);
            if (oldTemplate.type == newTemplate.type && stored != values.end())
                v = convertPropertyValue(stored->second, oldTemplate, newTemplate);
        }
        result[newTemplate.name] = v.isValid() ? v : newTemplate.defaultValue();
    }
    return result;
}

IoMPropertyValues UpdateIoModuleCommand::convertTcaValues(const IoModule& oldModule, const IoModule& newModule,
                                                          quint32 kind, quint16 typeNumber,
                                                          const IoMPropertyValues& values) const
{
    const auto kindMatches = m_tcaPropertyMatches.find(kind);
    if (kindMatches == m_tcaPropertyMatches.end())
        return values;
    const quint16 i = oldModule.templateIndexOfType(IoMTypeKey{kind, typeNumber});
    const auto templateMatch = m_tcaMatches.find(kind);
    if (i == IoModule::NoIndex || templateMatch == m_tcaMatches.end())
        return values;
    const auto j = templateMatch->second.find(i);
    if (j == templateMatch->second.end())
        return values;
    const auto properties = kindMatches->second.find(j->second);
    if (properties == kindMatches->second.end())
        return values;
    return convertPropertyValues(values, oldModule.findTemplates(kind).at(i).properties,
                                 newModule.findTemplates(kind).at(j->second).properties, properties->second);
}

void UpdateIoModuleCommand::updatePropertyValues(const IoModule& oldModule, const IoModule& newModule)
{
    for (quint32 kind : {16u, 17u, 18u}) {
        const Usage::IdSet ids = *UsageTracker::usersOf(40, quint32(m_moduleId), kind);
        for (quint32 id : ids) {
            const IoMTriggerData* data = tcaDataOf(kind, id, true);
            if (!data)
                continue;
            const IoMPropertyValues converted = convertTcaValues(oldModule, newModule, kind, data->typeIndex, data->values);
            if (sameValues(converted, data->values))
                continue;
            m_savedValues[kind][id] = data->values;
            BrevixOperations::editIoMTriggerData(kind, id, [&](IoMTriggerData& d) { d.values = converted; });
        }
    }
    {
        const IoMPropertyValues converted =
            convertPropertyValues(oldModule.propertyValues(), oldModule.configuration().moduleProperties(),
                                  newModule.configuration().moduleProperties(), m_modulePropertyMatches);
        Archive::ObjectPtr object = Archive::editObject(IoModule::ArrayId, quint32(m_moduleId));
        object.as<IoModule>()->setPropertyValues(converted);
    }
    const Usage::IdSet instances = *UsageTracker::usersOf(40, quint32(m_moduleId), 41);
    for (quint32 id : instances) {
        const Archive::ConstObjectPtr<IoMInstance> instance(Archive::getObjectInContext(41, id));
        if (!instance)
            continue;
        const IoMPropertyValues converted =
            convertPropertyValues(instance->propertyValues(), oldModule.configuration().instanceProperties(),
                                  newModule.configuration().instanceProperties(), m_instancePropertyMatches);
        if (sameValues(converted, instance->propertyValues()))
            continue;
        m_savedValues[41][id] = instance->propertyValues();
        Archive::ObjectPtr object = Archive::editObject(41, id);
        object.as<IoMInstance>()->setPropertyValues(converted);
    }
}

void UpdateIoModuleCommand::remapTcaTypes(const IoModule& oldModule, const IoModule& newModule)
{
    for (const auto& [kind, matches] : m_tcaMatches) {
        std::map<quint16, quint16> typeMap;
        for (const auto& [oldIndex, newIndex] : matches)
            typeMap.try_emplace(oldModule.typeNumber(kind, quint16(oldIndex)), newModule.typeNumber(kind, quint16(newIndex)));
        const Usage::IdSet ids = *UsageTracker::usersOf(40, quint32(m_moduleId), kind);
        for (quint32 id : ids) {
            const IoMTriggerData* data = tcaDataOf(kind, id, true);
            if (!data)
                continue;
            const auto mapped = typeMap.find(data->typeIndex);
            if (mapped == typeMap.end())
                continue;
            m_savedTypes[kind][id] = data->typeIndex;
            BrevixOperations::editIoMTriggerData(kind, id, [&](IoMTriggerData& d) { d.typeIndex = mapped->second; });
        }
    }
}

void UpdateIoModuleCommand::swapPropertyValues()
{
    for (auto& [kind, byId] : m_savedValues) {
        for (auto& [id, values] : byId) {
            if (kind == 41) {
                Archive::ObjectPtr object = Archive::editObject(41, id);
                if (IoMInstance* instance = object.as<IoMInstance>()) {
                    IoMPropertyValues current = instance->propertyValues();
                    instance->setPropertyValues(values);
                    values = std::move(current);
                }
            } else {
                BrevixOperations::editIoMTriggerData(kind, id, [&](IoMTriggerData& d) { std::swap(d.values, values); });
            }
        }
    }
}

void UpdateIoModuleCommand::swapTcaTypes()
{
    for (auto& [kind, byId] : m_savedTypes)
        for (auto& [id, type] : byId)
            BrevixOperations::editIoMTriggerData(kind, id, [&](IoMTriggerData& d) { std::swap(d.typeIndex, type); });
}

void UpdateIoModuleCommand::touchUnnamedInstances()
{
    const Archive::ConstObjectPtr<IoModule> committed(Archive::getObject(IoModule::ArrayId, quint32(m_moduleId)));
    const Archive::ConstObjectPtr<IoModule> current(Archive::getObjectInContext(IoModule::ArrayId, quint32(m_moduleId)));
    if (!committed || !current || committed->package().name == current->package().name)
        return;
    const Usage::IdSet instances = *UsageTracker::usersOf(40, quint32(m_moduleId), 41);
    for (quint32 id : instances) {
        const Archive::ConstObjectPtr<IoMInstance> instance(Archive::getObjectInContext(41, id));
        if (instance && instance->userObjectId().getUserName().isEmpty()) {
            // Opened for editing only, so the views that show it by its module's name refresh.
            const Archive::ObjectPtr touched = Archive::editObject(41, id);
            Q_UNUSED(touched);
        }
    }
}
