#pragma once
// The single container in which projects of early versions kept the state of all their views
// (array 0, index 1). The program never creates or edits one: it reads it from old projects, and
// the load fix-ups copy its groups into the separate view states and then remove it.

#include "archive/ObjectBase.h"
#include "model/FixOrGroupKey.h"
#include "model/PanelStates.h"
#include "model/ViewStates.h"

#include <list>
#include <map>
#include <utility>
#include <vector>

class UserInterfaceState : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 103;
    static constexpr quint32 NoTab = 0xFFFFFFFFu;

    std::vector<quint32> swatchColours;
    std::vector<quint32> paletteColours;
    std::list<std::pair<FixOrGroupKey, bool>> rowFlags;
    std::vector<quint32> layoutTabs;
    quint32 layoutCurrentTab = NoTab;
    std::map<quint32, PlanTransformData> layoutPlanViews;
    std::vector<quint32> daliTabs;
    quint32 daliCurrentTab = NoTab;
    std::vector<quint32> pixelMatrixTabs;
    quint32 pixelMatrixCurrentTab = NoTab;
    std::map<quint32, PlanTransformData> pixelMatrixPlanViews;
    std::vector<quint32> furtherTabs;
    quint32 furtherCurrentTab = NoTab;
    std::vector<quint32> timelineTabs;
    quint32 timelineCurrentTab = NoTab;
    std::map<quint32, TimelineTransformData> timelineViews;
    std::vector<quint32> interfaceTabs;
    quint32 interfaceCurrentTab = NoTab;
    std::vector<qint32> triggerColumnWidths;
    std::vector<quint32> triggerTabs;
    quint32 triggerCurrentTab = NoTab;
    std::vector<ReportWidgetState::FieldMap> reportStates;
    ExportWizardState::Selections exportSelections;

    // Gates: the further tabs from version 62, the report states from 2, the export selections
    // from 18; fixture-element keys of the row flags up to version 36 are in their old layout.
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    UserInterfaceState* clone() const override { return new UserInterfaceState(*this); }

    friend bool operator==(const UserInterfaceState&, const UserInterfaceState&);

    // A row-flag key of the old layout (version 36 or less) in the current layout: a kind-7 key
    // had its 16-bit number in bytes 3 and 4, which move to bytes 1 and 2.
    static quint64 convertOldRowKey(quint64 key);
};
