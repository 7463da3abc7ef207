// The scene editor over a real project database, the application selection, the undo stack and
// the live editor: which scene is edited as the selection changes, the engine hold, the Modify
// Scene commands (merged per sequence) and the reloads that undo and other commands cause.

#include "appengine/SceneEditor.h"

#include "appengine/ArchiveCommand.h"
#include "appengine/BrevixSelectionManager.h"
#include "appengine/ModifyStaticSceneCommand.h"
#include "appengine/SimulationController.h"
#include "archive/Transponders.h"
#include "editor/Editor.h"
#include "fixtures/Function.h"
#include "programming/StaticScene.h"

#include "../../model/fixtures/tests/ProjectTestSupport.h"

#include <QtGui/QUndoStack>

#include <gtest/gtest.h>

namespace {

SimulationController::Engine quietEngine()
{
    SimulationController::Engine e;
    e.freeze = e.unfreeze = e.synchronise = e.startProject = [] {};
    e.isFrozen = [] { return true; };
    e.startTimeline = [](qint32, qint32) {};
    e.setPaused = e.setTimelineMode = e.setAudioMuted = e.reset = [](bool) {};
    e.jump = [](qint32, qint32) {};
    e.setRate = e.setTimeSourceMode = [](qint32) {};
    e.currentTime = [] { return qint64(0); };
    e.playbackTime = [](qint32) { return qint32(0); };
    e.isPlaybackRunning = e.hasPlaybackFinished = e.isPlaybackOutputChanging = [](qint32) { return false; };
    return e;
}

class SceneEditing : public ModelTest::ProjectDatabase {
protected:
    SceneEditing() : simulation(features, quietEngine()) {}

    void SetUp() override
    {
        ProjectDatabase::SetUp();
        for (const StandardFunction& f : standardFunctions())
            add(Function::ArrayId, Function(QString::fromUtf8(f.name), 1u << f.group), f.id);
        FixtureModel m = ModelTest::barModel(1, 2);
        Parameter p;
        p.type = Parameter::Ltp8;
        p.offset = 0;
        p.ranges.push_back({0, 255, QString(), ParamRange::DefaultRange, 0});
        m.elements[0].parameters[0] = p;
        m.elements[0].parameters[1] = p;
        const quint32 f = addFixture(addModel(m));
        element = fixture(f)->getElementIds().front();
        sceneA = add(StaticScene::ArrayId, StaticScene());
        sceneB = add(StaticScene::ArrayId, StaticScene());
        UndoController::instance().clear();

        editor = std::make_shared<SceneEditor>(&selection, &simulation);
        QObject::connect(&selection, &SelectionManager::selectionChanged, editor.get(), &SceneEditor::onSelectionChanged);
        QObject::connect(&selection, &SelectionManager::selectionChanged, Editor::instance(), &Editor::onSelectionChanged);
        QObject::connect(editor.get(), &SceneEditor::staticSceneChanged, [this](qint32 id) { edited.push_back(id); });
        QObject::connect(editor.get(), &SceneEditor::sceneDataChanged, [this] { ++dataChanges; });
        QObject::connect(editor.get(), &LookProvider::lookChanged, [this] { ++lookChanges; });
        scenes = std::make_unique<Archive::ArrayTransponder>(StaticScene::ArrayId);
        scenes->callback = [this](const Archive::ArrayChangeSignal& s) { editor->onStaticScenesChanged(s); };
        Editor::instance()->rebuild();
    }
    void TearDown() override
    {
        UndoController::instance().clear();
        scenes.reset();
        editor.reset();
        delete Editor::instance();
        ProjectDatabase::TearDown();
    }
    void selectScenes(std::initializer_list<quint32> ids)
    {
        IdBitset bits(1000);
        for (quint32 id : ids)
            bits.set(id);
        selection.select(StaticScene::ArrayId, bits, SelectionManager::Select | SelectionManager::ClearFirst);
    }
    EditValue level(int position)
    {
        EditValue v;
        v.rangeIndex = 0;
        v.position = position;
        return v;
    }
    Look storedLook(quint32 scene) { return get<StaticScene>(StaticScene::ArrayId, scene)->look; }

    GuiFeaturesManager features;
    SimulationController simulation;
    BrevixSelectionManager selection;
    std::shared_ptr<SceneEditor> editor;
    std::unique_ptr<Archive::ArrayTransponder> scenes;
    quint32 element = 0, sceneA = 0, sceneB = 0;
    std::vector<qint32> edited;
    int dataChanges = 0;
    int lookChanges = 0;
};

TEST_F(SceneEditing, TheSingleSelectedSceneIsEditedAndHoldsTheEngine)
{
    // A selection that touches no static scene changes nothing.
    selection.selectOne(3, element, SelectionManager::Select);
    EXPECT_TRUE(edited.empty());
    EXPECT_FALSE(Editor::instance()->hasLookProvider());

    selectScenes({sceneA});
    EXPECT_EQ(edited, std::vector<qint32>{qint32(sceneA)});
    EXPECT_EQ(simulation.holdCount(), 1);
    EXPECT_TRUE(Editor::instance()->hasLookProvider());

    // A replaced by B in one change: the hold stays, one lookChanged.
    selectScenes({sceneB});
    EXPECT_EQ(edited.back(), qint32(sceneB));
    EXPECT_EQ(simulation.holdCount(), 1);
    EXPECT_EQ(lookChanges, 1);
    // The same single scene again: nothing.
    selectScenes({sceneB});
    EXPECT_EQ(edited.size(), 2u);

    // Two scenes: idle, hold released.
    selectScenes({sceneA, sceneB});
    EXPECT_EQ(edited.back(), -1);
    EXPECT_EQ(simulation.holdCount(), 0);
    EXPECT_FALSE(Editor::instance()->hasLookProvider());

    // Idle: a look change pushes nothing.
    editor->onLookModified(5);
    EXPECT_EQ(UndoController::instance().stack().count(), 0);
}

TEST_F(SceneEditing, ARunOfEditsIsOneModifySceneStepAndUndoReloads)
{
    selection.selectOne(3, element, SelectionManager::Select);
    selectScenes({sceneA});
    Editor& live = *Editor::instance();
    QUndoStack& stack = UndoController::instance().stack();

    live.editFunction(0, level(0x4000));
    live.editFunction(0, level(0x8000));
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("Modify Scene"));
    EXPECT_EQ(dataChanges, 0); // the push itself does not reload
    Look stored = storedLook(sceneA);
    ASSERT_EQ(stored.entries.size(), 1u);
    EXPECT_EQ(stored.entries[0].getTarget(), 128);

    // Another function: a new sequence, a new step.
    live.editFunction(1, level(0x10000));
    EXPECT_EQ(stack.count(), 2);

    // Undo: the scene gets its look back and the editor reloads it.
    stack.undo();
    EXPECT_EQ(dataChanges, 1);
    EXPECT_FALSE(live.dmxCache().find(element)->states.at(1).hasLevel());
    stack.undo();
    EXPECT_EQ(dataChanges, 2);
    EXPECT_TRUE(storedLook(sceneA).entries.empty());
    EXPECT_FALSE(live.dmxCache().find(element)->states.at(0).hasLevel());

    // A change of another scene does not reload.
    auto* other = new ModifyStaticSceneCommand(sceneB, stored, -1);
    EXPECT_TRUE(UndoController::instance().push(other));
    EXPECT_EQ(dataChanges, 2);
}

TEST(ModifyStaticSceneCommandMerge, OnlyTheSameSceneAndSequenceMerge)
{
    const Look look;
    ModifyStaticSceneCommand a(1, look, 7), same(1, look, 7), otherScene(2, look, 7), otherSequence(1, look, 8);
    ModifyStaticSceneCommand never(1, look, -1), neverToo(1, look, -1);
    EXPECT_TRUE(a.mergeWith(&same));
    EXPECT_FALSE(a.mergeWith(&otherScene));
    EXPECT_FALSE(a.mergeWith(&otherSequence));
    EXPECT_FALSE(never.mergeWith(&neverToo));
    EXPECT_EQ(a.text(), QStringLiteral("Modify Scene"));
}

} // namespace
