#include "io_modules/IoModule.h"

#include "archive/project/IoMVariable.h"
#include "model/StreamSupport.h"

#include <stdexcept>

MODEL_REGISTER_RECORD(IoMTypeKey)
MODEL_REGISTER_RECORD(IoMContributor)
MODEL_REGISTER_RECORD(IoMPackage)
MODEL_REGISTER_CLASS(IoModule)

namespace {
// Property values bound to trigger variables are looked up by their type name too.
const int ioMVariableTypeId = qRegisterMetaType<IoMVariable>("IoMVariable");
} // namespace

namespace {

constexpr quint16 SourcePathKeptSince = 139;
constexpr quint16 ModuleMainSince = 150;
constexpr quint16 PropertyValuesSince = 150;
constexpr quint16 SourcesSince = 130;
constexpr quint16 CategorySince = 300;

// A version as four 32-bit values, one per byte from the lowest.
void writeVersion(OutStream& out, const SoftwareVersion& version)
{
    out << quint32(version.major()) << quint32(version.minor()) << quint32(version.patch()) << quint32(version.tag());
}

SoftwareVersion readVersion(InStream& in)
{
    quint32 major = 0, minor = 0, patch = 0, build = 0;
    in >> major >> minor >> patch >> build;
    // A build number without a build type is not a build this program can name.
    const quint32 tag = ((build & 0x3F) == 0 || build >= 64) ? build : 0;
    return SoftwareVersion(quint8(major), quint8(minor), quint8(patch), quint8(tag));
}

} // namespace

// ---- Contributor and package

void IoMContributor::read(InStream& in)
{
    QByteArray encoded;
    in >> name >> email >> encoded;
    url = QUrl(QString::fromUtf8(encoded), QUrl::TolerantMode);
}

void IoMContributor::write(OutStream& out) const
{
    out << name << email << url.toEncoded(QUrl::FullyEncoded);
}

void IoMPackage::read(InStream& in)
{
    const quint16 v = in.version();
    moduleMain.clear();
    sources.clear();
    category.clear();
    status.clear();
    in >> uuid;
    version = readVersion(in);
    ioModuleApiVersion = readVersion(in);
    in >> controllerApiVersion >> name >> description;
    Model::readRecord(in, author);
    Model::readVector(in, contributors);
    in >> config >> instanceMain;
    if (v >= ModuleMainSince)
        in >> moduleMain;
    if (v >= SourcesSince)
        Model::readSet(in, sources);
    if (v >= CategorySince)
        in >> category >> status;
}

void IoMPackage::write(OutStream& out) const
{
    out << uuid;
    writeVersion(out, version);
    writeVersion(out, ioModuleApiVersion);
    out << controllerApiVersion << name << description;
    Model::writeRecord(out, author);
    Model::writeVector(out, contributors);
    out << config << instanceMain << moduleMain;
    Model::writeSet(out, sources);
    out << category << status;
}

// ---- Module

void IoModule::read(InStream& in)
{
    const quint16 v = in.version();
    in >> m_sourcePath;
    // Paths of older projects pointed into folders of the machine they were made on.
    if (v < SourcePathKeptSince)
        m_sourcePath.clear();
    Model::readRecord(in, m_package);
    Model::readRecord(in, m_configuration);
    Model::readMap(in, m_templateIndexByType);
    m_typeByTemplateIndex.clear();
    Model::readCounted(in, ClassCode::Map, [&](InStream& i) {
        quint32 kind = 0;
        i >> kind;
        std::map<quint16, quint16> numbers;
        Model::readMap(i, numbers);
        m_typeByTemplateIndex.insert_or_assign(kind, std::move(numbers));
    });
    m_propertyValues.clear();
    if (v >= PropertyValuesSince)
        Model::readMap(in, m_propertyValues);
}

void IoModule::write(OutStream& out) const
{
    out << m_sourcePath;
    Model::writeRecord(out, m_package);
    Model::writeRecord(out, m_configuration);
    Model::writeMap(out, m_templateIndexByType);
    Model::writeCounted(out, ClassCode::Map, m_typeByTemplateIndex, [](OutStream& o, const auto& entry) {
        o << entry.first;
        Model::writeMap(o, entry.second);
    });
    Model::writeMap(out, m_propertyValues);
}

const IoMTriggerConditionActionTemplate& IoModule::getTemplate(const IoMTypeKey& key) const
{
    const quint16 index = templateIndexOfType(key);
    const IoMTemplateList& list = findTemplates(key.kind);
    if (index == NoIndex || index >= list.size())
        throw std::out_of_range("IO-module type without a template");
    return list[index];
}

IoMTriggerConditionActionTemplate& IoModule::getTemplate(const IoMTypeKey& key)
{
    const IoMTriggerConditionActionTemplate& found = std::as_const(*this).getTemplate(key);
    return const_cast<IoMTriggerConditionActionTemplate&>(found);
}

quint16 IoModule::templateIndexOfType(const IoMTypeKey& key) const
{
    const auto it = m_templateIndexByType.find(key);
    return it == m_templateIndexByType.end() ? NoIndex : it->second;
}

quint16 IoModule::typeNumber(quint32 kind, quint16 templateIndex) const
{
    const auto k = m_typeByTemplateIndex.find(kind);
    if (k == m_typeByTemplateIndex.end())
        return 0xFFFF;
    const auto i = k->second.find(templateIndex);
    return i == k->second.end() ? quint16(0xFFFF) : i->second;
}

void IoModule::setTemplateIndexOfType(const IoMTypeKey& key, quint16 templateIndex)
{
    m_templateIndexByType.insert_or_assign(key, templateIndex);
    m_typeByTemplateIndex[key.kind].insert_or_assign(templateIndex, key.typeNumber);
}

void IoModule::clearTypeMappings()
{
    m_templateIndexByType.clear();
    m_typeByTemplateIndex.clear();
}

QVariant IoModule::propertyValue(const QString& name) const
{
    const auto it = m_propertyValues.find(name);
    return it == m_propertyValues.end() ? QVariant() : it->second;
}

void IoModule::setPropertyValue(const QString& name, const QString& text)
{
    m_propertyValues.insert_or_assign(name, QVariant(text));
}

void IoModule::setPropertyValues(const IoMPropertyValues& values)
{
    if (&values != &m_propertyValues)
        m_propertyValues = values;
}

namespace {
IoMPropertyValues defaultsOf(const std::vector<IoMPropertyTemplate>& templates)
{
    IoMPropertyValues values;
    for (const IoMPropertyTemplate& t : templates)
        values.insert_or_assign(t.name, t.defaultValue());
    return values;
}
} // namespace

IoMPropertyValues IoModule::defaultModulePropertyValues() const
{
    return defaultsOf(m_configuration.moduleProperties());
}

IoMPropertyValues IoModule::defaultInstancePropertyValues() const
{
    return defaultsOf(m_configuration.instanceProperties());
}
