// A look element that refers to a static scene of the project: the scene's look elements of the
// same fixture element are added with the referring element's number, fade and delay.

#include "PlayElTestSupport.h"

#include "playback/AddLook.h"

#include "model/fixtures/tests/ProjectTestSupport.h"
#include "programming/Lkel.h"
#include "programming/Look.h"
#include "programming/StaticScene.h"

#include <gtest/gtest.h>

using namespace playtest;

namespace {

Lkel lkel(quint16 element, quint32 function, quint16 value, quint8 type, quint16 rank)
{
    Lkel l;
    l.setElementIndex(element);
    l.setParameterIndex(quint8(function));
    l.setType(type);
    l.setTarget(value);
    l.setOrderRank(rank);
    return l;
}

class SceneReferences : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ProjectDatabase::SetUp();
        for (qint32 index : {5, 6}) {
            auto e = std::make_unique<PlayFixElement>();
            e->initialise(index, model({{FunctionKind::Intensity}, {FunctionKind::Cyan}}), 0, {});
            elements.push_back(e.get());
            engine.addPlayFixElement(index, std::move(e));
        }
    }
    void refresh(qint32 time)
    {
        a.time = time;
        for (PlayFixElement* e : elements)
            e->refresh();
    }

    PlaybackEngine engine;
    TestPlayback a{engine, 1, 0};
    std::vector<PlayFixElement*> elements;
};

} // namespace

TEST_F(SceneReferences, SceneElementsTakeTheReferencesNumberFadeAndDelay)
{
    StaticScene scene;
    scene.look.addEntry(lkel(5, FunctionKind::Intensity, 200, LKEL_VALUE, 1));
    scene.look.addEntry(lkel(5, FunctionKind::Cyan, 60, LKEL_VALUE, 2));
    scene.look.addEntry(lkel(6, FunctionKind::Intensity, 99, LKEL_VALUE, 1)); // another element
    const quint32 id = add(StaticScene::ArrayId, scene);
    {
        // A scene that refers to a scene is not followed again.
        Archive::EditTransaction t;
        Archive::editObject(StaticScene::ArrayId, id).as<StaticScene>()->look.addEntry(
            lkel(5, 0, quint16(id), LKEL_REFERENCE, 3));
        t.commit();
    }

    Look look;
    Lkel reference = lkel(5, 0, quint16(id), LKEL_REFERENCE, 7);
    reference.setFadeTime(100);
    reference.setDelayTime(50);
    look.addEntry(reference);
    addLookToPlayback(engine, a, look, 0, -1, INT_MAX, true, false);

    PlayParam& intensity = *elements[0]->intensityParam();
    PlayParam& cyan = *elements[0]->colourParam(0);
    ASSERT_EQ(intensity.playEls().size(), 1u);
    ASSERT_EQ(cyan.playEls().size(), 1u);
    EXPECT_TRUE(elements[1]->intensityParam()->playEls().empty());
    for (PlayParam* p : {&intensity, &cyan}) {
        const PlayEl& el = *p->playEls().front();
        EXPECT_EQ(el.elementId(), 7);
        EXPECT_EQ(el.startTime(), 50);
        EXPECT_EQ(el.fadeTime(), 100);
    }
    refresh(0);
    refresh(100); // half way through the fade
    EXPECT_EQ(intensity.output, 100);
    refresh(150);
    EXPECT_EQ(intensity.output, 200);
    EXPECT_EQ(cyan.output, 60);

    // A reference to a scene that is not there adds nothing.
    Look missing;
    missing.addEntry(lkel(6, 0, 999, LKEL_REFERENCE, 1));
    addLookToPlayback(engine, a, missing, 200, -1, INT_MAX, true, false);
    EXPECT_TRUE(elements[1]->intensityParam()->playEls().empty());
}
