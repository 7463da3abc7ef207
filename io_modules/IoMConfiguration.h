#pragma once
// What an IO module offers a project, as its configuration declares it: the properties of the
// module and of each instance, its trigger, condition and action types with their properties,
// and the status variables each instance publishes.

#include "io_modules/IoMEditorTemplate.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <map>
#include <vector>

class IoMPropertyTemplate {
public:
    static constexpr quint32 ArchiveTypeId = 278;

    enum Type : quint8 {
        Int = 0,
        String = 1,
        Double = 2,
        Bool = 3,
        IpAddress = 4,
        Serial = 100,
        DigitalIn = 101,
        DigitalOut = 102,
        AnalogIn = 103,
        UniverseKey = 104,
        NotSet = 255,
    };

    bool variablesEnabled = false;
    QString name;
    QStringList aka;
    quint8 type = NotSet;
    IoMPropertyEditorTemplate editor;

    // The value the property takes when nothing was set, from the editor's settings; invalid
    // when the editor has no usable default.
    QVariant defaultValue() const;

    void read(InStream& in);
    void write(OutStream& out) const;

    // Whether the property editors must be rebuilt: binding to variables does not change them.
    friend bool operator==(const IoMPropertyTemplate& a, const IoMPropertyTemplate& b)
    {
        return a.name == b.name && a.editor == b.editor && a.aka == b.aka && a.type == b.type;
    }
};

class IoMTriggerConditionActionTemplate {
public:
    static constexpr quint32 ArchiveTypeId = 279;
    enum Type : quint8 { Trigger = 0, Condition = 1, Action = 2, NotSet = 255 };

    QString name;
    QStringList aka;
    QString icon;
    std::vector<IoMPropertyTemplate> properties;
    quint8 type = NotSet;
    // Only a parsed package carries it; it is not stored.
    bool rateLimit = false;

    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const IoMTriggerConditionActionTemplate&, const IoMTriggerConditionActionTemplate&) = default;
};

class IoMInstanceStatusVariable {
public:
    static constexpr quint32 ArchiveTypeId = 420;

    const QString& key() const { return m_key; }
    void setKey(const QString& key) { m_key = key; }
    const QString& label() const { return m_label; }
    void setLabel(const QString& label) { m_label = label; }
    int type() const { return m_type; }
    void setType(int type) { m_type = qint8(type); }

    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const IoMInstanceStatusVariable&, const IoMInstanceStatusVariable&) = default;

private:
    QString m_key;
    QString m_label;
    qint8 m_type = 0;
};

using IoMTemplateList = std::vector<IoMTriggerConditionActionTemplate>;

class IoMConfiguration {
public:
    static constexpr quint32 ArchiveTypeId = 280;

    QString shortName;
    QString icon;

    std::vector<IoMPropertyTemplate>& instanceProperties() { return m_instanceProperties; }
    const std::vector<IoMPropertyTemplate>& instanceProperties() const { return m_instanceProperties; }
    std::vector<IoMPropertyTemplate>& moduleProperties() { return m_moduleProperties; }
    const std::vector<IoMPropertyTemplate>& moduleProperties() const { return m_moduleProperties; }
    void addInstanceProperty(const IoMPropertyTemplate& property) { m_instanceProperties.push_back(property); }
    void addModuleProperty(const IoMPropertyTemplate& property) { m_moduleProperties.push_back(property); }

    const std::map<quint32, IoMTemplateList>& templates() const { return m_templates; }
    // The list of a kind (16 triggers, 17 conditions, 18 actions); a shared empty list when the
    // kind has none.
    const IoMTemplateList& templatesOf(quint32 kind) const;
    void setTemplates(quint32 kind, const IoMTemplateList& list);

    const std::vector<IoMInstanceStatusVariable>& instanceStatusVariables() const { return m_statusVariables; }
    void addInstanceStatusVariable(const IoMInstanceStatusVariable& variable) { m_statusVariables.push_back(variable); }

    bool triggersCanMatchAnyInstance() const { return m_triggersCanMatchAnyInstance; }
    void setTriggersCanMatchAnyInstance(bool can) { m_triggersCanMatchAnyInstance = can; }

    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const IoMConfiguration&, const IoMConfiguration&) = default;

private:
    std::vector<IoMPropertyTemplate> m_instanceProperties;
    std::vector<IoMPropertyTemplate> m_moduleProperties;
    std::map<quint32, IoMTemplateList> m_templates;
    bool m_triggersCanMatchAnyInstance = false;
    std::vector<IoMInstanceStatusVariable> m_statusVariables;
};
