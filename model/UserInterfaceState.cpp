#include "model/UserInterfaceState.h"

#include "model/StreamSupport.h"

MODEL_REGISTER_CLASS(UserInterfaceState)

quint64 UserInterfaceState::convertOldRowKey(quint64 key)
{
    if ((key & 0xFF) != 7)
        return key;
    const quint64 number = (key >> 24) & 0xFFFF;
    return (key & ~quint64(0xFFFFFFFF00)) | number << 8;
}

void UserInterfaceState::read(InStream& in)
{
    Model::readVector(in, swatchColours);
    Model::readVector(in, paletteColours);
    rowFlags.clear();
    Model::readCounted(in, ClassCode::List, [&](InStream& i) {
        std::pair<FixOrGroupKey, bool> flag;
        Model::readPair(i, flag);
        if (i.version() <= 36)
            flag.first.value = convertOldRowKey(flag.first.value);
        rowFlags.push_back(flag);
    });
    Model::readVector(in, layoutTabs);
    in >> layoutCurrentTab;
    Model::readMap(in, layoutPlanViews);
    Model::readVector(in, daliTabs);
    in >> daliCurrentTab;
    Model::readVector(in, pixelMatrixTabs);
    in >> pixelMatrixCurrentTab;
    Model::readMap(in, pixelMatrixPlanViews);
    furtherTabs.clear();
    furtherCurrentTab = NoTab;
    if (in.version() > 61) {
        Model::readVector(in, furtherTabs);
        in >> furtherCurrentTab;
    }
    Model::readVector(in, timelineTabs);
    in >> timelineCurrentTab;
    Model::readMap(in, timelineViews);
    Model::readVector(in, interfaceTabs);
    in >> interfaceCurrentTab;
    Model::readVector(in, triggerColumnWidths);
    Model::readVector(in, triggerTabs);
    in >> triggerCurrentTab;
    reportStates.clear();
    exportSelections.clear();
    if (in.version() >= 2)
        ReportWidgetState::readStates(in, reportStates);
    if (in.version() > 17)
        ExportWizardState::readSelections(in, exportSelections);
}

void UserInterfaceState::write(OutStream& out) const
{
    Model::writeVector(out, swatchColours);
    Model::writeVector(out, paletteColours);
    Model::writeCounted(out, ClassCode::List, rowFlags,
                        [](OutStream& o, const std::pair<FixOrGroupKey, bool>& flag) { Model::writePair(o, flag); });
    Model::writeVector(out, layoutTabs);
    out << layoutCurrentTab;
    Model::writeMap(out, layoutPlanViews);
    Model::writeVector(out, daliTabs);
    out << daliCurrentTab;
    Model::writeVector(out, pixelMatrixTabs);
    out << pixelMatrixCurrentTab;
    Model::writeMap(out, pixelMatrixPlanViews);
    Model::writeVector(out, furtherTabs);
    out << furtherCurrentTab;
    Model::writeVector(out, timelineTabs);
    out << timelineCurrentTab;
    Model::writeMap(out, timelineViews);
    Model::writeVector(out, interfaceTabs);
    out << interfaceCurrentTab;
    Model::writeVector(out, triggerColumnWidths);
    Model::writeVector(out, triggerTabs);
    out << triggerCurrentTab;
    ReportWidgetState::writeStates(out, reportStates);
    ExportWizardState::writeSelections(out, exportSelections);
}

bool operator==(const UserInterfaceState& a, const UserInterfaceState& b)
{
    return a.swatchColours == b.swatchColours && a.paletteColours == b.paletteColours && a.rowFlags == b.rowFlags
           && a.layoutTabs == b.layoutTabs && a.layoutCurrentTab == b.layoutCurrentTab
           && a.layoutPlanViews == b.layoutPlanViews && a.daliTabs == b.daliTabs
           && a.daliCurrentTab == b.daliCurrentTab && a.pixelMatrixTabs == b.pixelMatrixTabs
           && a.pixelMatrixCurrentTab == b.pixelMatrixCurrentTab && a.pixelMatrixPlanViews == b.pixelMatrixPlanViews
           && a.furtherTabs == b.furtherTabs && a.furtherCurrentTab == b.furtherCurrentTab
           && a.timelineTabs == b.timelineTabs && a.timelineCurrentTab == b.timelineCurrentTab
           && a.timelineViews == b.timelineViews && a.interfaceTabs == b.interfaceTabs
           && a.interfaceCurrentTab == b.interfaceCurrentTab && a.triggerColumnWidths == b.triggerColumnWidths
           && a.triggerTabs == b.triggerTabs && a.triggerCurrentTab == b.triggerCurrentTab
           && a.reportStates == b.reportStates && a.exportSelections == b.exportSelections;
}
