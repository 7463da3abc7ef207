#pragma once
// Emulated controllers on loopback (LoopbackNodes) with a real project database made current:
// the project's controllers are looked up there, and its UUID is the one live output carries.

#include "NodeTestFixture.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "archive/Stream.h"
#include "output/Controller.h"

namespace NodeTest {

class LoopbackProject : public LoopbackNodes {
protected:
    void SetUp() override
    {
        LoopbackNodes::SetUp();
        Archive::DatabaseConfig c;
        c.applicationName = QStringLiteral("Orchelin tests");
        c.binaryFileExtension = QStringLiteral("molt");
        c.textFileExtension = QStringLiteral("moltt");
        c.headerFileName = QStringLiteral(".brevix_project");
        c.streamVersion = CurrentStreamVersion;
        m_db = Archive::createDatabase(c, Archive::projectArrayTable());
        Archive::setCurrentDatabase(m_db);
        project = QUuid::createUuid();
        Archive::setDatabaseUuid(project);
    }
    void TearDown() override
    {
        LoopbackNodes::TearDown();
        if (Archive::databaseExists(m_db))
            Archive::deleteDatabase(m_db);
        Archive::setCurrentDatabase(-1);
    }

    // Adds one object in its own transaction; its id.
    quint32 addObject(quint32 arrayId, Archive::ObjectBase* object, quint32 wanted = Archive::INVALID_OBJECT)
    {
        Archive::EditTransaction t;
        Archive::ObjectPtr p(object);
        Archive::ObjectId id = wanted;
        Archive::addObject(arrayId, id, p);
        t.commit();
        return id;
    }
    quint32 addController(quint8 type, const QString& serial)
    {
        auto* controller = new Controller(type);
        controller->setSerialNumber(serial, 0);
        return addObject(Controller::ArrayId, controller);
    }

    QUuid project;
    int m_db = -1;
};

} // namespace NodeTest
