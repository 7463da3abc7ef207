// The universe picker, the KiNET power-supply picker and the output live mask editor offscreen over
// a real project: controllers and universes in real committed edits, the usage index recording
// which universes each controller has, and the process-wide live mask.

#include "widgets/KinetPowerSupplyPicker.h"
#include "widgets/OutputLiveMaskWidget.h"
#include "widgets/UniversePicker.h"

#include "appengine/KinetPowerSupplyLibrary.h"
#include "appengine/ProjectListModels.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "editor/OutputLiveMask.h"
#include "model/fixtures/PatchRecords.h"
#include "models/ControllerModel.h"
#include "models/tests/ModelsTestSupport.h"
#include "nimbet_widgets/input/SearchField.h"
#include "output/Controller.h"
#include "output/Universe.h"

#include <QtCore/QSortFilterProxyModel>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include <gtest/gtest.h>

using namespace ModelsTest;

namespace {

class PatchProject : public Project {
protected:
    void SetUp() override
    {
        Project::SetUp();
        follow(Universe::ArrayId, [this](const Archive::ArrayChangeSignal& s) { universes.onArrayChanged(s); });
    }
    void TearDown() override
    {
        OutputLiveMask::instance().setMaskType(OutputLiveMask::None);
        OutputLiveMask::instance().deactivate();
        universes.deactivateProject();
        ControllerModel::instance()->deactivateProject();
        Project::TearDown();
    }
    quint32 addController(qint32 number, const char* name)
    {
        Controller c(1);
        c.setUserNumber(number);
        c.setUserName(QString::fromUtf8(name));
        c.setPatchCapacity(512 * 64);
        return put(Controller::ArrayId, c);
    }
    quint32 addUniverse(quint16 type, quint32 number, quint32 controller, quint32 userNumber)
    {
        Archive::EditTransaction t;
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::ObjectPtr p(new Universe(userNumber, {type, number, 0}, qint32(controller)));
        Archive::addObject(Universe::ArrayId, id, p);
        UsageTracker::recordUniverse(*Archive::ConstObjectPtr<Universe>(Archive::getObjectInContext(Universe::ArrayId, id)));
        t.commit();
        return id;
    }
    void activate()
    {
        ControllerModel::instance()->activateProject();
        universes.activateProject();
        OutputLiveMask::instance().activate();
    }

    UniverseModel universes;
};

TEST_F(PatchProject, UniversePickerFollowsControllerProtocolAndFilters)
{
    const quint32 first = addController(1, "Lobby");
    const quint32 second = addController(2, "Roof");
    const quint32 dmx = addUniverse(Patch::ProtocolDmx, 1, first, 1);
    const quint32 sacn1 = addUniverse(Patch::ProtocolSacn, 1, first, 2);
    const quint32 sacn2 = addUniverse(Patch::ProtocolSacn, 2, first, 3);
    addUniverse(Patch::ProtocolDali, 1, second, 4);
    addUniverse(0x0003, 9, second, 5); // a damaged key: two protocol bits, never offered
    activate();

    UniversePicker picker(&universes);
    picker.show();
    EXPECT_EQ(picker.universeId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(picker.protocolBox()->count(), 0);
    EXPECT_EQ(picker.universeBox()->count(), 0);

    QSignalSpy changes(&picker, &UniversePicker::universeChanged);
    picker.setUniverse(sacn2);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<Archive::ObjectId>(), sacn2);
    EXPECT_EQ(picker.controllerId(), qint32(first));
    EXPECT_EQ(picker.protocol(), quint32(Patch::ProtocolSacn));
    EXPECT_EQ(picker.protocolBox()->count(), 2); // DMX, sACN in bit order
    EXPECT_EQ(picker.protocolBox()->currentIndex(), 1);
    EXPECT_EQ(picker.universeBox()->count(), 2);
    picker.setUniverse(sacn2);
    EXPECT_EQ(changes.count(), 1);

    // The current protocol filtered away: the first remaining protocol and its first universe.
    picker.setProtocolFilter(Patch::ProtocolDmx);
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(picker.universeId(), dmx);
    picker.setProtocolFilter(0);
    picker.setExcludedProtocols(Patch::ProtocolDmx);
    EXPECT_EQ(picker.protocol(), quint32(Patch::ProtocolSacn));
    EXPECT_EQ(picker.universeId(), sacn1);

    // A controller whose only universes are excluded: empty protocol box, no universe.
    picker.setExcludedProtocols(Patch::ProtocolDali | Patch::ProtocolDmx);
    picker.controllerBox()->setCurrentIndex(1);
    EXPECT_EQ(picker.controllerId(), qint32(second));
    EXPECT_EQ(picker.protocolBox()->count(), 0);
    EXPECT_EQ(picker.universeBox()->count(), 0);
    EXPECT_EQ(picker.universeId(), Archive::INVALID_OBJECT);
    picker.setExcludedProtocols(Patch::ProtocolDali); // the two-bit key alone is left: still nothing
    EXPECT_EQ(picker.protocolBox()->count(), 0);
    EXPECT_EQ(picker.universeId(), Archive::INVALID_OBJECT);

    picker.setUniverse(99999);
    EXPECT_EQ(picker.controllerId(), -1);
    EXPECT_EQ(picker.controllerBox()->currentIndex(), -1);
}

TEST(KinetPicker, LibraryEntriesAndCustomTypes)
{
    KinetPowerSupplyLibrary library; // the built-in list
    ASSERT_GT(library.rowCount(), 0);

    KinetPowerSupplyPicker picker;
    picker.setLibrary(&library);
    picker.show();
    EXPECT_EQ(picker.typeBox()->currentIndex(), -1);
    EXPECT_FALSE(picker.customContainer()->isVisible());
    EXPECT_FALSE(picker.isComplete());

    QSignalSpy names(&picker, &KinetPowerSupplyPicker::nameChanged);
    picker.addCustomButton()->click();
    EXPECT_TRUE(picker.customContainer()->isVisible());
    EXPECT_EQ(names.count(), 1);
    EXPECT_EQ(picker.type(), (KinetPowerSupplyTypeInfo{QString(), 1, 2, true}));
    EXPECT_FALSE(picker.isComplete());
    picker.portCountBox()->setValue(5000);
    picker.protocolVersionBox()->setValue(0);
    EXPECT_EQ(picker.portCountBox()->value(), 1500);
    EXPECT_EQ(picker.protocolVersionBox()->value(), 1);
    picker.nameField()->setText(QStringLiteral("Cove"));
    EXPECT_TRUE(picker.isComplete());

    const QString name = QStringLiteral("sPDS-480ca 7.5V");
    picker.selectType(name);
    EXPECT_FALSE(picker.customContainer()->isVisible());
    EXPECT_EQ(picker.type(), (KinetPowerSupplyTypeInfo{name, 16, 2, true}));
    EXPECT_TRUE(picker.nameField()->text().isEmpty());
    const int before = picker.typeBox()->currentIndex();
    picker.selectType(QStringLiteral("spds-480ca 7.5v")); // names match exactly
    EXPECT_EQ(picker.typeBox()->currentIndex(), before);
}

TEST_F(PatchProject, LiveMaskFiltersByKind)
{
    const quint32 lobby = addController(1, "Lobby");
    addController(2, "Roof");
    addController(3, "Garden");
    addUniverse(Patch::ProtocolDmx, 1, lobby, 1);
    addUniverse(Patch::ProtocolDali, 1, lobby, 2);
    activate();
    OutputLiveMask& mask = OutputLiveMask::instance();

    OutputLiveMaskWidget widget(&universes);
    widget.show();
    EXPECT_FALSE(widget.searchField()->isVisible());
    EXPECT_FALSE(widget.selectAllBox()->isVisible());
    EXPECT_EQ(widget.kindBox()->count(), 5);

    const int byController = widget.kindBox()->findData(int(OutputLiveMask::ControllerMask));
    widget.kindBox()->setCurrentIndex(byController);
    emit widget.kindBox()->activated(byController);
    EXPECT_EQ(mask.maskType(), OutputLiveMask::ControllerMask);
    EXPECT_TRUE(widget.searchField()->isVisible());
    QSortFilterProxyModel* shown = widget.textFilter();
    ASSERT_EQ(shown->rowCount(), 3);
    EXPECT_EQ(widget.selectAllBox()->checkState(), Qt::Unchecked);

    // One of three ticked: "Select All" partial.
    EXPECT_TRUE(shown->setData(shown->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(shown->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(widget.selectAllBox()->checkState(), Qt::PartiallyChecked);

    // The search hides two rows; "Select All" still takes all three.
    widget.searchField()->setText(QStringLiteral("gard"));
    EXPECT_EQ(shown->rowCount(), 1);
    QTest::mouseClick(widget.selectAllBox(), Qt::LeftButton);
    EXPECT_EQ(widget.selectAllBox()->checkState(), Qt::Checked);
    EXPECT_EQ(mask.checkState(OutputLiveMask::ControllerMask), 2);
    EXPECT_FALSE(shown->setData(shown->index(0, 0), 1, Qt::DisplayRole));

    // By universe: no DALI universe, and the controller and protocol in front of the number.
    const int byUniverse = widget.kindBox()->findData(int(OutputLiveMask::UniverseMask));
    emit widget.kindBox()->activated(byUniverse);
    EXPECT_EQ(widget.selectAllBox()->checkState(), Qt::Unchecked);
    EXPECT_TRUE(widget.searchField()->text().isEmpty());
    ASSERT_EQ(shown->rowCount(), 1);
    EXPECT_TRUE(shown->index(0, 0).data().toString().startsWith(QStringLiteral("Lobby DMX ")))
        << shown->index(0, 0).data().toString().toStdString();

    // The DALI filter comes and goes with the project's DALI interfaces.
    widget.refreshDaliFilter(true);
    widget.refreshDaliFilter(true);
    const int byDali = widget.kindBox()->findData(int(OutputLiveMask::DaliInterfaceMask));
    ASSERT_EQ(byDali, 5);
    emit widget.kindBox()->activated(byDali);
    EXPECT_EQ(mask.maskType(), OutputLiveMask::DaliInterfaceMask);
    widget.refreshDaliFilter(false);
    EXPECT_EQ(mask.maskType(), OutputLiveMask::None);
    EXPECT_EQ(widget.kindBox()->count(), 5);
    EXPECT_EQ(widget.kindBox()->currentIndex(), 0);
    EXPECT_FALSE(widget.searchField()->isVisible());
}

} // namespace
