#include "programming/Trigger.h"

#include "model/StreamSupport.h"

#include <algorithm>

MODEL_REGISTER_CLASS(Trigger)
MODEL_REGISTER_CLASS(TriggerCondition)
MODEL_REGISTER_CLASS(TriggerAction)
MODEL_REGISTER_CLASS(TriggerScript)

namespace {

constexpr int IdList = ClassCode::List;

int insertId(std::vector<quint32>& ids, quint32 id, int position)
{
    if (position < 0 || std::size_t(position) >= ids.size()) {
        ids.push_back(id);
        return int(ids.size() - 1);
    }
    ids.insert(ids.begin() + position, id);
    return position;
}

int indexOf(const std::vector<quint32>& ids, quint32 id)
{
    const auto it = std::find(ids.begin(), ids.end(), id);
    return it == ids.end() ? -1 : int(it - ids.begin());
}

int removeId(std::vector<quint32>& ids, quint32 id)
{
    const int index = indexOf(ids, id);
    if (index >= 0)
        ids.erase(ids.begin() + index);
    return index;
}

// The condition and action id lists: a list record (tag 7) of uint32 ids.
void readIds(InStream& in, std::vector<quint32>& ids)
{
    ids.clear();
    Model::readCounted(in, IdList, [&](InStream& i) {
        quint32 id = 0;
        i >> id;
        ids.push_back(id);
    });
}

void writeIds(OutStream& out, const std::vector<quint32>& ids)
{
    Model::writeCounted(out, IdList, ids, [](OutStream& o, quint32 id) { o << id; });
}

template <class Data>
std::map<QString, QVariant> parametersOf(const Data& data)
{
    const IoModuleRecord* record = data.ioModuleRecord();
    return record ? record->values : std::map<QString, QVariant>();
}

} // namespace

// ---- Trigger ----

int Trigger::insertConditionId(quint32 id, int position) { return insertId(m_conditionIds, id, position); }
int Trigger::removeConditionId(quint32 id) { return removeId(m_conditionIds, id); }
int Trigger::conditionIndex(quint32 id) const { return indexOf(m_conditionIds, id); }
int Trigger::insertActionId(quint32 id, int position) { return insertId(m_actionIds, id, position); }
int Trigger::removeActionId(quint32 id) { return removeId(m_actionIds, id); }
int Trigger::actionIndex(quint32 id) const { return indexOf(m_actionIds, id); }

quint16 Trigger::getIoMTypeIndex() const
{
    const IoModuleRecord* record = m_data.ioModuleRecord();
    return record ? record->typeIndex : IoModuleRecord::NoType;
}

quint32 Trigger::getIoMInstanceNumber() const
{
    const IoModuleRecord* record = m_data.ioModuleRecord();
    return record ? record->instanceNumber : IoModuleRecord::NoInstance;
}

void Trigger::setIoMInstanceNumber(quint32 instance)
{
    if (IoModuleRecord* record = m_data.ioModuleRecord())
        record->instanceNumber = instance;
}

std::map<QString, QVariant> Trigger::ioParameters() const
{
    return parametersOf(m_data);
}

void Trigger::read(InStream& in)
{
    const quint16 v = in.version();
    m_data = TriggerData();
    if (v <= 99) {
        quint8 type = 0;
        in >> type;
        m_data.setType(type);
    }
    if (v >= 300) {
        Model::readRecord(in, m_id);
        in >> m_description;
    } else {
        QString name;
        quint32 number = 0;
        in >> name >> m_description >> number;
        m_id = UserObjectId(qint32(number), name);
    }
    if (v >= 772) {
        in >> m_colourTagId;
    } else {
        quint8 colour = 0;
        in >> colour;
        m_colourTagId = colour >= 1 && colour <= 6 ? colour : 0xFFFFFFFF;
    }
    in >> m_absorbed >> m_enabled;
    m_included = true;
    if (v >= 150) {
        bool stored = false;
        in >> stored;
        // Versions 150-154 stored the opposite flag.
        m_included = v <= 154 ? !stored : stored;
    }
    readIds(in, m_conditionIds);
    readIds(in, m_actionIds);
    m_rateLimit = Unlimited;
    if (v >= 752)
        in >> m_rateLimit;
    m_data.read(in);
}

void Trigger::write(OutStream& out) const
{
    Model::writeRecord(out, m_id);
    out << m_description << m_colourTagId << m_absorbed << m_enabled << m_included;
    writeIds(out, m_conditionIds);
    writeIds(out, m_actionIds);
    out << m_rateLimit;
    m_data.write(out);
}

// ---- TriggerCondition ----

quint16 TriggerCondition::getIoMTypeIndex() const
{
    const IoModuleRecord* record = m_data.ioModuleRecord();
    return record ? record->typeIndex : IoModuleRecord::NoType;
}

quint32 TriggerCondition::getIoMInstanceNumber() const
{
    const IoModuleRecord* record = m_data.ioModuleRecord();
    return record ? record->instanceNumber : IoModuleRecord::NoInstance;
}

void TriggerCondition::setIoMInstanceNumber(quint32 instance)
{
    if (IoModuleRecord* record = m_data.ioModuleRecord())
        record->instanceNumber = instance;
}

std::map<QString, QVariant> TriggerCondition::ioParameters() const
{
    return parametersOf(m_data);
}

void TriggerCondition::read(InStream& in)
{
    m_data = TriggerConditionData();
    in >> m_triggerId;
    if (in.version() <= 99) {
        quint8 type = 0;
        in >> type;
        m_data.setType(type);
    }
    in >> m_negated;
    m_data.read(in);
}

void TriggerCondition::write(OutStream& out) const
{
    out << m_triggerId << m_negated;
    m_data.write(out);
}

// ---- TriggerAction ----

quint16 TriggerAction::getIoMTypeIndex() const
{
    const IoModuleRecord* record = m_data.ioModuleRecord();
    return record ? record->typeIndex : IoModuleRecord::NoType;
}

quint32 TriggerAction::getIoMInstanceNumber() const
{
    const IoModuleRecord* record = m_data.ioModuleRecord();
    return record ? record->instanceNumber : IoModuleRecord::NoInstance;
}

void TriggerAction::setIoMInstanceNumber(quint32 instance)
{
    if (IoModuleRecord* record = m_data.ioModuleRecord())
        record->instanceNumber = instance;
}

std::map<QString, QVariant> TriggerAction::ioParameters() const
{
    return parametersOf(m_data);
}

quint8 TriggerAction::outputNumber() const
{
    return m_data.type() == TriggerActionData::OutputDigital ? m_data.parameters.output.output : quint8(255);
}

quint16 TriggerAction::outputVariableSlot() const
{
    return m_data.type() == TriggerActionData::OutputDigital ? m_data.parameters.output.outputVariable : NoVariable;
}

void TriggerAction::read(InStream& in)
{
    m_data = TriggerActionData();
    in >> m_triggerId;
    m_data.read(in);
}

void TriggerAction::write(OutStream& out) const
{
    out << m_triggerId;
    m_data.write(out);
}

// ---- TriggerScript ----

void TriggerScript::read(InStream& in)
{
    const quint16 v = in.version();
    if (v >= 300) {
        Model::readRecord(in, m_id);
    } else {
        QString name;
        quint32 number = 0;
        in >> name >> number;
        m_id = UserObjectId(qint32(number), name);
    }
    in >> m_source;
    if (v <= 69) {
        QByteArray dropped;
        in >> dropped;
    }
}

void TriggerScript::write(OutStream& out) const
{
    Model::writeRecord(out, m_id);
    out << m_source;
}
