#pragma once
// The saved states of the views without a tab bar, in the view-state array (35): the colour
// swatch and palette, the project browser rows, the report spreadsheets, the export wizard's
// choices, the patch view's column widths and the schedule view.

#include "archive/ObjectBase.h"
#include "model/ArchiveTypes.h"
#include "model/PlanItemMaskState.h"

#include <QtCore/QByteArray>
#include <QtCore/QDate>
#include <QtCore/QString>

#include <boost/dynamic_bitset.hpp>

#include <map>
#include <set>
#include <utility>
#include <vector>

class ColourDataState : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 259;

    std::vector<quint32> swatchColours; // 0xAARRGGBB
    std::vector<quint32> paletteColours;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    ColourDataState* clone() const override { return new ColourDataState(*this); }
    friend bool operator==(const ColourDataState& a, const ColourDataState& b)
    {
        return a.swatchColours == b.swatchColours && a.paletteColours == b.paletteColours;
    }
};

class BrowserState : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 260;

    std::set<BrowserModelPath> expandedRows;
    double firstRowScaleFactor = 1.0;
    double secondRowScaleFactor = 4.0;
    bool audioRowsFrozen = true;

    void setRowScaleFactors(double first, double second)
    {
        firstRowScaleFactor = first;
        secondRowScaleFactor = second;
    }

    // The first factor is stored from version 525 (the second equals it up to 752 and is stored
    // from 753), the frozen flag from 760.
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    BrowserState* clone() const override { return new BrowserState(*this); }
    friend bool operator==(const BrowserState& a, const BrowserState& b)
    {
        return a.expandedRows == b.expandedRows && a.firstRowScaleFactor == b.firstRowScaleFactor
               && a.secondRowScaleFactor == b.secondRowScaleFactor && a.audioRowsFrozen == b.audioRowsFrozen;
    }
};

class ReportWidgetState : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 263;
    using FieldMap = std::map<quint32, std::pair<quint32, quint32>>;

    // One map per report spreadsheet, by report number: field id -> the spreadsheet's pair.
    std::vector<FieldMap> spreadsheetStates;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    ReportWidgetState* clone() const override { return new ReportWidgetState(*this); }
    friend bool operator==(const ReportWidgetState& a, const ReportWidgetState& b)
    {
        return a.spreadsheetStates == b.spreadsheetStates;
    }

    static void readStates(InStream& in, std::vector<FieldMap>& states);
    static void writeStates(OutStream& out, const std::vector<FieldMap>& states);
};

class ExportWizardState : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 264;
    using Selections = std::map<quint32, std::set<QString>>;

    Selections selections; // by archive array id

    // A copy of the stored set; empty (and nothing added) for an array id without one.
    std::set<QString> selection(quint32 arrayId) const;
    void setSelection(quint32 arrayId, const std::set<QString>& entries) { selections[arrayId] = entries; }

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    ExportWizardState* clone() const override { return new ExportWizardState(*this); }
    friend bool operator==(const ExportWizardState& a, const ExportWizardState& b)
    {
        return a.selections == b.selections;
    }

    static void readSelections(InStream& in, Selections& selections);
    static void writeSelections(OutStream& out, const Selections& selections);
};

class PatchViewState : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 334;
    static constexpr qint32 DefaultWidth = 200;

    // The patch view's columns 0 to 7; column 5 is the universe column, which column 6 replaces
    // ("Port") for KiNET universes.
    using Column = quint16;

    std::map<Column, qint32> columnWidths{{1, 150}, {3, 150}, {4, 150}, {6, 175}, {7, 150}};

    // The stored width, or 200 for a column without one.
    qint32 columnWidth(Column column) const;
    void setColumnWidth(Column column, qint32 width) { columnWidths[column] = width; }

    // A stored map replaces the default widths entirely.
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    PatchViewState* clone() const override { return new PatchViewState(*this); }
    friend bool operator==(const PatchViewState& a, const PatchViewState& b) { return a.columnWidths == b.columnWidths; }
};

class ScheduleViewState : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 514;
    using Bits = boost::dynamic_bitset<unsigned long>;

    quint8 flagByte = 1;
    QDate date;              // not stored
    double legacyValue = 0.0; // read from old streams only, never written
    Bits firstSet;
    Bits secondSet;
    QByteArray dataBlock;

    // The bit of the index; false past the end of the set.
    bool testFirst(quint32 index) const { return test(firstSet, index); }
    bool testSecond(quint32 index) const { return test(secondSet, index); }
    // On: sets the bit, growing the set to index + 1 bits (index -1 does nothing). Off: clears
    // the bit when the index lies inside the set.
    void setFirst(qint32 index, bool on) { set(firstSet, index, on); }
    void setSecond(qint32 index, bool on) { set(secondSet, index, on); }

    // Versions up to 382 hold a double after the flag; the second set is stored from 381, the
    // data block from 385.
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    ScheduleViewState* clone() const override { return new ScheduleViewState(*this); }
    // Compares what is stored.
    friend bool operator==(const ScheduleViewState& a, const ScheduleViewState& b)
    {
        return a.flagByte == b.flagByte && a.firstSet == b.firstSet && a.secondSet == b.secondSet
               && a.dataBlock == b.dataBlock;
    }

private:
    static bool test(const Bits& bits, quint32 index) { return index < bits.size() && bits.test(index); }
    static void set(Bits& bits, qint32 index, bool on);
};
