#include "model/PanelStates.h"

#include "model/StreamSupport.h"

MODEL_REGISTER_CLASS(ColourDataState)
MODEL_REGISTER_CLASS(BrowserState)
MODEL_REGISTER_CLASS(ReportWidgetState)
MODEL_REGISTER_CLASS(ExportWizardState)
MODEL_REGISTER_CLASS(PatchViewState)
MODEL_REGISTER_CLASS(ScheduleViewState)

void ColourDataState::read(InStream& in)
{
    Model::readVector(in, swatchColours);
    Model::readVector(in, paletteColours);
}

void ColourDataState::write(OutStream& out) const
{
    Model::writeVector(out, swatchColours);
    Model::writeVector(out, paletteColours);
}

void BrowserState::read(InStream& in)
{
    Model::readSet(in, expandedRows);
    if (in.version() >= 525) {
        in >> firstRowScaleFactor;
        if (in.version() > 752)
            in >> secondRowScaleFactor;
        else
            secondRowScaleFactor = firstRowScaleFactor;
    }
    if (in.version() >= 760)
        in >> audioRowsFrozen;
}

void BrowserState::write(OutStream& out) const
{
    Model::writeSet(out, expandedRows);
    out << firstRowScaleFactor << secondRowScaleFactor << audioRowsFrozen;
}

void ReportWidgetState::readStates(InStream& in, std::vector<FieldMap>& states)
{
    states.clear();
    Model::readCounted(in, ClassCode::Vector, [&](InStream& i) {
        FieldMap fields;
        Model::readCounted(i, ClassCode::Map, [&](InStream& e) {
            quint32 field = 0;
            std::pair<quint32, quint32> values;
            e >> field;
            Model::readPair(e, values);
            fields.insert_or_assign(field, values);
        });
        states.push_back(std::move(fields));
    });
}

void ReportWidgetState::writeStates(OutStream& out, const std::vector<FieldMap>& states)
{
    Model::writeCounted(out, ClassCode::Vector, states, [](OutStream& o, const FieldMap& fields) {
        Model::writeCounted(o, ClassCode::Map, fields, [](OutStream& e, const auto& entry) {
            e << entry.first;
            Model::writePair(e, entry.second);
        });
    });
}

void ReportWidgetState::read(InStream& in)
{
    readStates(in, spreadsheetStates);
}

void ReportWidgetState::write(OutStream& out) const
{
    writeStates(out, spreadsheetStates);
}

std::set<QString> ExportWizardState::selection(quint32 arrayId) const
{
    const auto found = selections.find(arrayId);
    return found == selections.end() ? std::set<QString>() : found->second;
}

void ExportWizardState::readSelections(InStream& in, Selections& selections)
{
    selections.clear();
    Model::readCounted(in, ClassCode::Map, [&](InStream& i) {
        quint32 arrayId = 0;
        std::set<QString> entries;
        i >> arrayId;
        Model::readSet(i, entries);
        selections.insert_or_assign(arrayId, std::move(entries));
    });
}

void ExportWizardState::writeSelections(OutStream& out, const Selections& selections)
{
    Model::writeCounted(out, ClassCode::Map, selections, [](OutStream& o, const auto& entry) {
        o << entry.first;
        Model::writeSet(o, entry.second);
    });
}

void ExportWizardState::read(InStream& in)
{
    readSelections(in, selections);
}

void ExportWizardState::write(OutStream& out) const
{
    writeSelections(out, selections);
}

qint32 PatchViewState::columnWidth(Column column) const
{
    const auto found = columnWidths.find(column);
    return found == columnWidths.end() ? DefaultWidth : found->second;
}

void PatchViewState::read(InStream& in)
{
    Model::readMap(in, columnWidths);
}

void PatchViewState::write(OutStream& out) const
{
    Model::writeMap(out, columnWidths);
}

void ScheduleViewState::set(Bits& bits, qint32 index, bool on)
{
    if (index < 0)
        return;
    const std::size_t i = std::size_t(index);
    if (on) {
        if (i >= bits.size())
            bits.resize(i + 1);
        bits.set(i);
    } else if (i < bits.size()) {
        bits.reset(i);
    }
}

void ScheduleViewState::read(InStream& in)
{
    in >> flagByte;
    if (in.version() <= 382)
        in >> legacyValue;
    in >> firstSet;
    secondSet.clear();
    dataBlock.clear();
    if (in.version() >= 381)
        in >> secondSet;
    if (in.version() >= 385)
        in >> dataBlock;
}

void ScheduleViewState::write(OutStream& out) const
{
    out << flagByte << firstSet << secondSet << dataBlock;
}
