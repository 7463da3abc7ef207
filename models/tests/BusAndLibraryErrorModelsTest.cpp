// The eDMX pass-through bus picker of one controller on a real project database, with its
// special row and its text options, and the fixture library's load error list.

#include "models/EdmxPassThroughBusSortFilterModel.h"
#include "models/FixtureLibraryErrorsModel.h"
#include "models/GenericObjectModel.h"
#include "models/tests/ModelsTestSupport.h"

#include "output/Controller.h"
#include "output/EdmxPassThroughBus.h"

#include <QtTest/QAbstractItemModelTester>

#include <gtest/gtest.h>

using namespace ModelsTest;

namespace {

class EdmxBuses : public Project {
protected:
    void TearDown() override
    {
        GenericObjectModel<EdmxPassThroughBus>::get()->deactivateProject();
        Project::TearDown();
    }
    quint32 bus(qint32 number, const char* name, quint8 protocol = 0, quint16 universe = 0xFFFF)
    {
        EdmxPassThroughBus b;
        b.setUserNumber(number);
        b.setName(QLatin1String(name));
        b.setSourceProtocol(protocol);
        b.setSourceUniverse(universe);
        return put(EdmxPassThroughBus::ArrayId, b);
    }
    quint32 controller(std::initializer_list<quint32> buses)
    {
        Controller c(1);
        for (quint32 b : buses)
            c.setEdmxPassThroughBus(b, true);
        return put(Controller::ArrayId, c);
    }
};

} // namespace

TEST_F(EdmxBuses, BusesOfOneControllerWithTheirTextOptions)
{
    const quint32 desk = bus(2, "Desk", 2, 7);
    const quint32 spare = bus(1, "");
    bus(3, "Elsewhere");
    const quint32 outputs = controller({desk, spare});
    const quint32 none = controller({});
    GenericObjectModel<EdmxPassThroughBus>::get()->activateProject();

    EdmxPassThroughBusSortFilterModel picker;
    QAbstractItemModelTester tester(&picker, QAbstractItemModelTester::FailureReportingMode::Fatal);
    picker.setSourceModel(GenericObjectModel<EdmxPassThroughBus>::get());
    picker.setSpecialRowFlag(EdmxPassThroughBusSortFilterModel::ShowNone, true);
    EXPECT_EQ(picker.rowCount(), 0) << "nothing, not even None, before a controller is set";
    picker.setController(int(none));
    EXPECT_EQ(texts(picker), QStringList{"None"});

    picker.setController(int(outputs));
    EXPECT_EQ(texts(picker), (QStringList{"None", "Bus 1", "Desk"}));
    // Display flags take effect when rows are read again.
    picker.setDisplayFlag(EdmxPassThroughBusSortFilterModel::WithNumber | EdmxPassThroughBusSortFilterModel::WithSource, true);
    EXPECT_EQ(texts(picker), (QStringList{"None", "1: Bus 1", "2: Desk - Art-Net 7"}));
    picker.setSpecialRowFlag(EdmxPassThroughBusSortFilterModel::ShowNone, false);
    EXPECT_EQ(picker.rowCount(), 2);
    picker.setController(12345);
    EXPECT_EQ(picker.rowCount(), 0) << "a controller that does not exist";
}

TEST(FixtureLibraryErrors, FileErrorsOfferTheirPathAndInternalOnesDoNot)
{
    FixtureLibraryErrorsModel errors;
    QAbstractItemModelTester tester(&errors, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(errors.rowCount(), 0);
    const auto at = [](quint8 kind, const char* text) {
        return QVariant::fromValue(FixtureLibrary::LoadErrorLocation{kind, QLatin1String(text)});
    };
    errors.setErrors({{QStringLiteral("Unknown keyword"), at(0, "/lib/acme/spot.txt")},
                      {QStringLiteral("Index out of date"), at(3, "index")}});
    ASSERT_EQ(errors.rowCount(), 2);
    EXPECT_EQ(errors.index(0, 0).data().toString(), QStringLiteral("/lib/acme/spot.txt - Unknown keyword"));
    EXPECT_EQ(errors.index(0, 0).data(Qt::UserRole).toString(), QStringLiteral("/lib/acme/spot.txt"));
    EXPECT_EQ(errors.index(1, 0).data().toString(), QStringLiteral("Internal error: index - Index out of date"));
    EXPECT_FALSE(errors.index(1, 0).data(Qt::UserRole).isValid());
    EXPECT_FALSE(errors.index(0, 0).data(Qt::ToolTipRole).isValid());
    EXPECT_EQ(QMetaType::fromName("FixtureLibrary::LoadErrorLocation"), QMetaType::fromType<FixtureLibrary::LoadErrorLocation>());
    errors.setErrors({});
    EXPECT_EQ(errors.rowCount(), 0);
}
