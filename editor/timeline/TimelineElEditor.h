#pragma once
// The back end through which the property panels of the timeline view change timeline elements.
// It keeps one merged element record that stands for every selected element of the shown
// timeline (a field on which they differ holds its mixed marker), lets the panels change that
// record in place, and turns each change into a "Modify Timeline Element" undo command through
// the edit gate, so that quick successive changes of one property are one undo step. Each
// element keeps its own targets, and a field still holding its mixed marker keeps each
// element's own value.
//
// While the painter paints, the panels edit the painted element's template instead and nothing
// is committed.
//
// Two actions: "Randomise" gives a Gradient Mesh element new random parameters, "Save" stores the
// parameters as a user preset of the preset library.
//
// One per timeline view, made with the view's element selection, the view's preset library and
// the process's painter (none of them owned). GUI thread only.

#include "editor/GatedEditor.h"

#include "archive/ObjectPtr.h"
#include "programming/TimelineEl.h"

#include <vector>

class PresetLibraryModel;
class QAction;
class Timeline;
class TimelineElSelection;
class TimelinePainter;
namespace Archive {
class ArrayChangeSignal;
}

class TimelineElEditor : public Nimbet::Deprecated::GatedEditor {
public:
    // Property ids with their own handling.
    static constexpr int SubParameterProperty = 269;
    static constexpr int LevelProperty = 270;
    static constexpr int FlagsProperty = 328;
    // A flags edit with this bit always starts a new undo step.
    static constexpr int NewStepFlag = 0x80000;
    static constexpr int GateDelay = 250;

    TimelineElEditor(TimelineElSelection* selection, PresetLibraryModel* presets, TimelinePainter* painter);
    ~TimelineElEditor() override;

    void activate() {}
    void deactivate();

    void setTimeline(qint32 timelineId);
    qint32 timelineId() const { return m_timelineId; }
    bool hasTimeline() const { return static_cast<bool>(m_timeline); }
    void onTimelinesChanged(const Archive::ArrayChangeSignal& signal);

    // The record the panels show and change.
    TimelineEl& mergedElement() { return m_merged; }
    const TimelineEl& mergedElement() const { return m_merged; }

    // The edit reports of the panels.
    void propertyEdited(int property, bool now);
    void editSubParameter(int index, bool now);
    void editLevel(int channel, bool now);
    void editFlags(int flags, bool now);

    // Rebuilds the merged record from the painter's template or the selection.
    void refresh();

    void randomise();
    void saveAsPreset();

    QAction* randomiseAction() const { return m_randomise; }
    QAction* saveAction() const { return m_save; }

    void onSelectionChanged();
    void onPainterStateChanged(bool painting);

protected:
    bool commit(int property, quint32 sequence) override;

private:
    bool isPainting() const;
    // The selected ids the held timeline has, ascending; none without a timeline. Ids the
    // timeline lost (a stale selection) are left out rather than read.
    std::vector<quint32> presentSelection() const;
    void updatePainterTemplate();
    // While painting the template takes the edit; otherwise the gate commits it now or soon.
    void gateEdit(int property, bool now);
    void editIndexed(int& stored, int value, bool newStep, int property, bool now);

    qint32 m_timelineId = -1;
    Archive::ConstObjectPtr<Timeline> m_timeline;
    TimelineElSelection* m_selection;
    PresetLibraryModel* m_presets;
    TimelinePainter* m_painter;
    int m_subParameter = -1;
    int m_level = -1;
    int m_flags = -1;
    TimelineEl m_merged;
    QAction* m_randomise = nullptr;
    QAction* m_save = nullptr;
};
