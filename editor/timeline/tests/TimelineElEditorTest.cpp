// The element editor over a real project database with a timeline, the real undo stack, the
// element selection and the painter: what the merged record and the two actions show, how the
// gate turns edits into merging commands, edits while painting, multi-element commits, stale
// selections and the deletion of the shown timeline. The gate's own timers run; the tests wait
// on the commit timer's timeout, never on a fixed sleep.

#include "editor/timeline/TimelineElEditor.h"

#include "editor/timeline/TimelineElSelection.h"
#include "editor/timeline/TimelinePainter.h"

#include "appengine/ArchiveCommand.h"
#include "archive/Transponders.h"
#include "media/library/MediaMetaDataProvider.h"
#include "models/PresetLibraryModel.h"
#include "programming/ContentRecords.h"
#include "programming/StaticPresetRecords.h"
#include "programming/Timeline.h"
#include "programming/TwoDEffectRecords.h"

#include "../../../model/fixtures/tests/ProjectTestSupport.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtGui/QUndoStack>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace {

TimelineEl element(qint32 type, quint16 fixture, const std::function<void(TimelineEl&)>& change = {})
{
    TimelineEl e;
    e.linkedRows.insert(makeRowKey(RowKind::Fixture, fixture));
    e.parameters.setType(type);
    if (change)
        change(e);
    return e;
}

TimelineEl colour(quint16 fixture, RGBData c, qint32 path)
{
    return element(11, fixture, [&](TimelineEl& e) {
        e.parameters.record<ColourParameters>()->colour = c;
        e.path = path;
    });
}

class ElementEditing : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ProjectDatabase::SetUp();
        UndoController::instance().clear();
        ASSERT_TRUE(folder.isValid());
        presets = std::make_unique<PresetLibraryModel>(folder.path(), nullptr);
        painter = std::make_unique<TimelinePainter>(&metaData);
        editor = std::make_unique<TimelineElEditor>(&selection, presets.get(), painter.get());
        timelines = std::make_unique<Archive::ArrayTransponder>(Timeline::ArrayId);
        timelines->callback = [this](const Archive::ArrayChangeSignal& s) { editor->onTimelinesChanged(s); };
    }
    void TearDown() override
    {
        timelines.reset();
        editor.reset();
        painter.reset();
        presets.reset();
        UndoController::instance().clear();
        ProjectDatabase::TearDown();
    }

    // Adds a timeline holding the elements (ids in list order) and shows it.
    quint32 showTimeline(const std::vector<TimelineEl>& elements)
    {
        Timeline timeline;
        timeline.setLength(600000);
        ChangeKeys keys;
        ids.clear();
        int start = 0;
        for (const TimelineEl& e : elements) {
            ids.push_back(timeline.addElement(e, start, start + 1000, 0, 0, 0xFFFFFFFFu, TimelineFragment::NoFrameArray,
                                              keys));
            start += 2000;
        }
        timelineId = add(Timeline::ArrayId, timeline);
        editor->setTimeline(qint32(timelineId));
        return timelineId;
    }
    void select(std::vector<quint32> which) { selection.select(which, true, false); }
    const TimelineEl& stored(quint32 id) { return get<Timeline>(Timeline::ArrayId, timelineId)->getElement(id); }
    QUndoStack& stack() { return UndoController::instance().stack(); }
    // Runs the event loop until the gate's pending commit has run.
    void waitForGate()
    {
        ASSERT_TRUE(editor->isCommitPending());
        QSignalSpy fired(&editor->commitTimer(), &QTimer::timeout);
        ASSERT_TRUE(fired.wait(10000));
    }
    void setColour(RGBData c) { editor->mergedElement().parameters.record<ColourParameters>()->colour = c; }

    QTemporaryDir folder;
    MediaMetaDataProvider metaData;
    TimelineElSelection selection;
    std::unique_ptr<PresetLibraryModel> presets;
    std::unique_ptr<TimelinePainter> painter;
    std::unique_ptr<TimelineElEditor> editor;
    std::unique_ptr<Archive::ArrayTransponder> timelines;
    quint32 timelineId = 0;
    std::vector<quint32> ids;
};

TEST_F(ElementEditing, TheMergedTypeDecidesTheActions)
{
    showTimeline({colour(1, RGBData(255, 0, 0), 0), element(219, 2), element(100, 3), element(200, 4),
                  element(206, 5), element(208, 6), element(15, 7), element(219, 8)});
    // Nothing selected: no type.
    editor->refresh();
    EXPECT_EQ(editor->mergedElement().type(), -1);
    EXPECT_FALSE(editor->saveAction()->isEnabled());

    // Two element types: no type, Randomise hidden, Save disabled.
    select({ids[0], ids[1]});
    EXPECT_EQ(editor->mergedElement().type(), -1);
    EXPECT_FALSE(editor->randomiseAction()->isVisible());
    EXPECT_FALSE(editor->randomiseAction()->isEnabled());
    EXPECT_FALSE(editor->saveAction()->isEnabled());

    // Scene, media, custom, text and recording elements are never saved as presets.
    for (std::size_t i = 2; i <= 6; ++i) {
        select({ids[i]});
        EXPECT_NE(editor->mergedElement().type(), -1);
        EXPECT_FALSE(editor->saveAction()->isEnabled()) << editor->mergedElement().type();
        EXPECT_FALSE(editor->randomiseAction()->isVisible());
    }

    // One Gradient Mesh element: both; two of them: Randomise only (Save wants one element).
    select({ids[1]});
    EXPECT_TRUE(editor->randomiseAction()->isVisible());
    EXPECT_TRUE(editor->randomiseAction()->isEnabled());
    EXPECT_TRUE(editor->saveAction()->isEnabled());
    select({ids[1], ids[7]});
    EXPECT_TRUE(editor->randomiseAction()->isEnabled());
    EXPECT_FALSE(editor->saveAction()->isEnabled());
    EXPECT_EQ(stack().count(), 0);
}

TEST_F(ElementEditing, ABurstOfOnePropertyIsOneCommand)
{
    showTimeline({colour(1, RGBData(255, 0, 0), 0)});
    select({ids[0]});
    setColour(RGBData(0, 255, 0));
    editor->propertyEdited(5, false);
    setColour(RGBData(0, 0, 255));
    editor->propertyEdited(5, false);
    EXPECT_EQ(stack().count(), 0);
    waitForGate();
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Modify Timeline Element"));
    EXPECT_EQ(stored(ids[0]).parameters.record<ColourParameters>()->colour, RGBData(0, 0, 255));

    // Within the merge window the same property's next burst joins that step; another property
    // commits the pending edit at once and starts a step of its own.
    setColour(RGBData(1, 1, 1));
    editor->propertyEdited(5, false);
    editor->mergedElement().skewType = 2;
    editor->propertyEdited(6, false);
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(stored(ids[0]).parameters.record<ColourParameters>()->colour, RGBData(1, 1, 1));
    waitForGate();
    EXPECT_EQ(stack().count(), 2);
    EXPECT_EQ(stored(ids[0]).skewType, 2);

    stack().undo();
    stack().undo();
    EXPECT_EQ(stored(ids[0]).parameters.record<ColourParameters>()->colour, RGBData(255, 0, 0));
    EXPECT_EQ(stored(ids[0]).skewType, 0);
}

TEST_F(ElementEditing, SubParametersAndFlagsStartNewSteps)
{
    showTimeline({colour(1, RGBData(255, 0, 0), 0)});
    select({ids[0]});

    // Sub-parameter 2, then 3: the first commits at once, the second is a step of its own.
    setColour(RGBData(2, 0, 0));
    editor->editSubParameter(2, false);
    EXPECT_EQ(stack().count(), 0);
    setColour(RGBData(3, 0, 0));
    editor->editSubParameter(3, false);
    EXPECT_EQ(stack().count(), 1);
    waitForGate();
    EXPECT_EQ(stack().count(), 2);

    // The same flags twice merge; flags with 0x80000 always start a new step.
    setColour(RGBData(4, 0, 0));
    editor->editFlags(5, true);
    EXPECT_EQ(stack().count(), 3);
    setColour(RGBData(5, 0, 0));
    editor->editFlags(5, true);
    EXPECT_EQ(stack().count(), 3);
    setColour(RGBData(6, 0, 0));
    editor->editFlags(0x80005, true);
    setColour(RGBData(7, 0, 0));
    editor->editFlags(0x80005, true);
    EXPECT_EQ(stack().count(), 5);

    // Levels: another channel commits the pending edit of the previous one.
    setColour(RGBData(8, 0, 0));
    editor->editLevel(0, false);
    setColour(RGBData(9, 0, 0));
    editor->editLevel(1, false);
    EXPECT_EQ(stack().count(), 6);
    waitForGate();
    EXPECT_EQ(stack().count(), 7);
    EXPECT_EQ(stored(ids[0]).parameters.record<ColourParameters>()->colour, RGBData(9, 0, 0));
}

TEST_F(ElementEditing, AMultiElementCommitKeepsEachElementsTargetsAndVaryingFields)
{
    showTimeline({colour(1, RGBData(255, 0, 0), 2), colour(2, RGBData(0, 0, 255), 3), colour(3, RGBData(9, 9, 9), 4)});
    const TimelineEl before0 = stored(ids[0]);
    const TimelineEl before1 = stored(ids[1]);
    select({ids[0], ids[1]});
    EXPECT_EQ(editor->mergedElement().path, -1);
    EXPECT_EQ(editor->mergedElement().linkedRows.size(), 2u);

    editor->mergedElement().skewType = 4;
    editor->propertyEdited(6, true);
    ASSERT_EQ(stack().count(), 1);
    for (quint32 i : {0u, 1u}) {
        const TimelineEl& e = stored(ids[i]);
        const TimelineEl& b = i == 0 ? before0 : before1;
        EXPECT_EQ(e.linkedRows, b.linkedRows);
        EXPECT_EQ(e.path, b.path);
        EXPECT_EQ(e.parameters.record<ColourParameters>()->colour, b.parameters.record<ColourParameters>()->colour);
        EXPECT_EQ(e.skewType, 4);
    }
    EXPECT_EQ(stored(ids[2]).skewType, 0);

    stack().undo();
    EXPECT_EQ(stored(ids[0]), before0);
    EXPECT_EQ(stored(ids[1]), before1);
    stack().redo();
    EXPECT_EQ(stored(ids[1]).skewType, 4);
}

TEST_F(ElementEditing, WhilePaintingTheTemplateIsEditedAndNothingIsCommitted)
{
    showTimeline({colour(1, RGBData(255, 0, 0), 0)});
    select({ids[0]});
    QSignalSpy changed(painter.get(), &TimelinePainter::elementPropertiesChanged);
    painter->paintDaliPreset(-1);
    // Painting empties the selection; the merged record is the template.
    EXPECT_TRUE(selection.isEmpty());
    ASSERT_EQ(editor->mergedElement().type(), 300);
    EXPECT_TRUE(editor->mergedElement().linkedRows.empty());
    EXPECT_TRUE(editor->saveAction()->isEnabled());

    editor->mergedElement().parameters.record<DaliLevelParameters>()->level = 100;
    editor->mergedElement().skewType = 3;
    editor->propertyEdited(7, true);
    editor->editSubParameter(1, true);
    EXPECT_EQ(painter->templateParameters().record<DaliLevelParameters>()->level, 100);
    EXPECT_EQ(painter->templateLayout().skewType, 3);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(stack().count(), 0);
    EXPECT_FALSE(editor->isCommitPending());

    // Save stores the painted parameters as a user preset file.
    editor->saveAction()->trigger();
    ASSERT_EQ(presets->rowCount(), 1);
    const PresetLibraryModel::Entry& entry = presets->entries().front();
    EXPECT_EQ(entry.preset.name, timelineElementTypeName(300));
    EXPECT_EQ(ElementPreset::load(entry.filePath).parameters, painter->templateParameters());
    EXPECT_EQ(PresetLibraryModel(folder.path(), nullptr).rowCount(), 1);

    painter->stopPainting();
    EXPECT_EQ(editor->mergedElement().type(), -1);
}

TEST_F(ElementEditing, RandomiseGivesAGradientMeshNewParameters)
{
    showTimeline({element(219, 1), colour(2, RGBData(1, 2, 3), 0)});
    const TimelineElParameters before = stored(ids[0]).parameters;
    select({ids[0]});
    editor->randomiseAction()->trigger();
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stored(ids[0]).type(), 219);
    EXPECT_NE(stored(ids[0]).parameters, before);
    // On another type Randomise only flushes the gate.
    select({ids[1]});
    editor->randomise();
    EXPECT_EQ(stack().count(), 1);
}

TEST_F(ElementEditing, StaleSelectionsAndTheDeletedTimeline)
{
    const quint32 shown = showTimeline({colour(1, RGBData(255, 0, 0), 0), colour(2, RGBData(0, 255, 0), 0)});
    // An id the timeline does not hold is left out; nothing throws.
    select({ids[0], 999});
    EXPECT_EQ(editor->mergedElement().type(), 11);
    EXPECT_TRUE(editor->saveAction()->isEnabled());
    setColour(RGBData(7, 7, 7));
    EXPECT_NO_THROW(editor->propertyEdited(5, true));
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stored(ids[0]).parameters.record<ColourParameters>()->colour, RGBData(7, 7, 7));
    EXPECT_EQ(stored(ids[1]).parameters.record<ColourParameters>()->colour, RGBData(0, 255, 0));

    // Another timeline's change leaves the shown one alone.
    const quint32 other = add(Timeline::ArrayId, Timeline());
    {
        Archive::EditTransaction t;
        Archive::removeObject(Timeline::ArrayId, Archive::editObject(Timeline::ArrayId, other));
        t.commit();
    }
    EXPECT_TRUE(editor->hasTimeline());

    // The shown timeline deleted: the selection counts as nothing selected.
    {
        Archive::EditTransaction t;
        Archive::removeObject(Timeline::ArrayId, Archive::editObject(Timeline::ArrayId, shown));
        t.commit();
    }
    EXPECT_FALSE(editor->hasTimeline());
    EXPECT_EQ(editor->timelineId(), qint32(shown));
    select({ids[0]});
    EXPECT_EQ(editor->mergedElement().type(), -1);
    EXPECT_FALSE(editor->saveAction()->isEnabled());
    editor->propertyEdited(5, true);
    EXPECT_EQ(stack().count(), 1);

    editor->deactivate();
    EXPECT_EQ(editor->timelineId(), -1);
}

} // namespace
