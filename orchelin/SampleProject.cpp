#include "orchelin/SampleProject.h"

#include "appengine/BrevixOrchelinProject.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "archive/Stream.h"
#include "archive/project/BrevixProjectResourceManager.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureModel.h"
#include "output/Controller.h"
#include "output/Universe.h"
#include "programming/Cuelist.h"
#include "programming/ChangeKeys.h"
#include "programming/ContentRecords.h"
#include "programming/Curves.h"
#include "programming/Lkel.h"
#include "programming/Look.h"
#include "programming/StaticScene.h"
#include "programming/Timeline.h"
#include "programming/Trigger.h"

#include <QtCore/QFileInfo>

#include <algorithm>

namespace {

// A timeline element that plays a static scene, and the row kind of a scene's own target.
constexpr qint32 SceneElementType = 100;
constexpr quint8 SceneTargetKind = 5;

} // namespace

bool writeSampleProject(const QString& path, const SampleProjectOptions& options, QString* error)
{
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    BrevixOrchelinProject project(false);
    const QUuid uuid = QUuid::createUuid();
    project.setUuid(uuid);
    if (!project.createFolder(uuid, QString(), nullptr))
        return fail(project.errorString());
    const quint16 version = options.streamVersion == 0 ? CurrentStreamVersion : options.streamVersion;
    const int id = Archive::createDatabase(makeBrevixDatabaseConfig(2147483647, 2147483647), Archive::projectArrayTable(), -1);
    struct Drop {
        int id;
        ~Drop()
        {
            if (Archive::databaseExists(id))
                Archive::deleteDatabase(id);
        }
    } drop{id};
    try {
        Archive::DatabaseLoadRequest request;
        request.path = project.folderPath() + u'/' + QLatin1String(ProjectFolderNames::Database);
        request.expectedVersion = CurrentStreamVersion;
        request.openExisting = false;
        request.applicationHeader = BuildInfo::current().toBytes();
        Archive::loadDatabase(request, id);
        Archive::setDatabaseUuid(uuid, id);
        Archive::EditTransaction transaction(id);
        ensureProjectResourceManager(id);
        ensureDefaultDimmerCurves(id);
        ensureDefaultCrossfadePaths(id);
        ensureDefaultFxTables(id);
        std::vector<Archive::ObjectId> timelines;
        for (int i = 0; i < options.timelines; ++i) {
            Archive::ObjectPtr timeline(new Timeline);
            // A timeline of length 0 ends as soon as it starts: give each ten seconds.
            timeline.as<Timeline>()->setLength(10000);
            Archive::ObjectId timelineId = Archive::INVALID_OBJECT;
            Archive::addObject(Timeline::ArrayId, timelineId, timeline, id);
            Archive::ObjectPtr cuelist(new Cuelist);
            Archive::ObjectId cuelistId = timelineId;
            Archive::addObject(Cuelist::ArrayId, cuelistId, cuelist, id);
            timelines.push_back(timelineId);
        }
        std::vector<quint32> elements;
        if (options.fixtures > 0) {
            FixtureModel model;
            model.spec.name = QStringLiteral("RGB Spot");
            model.spec.modelClass = FixModelClassLed;
            model.spec.elementWidth = 10;
            model.spec.elementHeight = 10;
            model.spec.dimmerCurve = 0;
            model.spec.geometry.clear();
            model.spec.geometry.emplace_back(0, 0);
            FixtureModelElement element;
            element.index = 0;
            element.flags = FixtureModelElement::ColourMixFlag;
            element.patchPoints.push_back({0, 3});
            for (quint32 kind : {FixtureFunction::Red, FixtureFunction::Green, FixtureFunction::Blue}) {
                Parameter channel;
                channel.type = Parameter::Ltp8;
                channel.offset = quint16(kind - FixtureFunction::Red);
                ParamRange range;
                range.to = 255;
                range.flags = ParamRange::DefaultRange;
                channel.ranges.push_back(range);
                element.parameters[kind] = channel;
            }
            model.elements.push_back(element);
            Archive::ObjectPtr modelObject(new FixtureModel(model));
            Archive::ObjectId modelId = Archive::INVALID_OBJECT;
            Archive::addObject(FixtureModel::ArrayId, modelId, modelObject, id);
            for (int i = 0; i < options.fixtures; ++i) {
                Archive::ObjectPtr fixture(new Fixture());
                Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
                Archive::addObject(Fixture::ArrayId, fixtureId, fixture, id);
                fixture.as<Fixture>()->createElementsFromModel(modelId, id);
                for (quint32 e : fixture.as<Fixture>()->getElementIds())
                    elements.push_back(e);
            }
        }
        if (options.dmxUniverses > 0) {
            Archive::ObjectPtr controller(new Controller(Patch::ControllerKvd));
            Archive::ObjectId controllerId = options.controllerId;
            Archive::addObject(Controller::ArrayId, controllerId, controller, id);
            const int n = std::min(options.dmxUniverses, 512);
            std::vector<Universe> universes;
            for (int port = 0; port < n; ++port)
                universes.emplace_back(quint32(port + 1), Patch::UniverseKey{Patch::ProtocolDmx, quint32(port), 0}, qint32(controllerId));
            for (std::size_t i = 0; i < elements.size() && 3 * (i / std::size_t(n)) + 3 <= 512; ++i)
                universes[i % std::size_t(n)].addPatchRecord({qint32(elements[i]), 0, quint16(3 * (i / std::size_t(n))), 3});
            for (const Universe& universe : universes) {
                Archive::ObjectPtr object(new Universe(universe));
                Archive::ObjectId universeId = Archive::INVALID_OBJECT;
                Archive::addObject(Universe::ArrayId, universeId, object, id);
            }
            if (!timelines.empty() && !elements.empty()) {
                // A static scene with every red at full, faded in over 2 s by a scene element of
                // the first timeline: the build queue compiles it into the timeline's cues.
                Look look;
                for (quint32 e : elements) {
                    Lkel red;
                    red.setElementIndex(quint16(e));
                    red.setParameterIndex(quint8(FixtureFunction::Red));
                    red.setType(LKEL_VALUE);
                    red.setTarget(255);
                    look.addEntry(red);
                }
                Archive::ObjectPtr scene(new StaticScene);
                scene.as<StaticScene>()->userObjectId = UserObjectId(1, QStringLiteral("Red"));
                scene.as<StaticScene>()->look = look;
                Archive::ObjectId sceneId = Archive::INVALID_OBJECT;
                Archive::addObject(StaticScene::ArrayId, sceneId, scene, id);
                TimelineEl element;
                element.setType(SceneElementType);
                element.parameters.record<SceneParameters>()->scene = sceneId;
                // The scene's own target: every element its look holds.
                element.linkedRows = {FixOrGroupKey(quint64(SceneTargetKind) | quint64(1) << 16)};
                ChangeKeys keys;
                Archive::ObjectPtr timeline = Archive::editObject(Timeline::ArrayId, timelines.front(), id);
                timeline.as<Timeline>()->addElement(element, 0, 10000, 2000, 0, Timeline::NoId, 0xFFFFFFFFu, keys);
                // Started when the simulation starts: a start-up trigger with a start action.
                Archive::ObjectPtr trigger(new Trigger);
                trigger.as<Trigger>()->setUserObjectId(UserObjectId(1, QStringLiteral("Start")));
                TriggerData startUp;
                startUp.setType(TriggerData::Startup);
                trigger.as<Trigger>()->setTriggerData(startUp);
                Archive::ObjectId triggerId = Archive::INVALID_OBJECT;
                Archive::addObject(Trigger::ArrayId, triggerId, trigger, id);
                TriggerActionData start;
                start.setType(TriggerActionData::StartTimeline);
                start.parameters.object.id = qint32(timelines.front());
                Archive::ObjectPtr action(new TriggerAction);
                action.as<TriggerAction>()->setTriggerId(triggerId);
                action.as<TriggerAction>()->setActionData(start);
                Archive::ObjectId actionId = Archive::INVALID_OBJECT;
                Archive::addObject(TriggerAction::ArrayId, actionId, action, id);
                trigger.as<Trigger>()->insertActionId(actionId, -1);
            }
        }
        transaction.commit();
        Archive::saveDatabaseAs(request.path, version, 0, 0, &uuid, id);
    } catch (const std::exception& e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
    if (!project.save(QFileInfo(path).absoluteFilePath(), nullptr))
        return fail(project.errorString());
    return true;
}
