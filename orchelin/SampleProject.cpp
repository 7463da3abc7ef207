#include "orchelin/SampleProject.h"

#include "appengine/BrevixOrchelinProject.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "archive/Stream.h"
#include "archive/project/BrevixProjectResourceManager.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureModel.h"
#include "programming/Cuelist.h"
#include "programming/Curves.h"
#include "programming/Timeline.h"

#include <QtCore/QFileInfo>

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
        for (int i = 0; i < options.timelines; ++i) {
            Archive::ObjectPtr timeline(new Timeline);
            Archive::ObjectId timelineId = Archive::INVALID_OBJECT;
            Archive::addObject(Timeline::ArrayId, timelineId, timeline, id);
            Archive::ObjectPtr cuelist(new Cuelist);
            Archive::ObjectId cuelistId = timelineId;
            Archive::addObject(Cuelist::ArrayId, cuelistId, cuelist, id);
        }
        if (options.fixtures > 0) {
            FixtureModel model;
            model.spec.name = QStringLiteral("RGB Spot");
            model.spec.modelClass = FixModelClassLed;
            model.spec.elementWidth = 10;
            model.spec.elementHeight = 10;
            model.spec.geometry.clear();
            model.spec.geometry.emplace_back(0, 0);
            FixtureModelElement element;
            element.index = 0;
            element.patchPoints.push_back({0, 3});
            model.elements.push_back(element);
            Archive::ObjectPtr modelObject(new FixtureModel(model));
            Archive::ObjectId modelId = Archive::INVALID_OBJECT;
            Archive::addObject(FixtureModel::ArrayId, modelId, modelObject, id);
            for (int i = 0; i < options.fixtures; ++i) {
                Archive::ObjectPtr fixture(new Fixture());
                Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
                Archive::addObject(Fixture::ArrayId, fixtureId, fixture, id);
                fixture.as<Fixture>()->createElementsFromModel(modelId, id);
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
