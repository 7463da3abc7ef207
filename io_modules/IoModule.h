#pragma once
// An IO module brought into the project (array 40; the object id is the module number): its
// package description, its configuration, the project-wide type number of each of its trigger,
// condition and action templates (kept in both directions) and its module property values.
// Its scripts and icons are files of the project, not part of the object.

#include "io_modules/IoMConfiguration.h"
#include "nimbet_core/SoftwareVersion.h"

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <QtCore/QVariant>

#include <map>
#include <set>
#include <vector>

// One IO-module trigger, condition or action type of the project: the kind (the array of its
// objects: 16, 17 or 18) and the type number within that kind.
struct IoMTypeKey {
    static constexpr quint32 ArchiveTypeId = 331;
    quint32 kind = 0xFFFFFFFF;
    quint16 typeNumber = 0xFFFF;

    void read(InStream& in) { in >> kind >> typeNumber; }
    void write(OutStream& out) const { out << kind << typeNumber; }
    friend auto operator<=>(const IoMTypeKey&, const IoMTypeKey&) = default;
};

class IoMContributor {
public:
    static constexpr quint32 ArchiveTypeId = 282;
    QString name;
    QString email;
    QUrl url;

    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const IoMContributor&, const IoMContributor&) = default;
};

class IoMPackage {
public:
    static constexpr quint32 ArchiveTypeId = 283;
    QUuid uuid;
    SoftwareVersion version;
    SoftwareVersion ioModuleApiVersion;
    quint16 controllerApiVersion = 0;
    QString name;
    QString description;
    IoMContributor author;
    std::vector<IoMContributor> contributors;
    QString category;
    QString status;
    QString config;
    QString instanceMain;
    QString moduleMain;
    std::set<QString> sources;

    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const IoMPackage&, const IoMPackage&) = default;
};

using IoMPropertyValues = std::map<QString, QVariant>;

class IoModule : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 276;
    static constexpr quint32 ArrayId = 40;
    static constexpr quint16 NoIndex = 0xFFFF;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    IoModule* clone() const override { return new IoModule(*this); }

    const QString& sourcePath() const { return m_sourcePath; }
    void setSourcePath(const QString& path) { m_sourcePath = path; }
    const IoMPackage& package() const { return m_package; }
    IoMPackage& package() { return m_package; }
    const IoMConfiguration& configuration() const { return m_configuration; }
    IoMConfiguration& configuration() { return m_configuration; }

    // Type numbers. A stale key is answered with NoIndex; getTemplate throws std::out_of_range
    // for it, so callers that may hold one ask templateIndexOfType first.
    const IoMTriggerConditionActionTemplate& getTemplate(const IoMTypeKey& key) const;
    IoMTriggerConditionActionTemplate& getTemplate(const IoMTypeKey& key);
    quint16 templateIndexOfType(const IoMTypeKey& key) const;
    quint16 typeNumber(quint32 kind, quint16 templateIndex) const;
    void setTemplateIndexOfType(const IoMTypeKey& key, quint16 templateIndex);
    void clearTypeMappings();
    const IoMTemplateList& findTemplates(quint32 kind) const { return m_configuration.templatesOf(kind); }
    const std::map<IoMTypeKey, quint16>& templateIndexByType() const { return m_templateIndexByType; }
    const std::map<quint32, std::map<quint16, quint16>>& typeByTemplateIndex() const { return m_typeByTemplateIndex; }

    // Module properties.
    QVariant propertyValue(const QString& name) const;
    void setPropertyValue(const QString& name, const QString& text);
    void setPropertyValues(const IoMPropertyValues& values);
    const IoMPropertyValues& propertyValues() const { return m_propertyValues; }
    IoMPropertyValues defaultModulePropertyValues() const;
    IoMPropertyValues defaultInstancePropertyValues() const;

    friend bool operator==(const IoModule& a, const IoModule& b)
    {
        return a.m_sourcePath == b.m_sourcePath && a.m_package == b.m_package && a.m_configuration == b.m_configuration
               && a.m_templateIndexByType == b.m_templateIndexByType
               && a.m_typeByTemplateIndex == b.m_typeByTemplateIndex && a.m_propertyValues == b.m_propertyValues;
    }

private:
    QString m_sourcePath;
    IoMPackage m_package;
    IoMConfiguration m_configuration;
    std::map<IoMTypeKey, quint16> m_templateIndexByType;
    std::map<quint32, std::map<quint16, quint16>> m_typeByTemplateIndex;
    IoMPropertyValues m_propertyValues;
};
