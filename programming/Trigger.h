#pragma once
// The rules of the show automation: a trigger (the event its TriggerData describes, with its
// identity and switches and the ordered ids of its conditions and actions), its conditions and
// actions (each in an array of its own, naming the trigger that owns it), and the named Lua
// scripts that "Run Script" actions and "Script" conditions refer to.
//
// Lua texts kept here (scripts, quick scripts of actions and conditions) are data: this model
// never runs them; the script runtime runs them later in its sandbox.

#include "programming/TriggerActionData.h"
#include "programming/TriggerConditionData.h"
#include "programming/TriggerData.h"

#include "archive/project/ModelInterfaces.h"
#include "model/ArchiveTypes.h"
#include "model/UserObjectId.h"

#include <vector>

class Trigger : public Archive::ObjectBase, public ProjectModel::IoParameterHolder {
public:
    static constexpr quint32 ArchiveTypeId = 107;
    static constexpr quint32 ArrayId = 16;
    static constexpr quint8 Unlimited = 255;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    Trigger* clone() const override { return new Trigger(*this); }

    const UserObjectId& userObjectId() const { return m_id; }
    void setUserObjectId(const UserObjectId& id) { m_id = id; }
    QString getUserName() const { return m_id.getUserName(); }
    void setUserName(const QString& name) { m_id.setUserName(name); }
    const QString& getDescription() const { return m_description; }
    // Line feeds become spaces.
    void setDescription(const QString& description) { m_description = singleLineName(description); }
    quint32 getColourTagId() const { return m_colourTagId; }
    void setColourTagId(quint32 id) { m_colourTagId = id; }
    bool isAbsorbedOnMatch() const { return m_absorbed; }
    void setAbsorbedOnMatch(bool on) { m_absorbed = on; }
    bool isIncluded() const { return m_included; }
    void setIncluded(bool on) { m_included = on; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }
    quint8 getRateLimit() const { return m_rateLimit; }
    void setRateLimit(quint8 limit) { m_rateLimit = limit; }

    const std::vector<quint32>& getConditionIds() const { return m_conditionIds; }
    const std::vector<quint32>& getActionIds() const { return m_actionIds; }
    // Inserts before the position (a negative one, or one at or past the end, appends) and
    // returns the position used.
    int insertConditionId(quint32 id, int position);
    // Removes the first occurrence; its former position, or -1 when absent.
    int removeConditionId(quint32 id);
    int conditionIndex(quint32 id) const;
    int insertActionId(quint32 id, int position);
    int removeActionId(quint32 id);
    int actionIndex(quint32 id) const;

    const TriggerData& triggerData() const { return m_data; }
    void setTriggerData(const TriggerData& data) { m_data = data; }

    quint16 getIoMTypeIndex() const;
    quint32 getIoMInstanceNumber() const;
    void setIoMInstanceNumber(quint32 instance);

    // IoParameterHolder
    quint32 ioObjectType() const override { return quint32(m_data.type()); }
    std::map<QString, QVariant> ioParameters() const override;
    std::pair<quint8, quint8> remoteDevice() const override { return {m_data.device.type, m_data.device.number}; }

private:
    UserObjectId m_id;
    QString m_description;
    quint32 m_colourTagId = 0xFFFFFFFF;
    bool m_absorbed = true;
    bool m_included = true;
    bool m_enabled = true;
    quint8 m_rateLimit = Unlimited;
    std::vector<quint32> m_conditionIds;
    std::vector<quint32> m_actionIds;
    TriggerData m_data;
};

class TriggerCondition : public Archive::ObjectBase, public ProjectModel::IoParameterHolder {
public:
    static constexpr quint32 ArchiveTypeId = 108;
    static constexpr quint32 ArrayId = 17;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    TriggerCondition* clone() const override { return new TriggerCondition(*this); }

    quint32 triggerId() const { return m_triggerId; }
    void setTriggerId(quint32 id) { m_triggerId = id; }
    bool isNegated() const { return m_negated; }
    void setNegated(bool negated) { m_negated = negated; }
    const TriggerConditionData& conditionData() const { return m_data; }
    void setConditionData(const TriggerConditionData& data) { m_data = data; }

    quint16 getIoMTypeIndex() const;
    quint32 getIoMInstanceNumber() const;
    void setIoMInstanceNumber(quint32 instance);

    quint32 ioObjectType() const override { return quint32(m_data.type()); }
    std::map<QString, QVariant> ioParameters() const override;

private:
    quint32 m_triggerId = 0xFFFFFFFF;
    bool m_negated = false;
    TriggerConditionData m_data;
};

class TriggerAction : public Archive::ObjectBase, public ProjectModel::IoParameterHolder {
public:
    static constexpr quint32 ArchiveTypeId = 109;
    static constexpr quint32 ArrayId = 18;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    TriggerAction* clone() const override { return new TriggerAction(*this); }

    quint32 triggerId() const { return m_triggerId; }
    void setTriggerId(quint32 id) { m_triggerId = id; }
    const TriggerActionData& actionData() const { return m_data; }
    void setActionData(const TriggerActionData& data) { m_data = data; }

    quint16 getIoMTypeIndex() const;
    quint32 getIoMInstanceNumber() const;
    void setIoMInstanceNumber(quint32 instance);

    quint32 ioObjectType() const override { return quint32(m_data.type()); }
    std::map<QString, QVariant> ioParameters() const override;
    std::pair<quint8, quint8> remoteDevice() const override { return {m_data.device.type, m_data.device.number}; }
    quint8 outputNumber() const override;
    quint16 outputVariableSlot() const override;

private:
    quint32 m_triggerId = 0xFFFFFFFF;
    TriggerActionData m_data;
};

class TriggerScript : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 187;
    static constexpr quint32 ArrayId = 29;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    TriggerScript* clone() const override { return new TriggerScript(*this); }

    const UserObjectId& userObjectId() const { return m_id; }
    void setUserObjectId(const UserObjectId& id) { m_id = id; }
    QString getUserName() const { return m_id.getUserName(); }
    void setUserName(const QString& name) { m_id.setUserName(name); }
    // The Lua source, kept as text.
    const QString& source() const { return m_source; }
    void setSource(const QString& source) { m_source = source; }

private:
    UserObjectId m_id;
    QString m_source;
};
