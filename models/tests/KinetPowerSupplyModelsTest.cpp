// The patch view's KiNET power supply table on a real project database and the real undo stack:
// cell edits become the number, type, name and address commands (type names looked up in a real
// supply list), the universe filter over the supplies' universe sets, and the selection bridge on
// a real selection manager, deselecting supplies before their rows go.

#include "models/KinetPowerSupplyModels.h"
#include "models/tests/ModelsTestSupport.h"

#include "appengine/ArchiveCommand.h"
#include "appengine/BrevixSelectionManager.h"
#include "appengine/KinetPowerSupplyLibrary.h"
#include "appengine/UserPrompts.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "output/KinetPowerSupply.h"
#include "output/Universe.h"
#include "testsupport/TempDir.h"

#include <QtCore/QFile>
#include <QtGui/QStandardItemModel>
#include <QtTest/QAbstractItemModelTester>

#include <gtest/gtest.h>

using namespace ModelsTest;

namespace {

class Answers : public UserPrompts {
public:
    bool answer = false;
    QStringList questions;
    void information(const QString&, const QString&) override {}
    void critical(const QString&, const QString&) override {}
    bool question(const QString& title, const QString& text) override
    {
        questions << title + QStringLiteral(" | ") + text;
        return answer;
    }
    void messageList(const QString&, const QString&, const QStringList&) override {}
};

class KinetTable : public Project {
protected:
    void SetUp() override
    {
        Project::SetUp();
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("// name, ports, protocol, chromasic\n"
                   "PDS-150e, 2, 1, 0\n"
                   "sPDS-480ca 24V, 8, 2, 1\n");
        file.close();
        library = std::make_unique<KinetPowerSupplyLibrary>(list);
        table = std::make_unique<BrevixKinetPowerSupplyModel>(library.get());
        follow(KinetPowerSupply::ArrayId, [this](const Archive::ArrayChangeSignal& s) { table->onKinetPowerSupplyArrayChanged(s); });
        follow(Universe::ArrayId, [this](const Archive::ArrayChangeSignal& s) { table->onUniverseArrayChanged(s); });
        UndoController::instance().clear();
    }
    void TearDown() override
    {
        UndoController::instance().clear();
        table.reset();
        Project::TearDown();
    }
    quint32 supply(qint32 number, quint32 ports, const char* name = "")
    {
        Archive::EditTransaction t;
        auto* s = new KinetPowerSupply();
        s->setSupplyType({QStringLiteral("PDS-%1").arg(ports), ports, 1, false});
        s->setUserNumber(number);
        s->setUserName(QLatin1String(name));
        Archive::ObjectPtr p(s);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(KinetPowerSupply::ArrayId, id, p);
        UsageTracker::claimNumber(KinetPowerSupply::ArrayId, quint32(number), false, 0xFFFFFFFFu);
        t.commit();
        return id;
    }
    quint32 universe(quint32 supplyId, quint16 port, quint32 number)
    {
        Archive::EditTransaction t;
        Archive::ObjectPtr p(new Universe(number, {Patch::ProtocolKinet, supplyId, port}, 1));
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(Universe::ArrayId, id, p);
        UsageTracker::recordUniverse(*Archive::ConstObjectPtr<Universe>(Archive::getObjectInContext(Universe::ArrayId, id)));
        t.commit();
        return id;
    }
    Archive::ConstObjectPtr<KinetPowerSupply> stored(quint32 id)
    {
        return get<KinetPowerSupply>(KinetPowerSupply::ArrayId, id);
    }
    QModelIndex cell(quint32 id, int column) const
    {
        return table->index(table->indexForPowerSupply(id).row(), column);
    }

    TestSupport::TempDir dir;
    QString list = dir.filePath(QStringLiteral("supplies.txt"));
    std::unique_ptr<KinetPowerSupplyLibrary> library;
    std::unique_ptr<BrevixKinetPowerSupplyModel> table;
    QUndoStack& undo = UndoController::instance().stack();
};

} // namespace

TEST_F(KinetTable, CellEditsPushTheirCommands)
{
    Answers answers;
    ScopedUserPrompts scope(&answers);
    const quint32 lobby = supply(1, 4, "Lobby");
    const quint32 stage = supply(2, 2);
    universe(lobby, 3, 12);
    table->activateProject();
    QAbstractItemModelTester tester(table.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Type"));

    // The type as typed (lower case, a blank for the hyphen) with the library type's values.
    EXPECT_TRUE(table->setData(cell(stage, 1), QStringLiteral("pds 150e")));
    EXPECT_EQ(stored(stage)->getSupplyType(), (KinetPowerSupply::SupplyType{QStringLiteral("pds 150e"), 2, 1, false}));
    EXPECT_EQ(undo.undoText(), QStringLiteral("Set KiNET Power Supply Type"));
    EXPECT_TRUE(table->setData(cell(stage, 1), QStringLiteral("SPDS-480CA 24v")));
    EXPECT_EQ(stored(stage)->getSupplyType(), (KinetPowerSupply::SupplyType{QStringLiteral("SPDS-480CA 24v"), 8, 2, true}));
    const int steps = undo.count();
    EXPECT_FALSE(table->setData(cell(stage, 1), QStringLiteral("PDS-60"))) << "an unknown type";
    EXPECT_FALSE(table->setData(cell(stage, 1), QStringLiteral("SPDS-480CA 24v"))) << "the type it has";
    EXPECT_EQ(undo.count(), steps);

    // Fewer ports than the patched ones: asked first, nothing when declined.
    EXPECT_FALSE(table->setData(cell(lobby, 1), QStringLiteral("PDS-150e")));
    ASSERT_EQ(answers.questions.size(), 1);
    EXPECT_TRUE(answers.questions[0].startsWith(QStringLiteral("Set KiNET Power Supply Type | The selected type has less ports")));
    EXPECT_EQ(stored(lobby)->getPortCount(), 4u);
    answers.answer = true;
    EXPECT_TRUE(table->setData(cell(lobby, 1), QStringLiteral("PDS-150e")));
    EXPECT_EQ(stored(lobby)->getPortCount(), 2u);
    undo.undo();
    EXPECT_EQ(stored(lobby)->getPortCount(), 4u);

    // Name: the same name is no step; a new one is.
    EXPECT_FALSE(table->setData(cell(lobby, 2), QStringLiteral("Lobby")));
    EXPECT_TRUE(table->setData(cell(lobby, 2), QStringLiteral("Foyer")));
    EXPECT_EQ(undo.undoText(), QStringLiteral("Set Power Supply Name"));
    EXPECT_EQ(cell(lobby, 2).data().toString(), QStringLiteral("Foyer"));

    // Number: a free number; a number in use is refused.
    EXPECT_FALSE(table->setData(cell(lobby, 0), 2u));
    EXPECT_TRUE(table->setData(cell(lobby, 0), 7u));
    EXPECT_EQ(stored(lobby)->getUserNumber(), 7);
    EXPECT_FALSE(UsageTracker::isNumberFree(KinetPowerSupply::ArrayId, 7, 0xFFFFFFFFu));
    undo.undo();
    EXPECT_EQ(stored(lobby)->getUserNumber(), 1);
    EXPECT_TRUE(UsageTracker::isNumberFree(KinetPowerSupply::ArrayId, 7, 0xFFFFFFFFu));

    // Address, as the edit role gives it.
    EXPECT_TRUE(table->setData(cell(lobby, 3), 0x0A000105u));
    EXPECT_EQ(cell(lobby, 3).data().toString(), QStringLiteral("10.0.1.5"));

    // Other roles and columns change nothing; the list stays the source.
    EXPECT_FALSE(table->setData(cell(lobby, 2), QStringLiteral("X"), Qt::DisplayRole));
    EXPECT_FALSE(table->setData(table->index(0, 4), QStringLiteral("X")));
    QStandardItemModel other;
    table->setSourceModel(&other);
    EXPECT_EQ(table->sourceModel(), table->supplyList());
}

TEST_F(KinetTable, UniverseFilterAndRowsOfSupplies)
{
    const quint32 a = supply(1, 4, "A");
    const quint32 b = supply(2, 4, "B");
    const quint32 c = supply(3, 4, "C");
    universe(a, 0, 5);
    universe(b, 1, 5);
    universe(b, 2, 6);
    universe(c, 0, 100000); // beyond the bounded set: never matches
    table->activateProject();

    KinetPowerSupplySortFilterModel filter;
    QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::Fatal);
    filter.setSourceModel(table.get());
    EXPECT_EQ(filter.rowCount(), 3);
    filter.setUniverseNumber(5);
    EXPECT_EQ(ids(filter), (std::vector<uint>{a, b}));
    EXPECT_EQ(filter.rowForPowerSupply(b), 1);
    EXPECT_EQ(filter.rowForPowerSupply(c), -1) << "filtered out";
    EXPECT_EQ(filter.rowForPowerSupply(999), -1) << "no row";
    filter.setUniverseNumber(6);
    EXPECT_EQ(ids(filter), std::vector<uint>{b});
    filter.setUniverseNumber(100000);
    EXPECT_EQ(filter.rowCount(), 0);
    filter.setUniverseNumber(-1);
    EXPECT_EQ(filter.rowCount(), 3);

    // A source that cannot map supplies answers -1.
    QStandardItemModel plain(2, 1);
    KinetPowerSupplySortFilterModel overPlain;
    overPlain.setSourceModel(&plain);
    EXPECT_EQ(overPlain.rowForPowerSupply(0), -1);
}

TEST_F(KinetTable, SelectionFollowsTheProjectAndRemovedRowsAreDeselectedFirst)
{
    const quint32 a = supply(1, 1, "A");
    const quint32 b = supply(2, 1, "B");
    const quint32 c = supply(3, 1, "C");
    table->activateProject();
    BrevixSelectionManager manager;
    KinetPowerSupplySelectionModel selection(table.get(), manager);

    QItemSelection rows;
    rows.select(table->index(0, 0), table->index(2, 0));
    selection.select(rows, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(setBits(manager.selection(KinetPowerSupply::ArrayId)), (std::vector<std::size_t>{a, b, c}));

    // Removing b and c: each is deselected in the project while its row still exists.
    std::vector<std::size_t> selectedWhenRemoving;
    QObject::connect(table.get(), &QAbstractItemModel::rowsRemoved, [&] {
        selectedWhenRemoving = setBits(manager.selection(KinetPowerSupply::ArrayId));
    });
    erase(KinetPowerSupply::ArrayId, {b, c});
    EXPECT_EQ(selectedWhenRemoving, std::vector<std::size_t>{a});

    // Ids past the 10,500 supplies take no part.
    QStandardItemModel foreign;
    for (quint32 id : {4u, 10500u}) {
        auto* item = new QStandardItem(QString::number(id));
        item->setData(id, ArchiveObjectModel::ObjectIdRole);
        foreign.appendRow(item);
    }
    KinetPowerSupplySelectionModel foreignSelection(&foreign, manager);
    QItemSelection all;
    all.select(foreign.index(0, 0), foreign.index(1, 0));
    foreignSelection.select(all, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(setBits(manager.selection(KinetPowerSupply::ArrayId)), std::vector<std::size_t>{4});
    selection.clear();
    EXPECT_TRUE(manager.selection(KinetPowerSupply::ArrayId).none());
}
