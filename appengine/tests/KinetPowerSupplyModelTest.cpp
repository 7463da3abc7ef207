// The KiNET power-supply list on a real project database, driven by the change signals of real
// commits through array transponders, as the application engine installs them.

#include "appengine/KinetPowerSupplyModel.h"
#include "appengine/SetKinetPowerSupplyAddressCommand.h"
#include "appengine/UserPrompts.h"
#include "appengine/usage_tracker/UsageTracker.h"

#include "archive/ArchiveAccess.h"
#include "archive/Transponders.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "output/KinetPowerSupply.h"
#include "output/Universe.h"

#include <QtTest/QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

struct DataChange {
    int firstRow;
    int firstColumn;
    int lastRow;
    int lastColumn;
};

class KinetList : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ProjectDatabase::SetUp();
        addUsageRecords();
        supplies = std::make_unique<Archive::ArrayTransponder>(KinetPowerSupply::ArrayId);
        universes = std::make_unique<Archive::ArrayTransponder>(Universe::ArrayId);
        supplies->callback = [this](const Archive::ArrayChangeSignal& s) { model.onKinetPowerSupplyArrayChanged(s); };
        universes->callback = [this](const Archive::ArrayChangeSignal& s) { model.onUniverseArrayChanged(s); };
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& a, const QModelIndex& b) {
                             changes.push_back({a.row(), a.column(), b.row(), b.column()});
                         });
    }
    void TearDown() override
    {
        supplies.reset();
        universes.reset();
        ProjectDatabase::TearDown();
    }

    quint32 addSupply(quint32 ports, const QString& name = QString())
    {
        KinetPowerSupply s;
        s.setSupplyType({QStringLiteral("PDS-%1").arg(ports), ports, 1, false});
        s.setUserName(name);
        return add(KinetPowerSupply::ArrayId, s);
    }
    // The usage index answers which universe is on a supply's port; the universe edits below
    // keep it current as the universe commands do.
    static void addUsageRecords()
    {
        Archive::EditTransaction t;
        UsageTracker::addRecords();
        t.commit();
    }
    quint32 addKinetUniverse(quint32 supply, quint16 port, quint32 number)
    {
        Archive::EditTransaction t;
        Archive::ObjectPtr p(new Universe(number, {Patch::ProtocolKinet, supply, port}, 1));
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(Universe::ArrayId, id, p);
        UsageTracker::recordUniverse(*Archive::ConstObjectPtr<Universe>(Archive::getObjectInContext(Universe::ArrayId, id)));
        t.commit();
        return id;
    }
    void editUniverse(quint32 id, const std::function<void(Universe&)>& change)
    {
        Archive::EditTransaction t;
        Universe* u = Archive::editObject(Universe::ArrayId, id).as<Universe>();
        UsageTracker::forgetUniverse(*u);
        change(*u);
        UsageTracker::recordUniverse(*u);
        t.commit();
    }
    void removeObject(quint32 arrayId, quint32 id)
    {
        Archive::EditTransaction t;
        const auto object = Archive::getObjectInContext(arrayId, id);
        if (const auto* u = dynamic_cast<const Universe*>(object.get()))
            UsageTracker::forgetUniverse(*u);
        Archive::removeObject(arrayId, object);
        t.commit();
    }
    std::vector<std::size_t> bits(quint32 supply) const
    {
        std::vector<std::size_t> out;
        if (const UniverseSet* set = model.universesOfSupply(supply))
            for (auto b = set->find_first(); b != set->npos; b = set->find_next(b))
                out.push_back(b);
        return out;
    }

    KinetPowerSupplyModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    std::unique_ptr<Archive::ArrayTransponder> supplies;
    std::unique_ptr<Archive::ArrayTransponder> universes;
    std::vector<DataChange> changes;
};

using Bits = std::vector<std::size_t>;

} // namespace

TEST_F(KinetList, ActivationFillsRowsAndUniverseSets)
{
    const quint32 noPorts = addSupply(0, QStringLiteral("Empty"));
    const quint32 freePorts = addSupply(4);
    const quint32 two = addSupply(4, QStringLiteral("Lobby"));
    const quint32 odd = addSupply(2);
    addKinetUniverse(two, 0, 3);
    addKinetUniverse(two, 2, 7);
    addKinetUniverse(two, 3, 7); // the same number on a second port: one bit
    addKinetUniverse(odd, 0, 45); // past the first 40 bits: the set grows
    addKinetUniverse(odd, 1, 70000); // beyond the bound of 65,536 numbers: in no set
    addKinetUniverse(two, 9, 12); // a port the supply does not have

    model.activateProject();

    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.rowForObject(noPorts), 0);
    EXPECT_EQ(model.rowForObject(odd), 3);
    EXPECT_EQ(model.data(model.index(2, 2)).toString(), QStringLiteral("Lobby"));
    EXPECT_EQ(model.data(model.index(2, 3), ArchiveObjectModel::ObjectIdRole).toUInt(), two);
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), QString()); // an unnamed supply shows no name
    EXPECT_EQ(model.data(model.index(2, 3)).toString(), QStringLiteral("10.0.0.0"));
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("IP Address"));

    // Every supply has a set (40 bits to start); a supply without universes has no bit.
    const QVariant empty = model.data(model.index(1, 0), KinetPowerSupplyModel::UniverseSetRole);
    ASSERT_TRUE(empty.isValid());
    EXPECT_EQ(empty.value<UniverseSet>().size(), 40u);
    EXPECT_TRUE(bits(freePorts).empty());
    EXPECT_EQ(bits(two), (Bits{3, 7}));
    EXPECT_EQ(bits(odd), (Bits{45}));
    EXPECT_GE(model.universesOfSupply(odd)->size(), 46u);
    EXPECT_LE(model.universesOfSupply(odd)->size(), KinetPowerSupplyModel::MaxUniverseBits);
    EXPECT_EQ(model.universesOfSupply(9999), nullptr);
    EXPECT_EQ(QMetaType::fromName("bitvector"), QMetaType::fromType<UniverseSet>());
}

TEST_F(KinetList, UniversesPatchedMovedRenumberedAndUnpatched)
{
    const quint32 first = addSupply(4);
    const quint32 second = addSupply(4);
    const quint32 u = addKinetUniverse(first, 1, 2);
    const quint32 dmx = add(Universe::ArrayId, Universe(9, {Patch::ProtocolDmx, 0, 0}, 1));
    model.activateProject();
    ASSERT_EQ(bits(first), (Bits{2}));

    // A new number: the row of the supply is told, all columns.
    changes.clear();
    editUniverse(u, [](Universe& x) { x.setUserNumber(5); });
    EXPECT_EQ(bits(first), (Bits{5}));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].firstRow, 0);
    EXPECT_EQ(changes[0].firstColumn, 0);
    EXPECT_EQ(changes[0].lastRow, 0);
    EXPECT_EQ(changes[0].lastColumn, 3);

    // Moved to another supply: both sets rebuilt, both rows told.
    changes.clear();
    editUniverse(u, [&](Universe& x) { x.setKey({Patch::ProtocolKinet, second, 0}); });
    EXPECT_TRUE(bits(first).empty());
    EXPECT_EQ(bits(second), (Bits{5}));
    EXPECT_EQ(changes.size(), 2u);

    // Patched and unpatched universes change the sets too; other edits and protocols do not.
    changes.clear();
    const quint32 added = addKinetUniverse(first, 2, 11);
    EXPECT_EQ(bits(first), (Bits{11}));
    editUniverse(u, [](Universe& x) { x.setControllerId(4); });
    editUniverse(dmx, [](Universe& x) { x.setUserNumber(10); });
    EXPECT_EQ(changes.size(), 1u);
    removeObject(Universe::ArrayId, added);
    EXPECT_TRUE(bits(first).empty());
}

TEST_F(KinetList, SuppliesAddedRemovedAndRenamed)
{
    const quint32 kept = addSupply(2, QStringLiteral("Stage"));
    addKinetUniverse(kept, 0, 1);
    model.activateProject();

    // Adding builds the set before the row is inserted; the set counts universes already there.
    const quint32 futureId = kept + 1;
    addKinetUniverse(futureId, 1, 11);
    bool setBeforeRow = false;
    auto inserting = QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeInserted,
                                      [&] { setBeforeRow = model.universesOfSupply(futureId) != nullptr; });
    const quint32 added = addSupply(2);
    QObject::disconnect(inserting);
    ASSERT_EQ(added, futureId);
    EXPECT_TRUE(setBeforeRow);
    EXPECT_EQ(model.rowForObject(added), 1);
    EXPECT_EQ(bits(added), (Bits{11}));

    // Renaming keeps the set; the row follows.
    changes.clear();
    {
        Archive::EditTransaction t;
        auto* s = Archive::editObject(KinetPowerSupply::ArrayId, kept).as<KinetPowerSupply>();
        s->setUserName(QStringLiteral("Main stage"));
        s->setAddress(0x0A000105);
        t.commit();
    }
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QStringLiteral("Main stage"));
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), QStringLiteral("10.0.1.5"));
    EXPECT_EQ(bits(kept), (Bits{1}));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].lastColumn, 3);

    // Removing drops the set before the row goes.
    bool setGoneFirst = false;
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved,
                     [&] { setGoneFirst = model.universesOfSupply(kept) == nullptr; });
    removeObject(KinetPowerSupply::ArrayId, kept);
    EXPECT_TRUE(setGoneFirst);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.rowForObject(added), 0);
}

TEST_F(KinetList, ClosingAndOpeningRebuildsEverything)
{
    const quint32 a = addSupply(1);
    addKinetUniverse(a, 0, 0);
    model.activateProject();
    model.deactivateProject();
    EXPECT_EQ(model.rowCount(), 0);

    // Another project: a new database with other supplies.
    supplies.reset();
    universes.reset();
    ProjectDatabase::TearDown();
    ProjectDatabase::SetUp();
    addUsageRecords();
    const quint32 b = addSupply(2);
    addSupply(1);
    addKinetUniverse(b, 1, 39);
    model.activateProject();
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(bits(b), (Bits{39}));
    EXPECT_EQ(UsageTracker::universeOfPowerSupplyPort(b, 0), -1);
}

namespace {

constexpr quint32 ip(int a, int b, int c, int d) { return (quint32(a) << 24) | (quint32(b) << 16) | (quint32(c) << 8) | quint32(d); }

class Prompts : public UserPrompts {
public:
    QStringList texts;
    void information(const QString& title, const QString& text) override
    {
        EXPECT_EQ(title, QStringLiteral("Set Power Supply Address"));
        texts << text;
    }
    void critical(const QString& title, const QString& text) override { information(title, text); }
    bool question(const QString&, const QString&) override { return false; }
    void messageList(const QString&, const QString&, const QStringList&) override {}
};

TEST_F(KinetList, RolesFlagsAndRefusedEdits)
{
    const quint32 named = addSupply(2, QStringLiteral("Lobby"));
    const quint32 unnamed = addSupply(3);
    model.activateProject();
    const QModelIndex row = model.indexForPowerSupply(unnamed);
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(model.indexForPowerSupply(named).row(), 0);
    EXPECT_FALSE(model.indexForPowerSupply(9999).isValid());
    EXPECT_EQ(model.flags(row), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(model.index(row.row(), column).data(257).toUInt(), unnamed) << column;
    EXPECT_EQ(model.index(row.row(), 2).data(KinetPowerSupplyModel::SortRole).toString(), QStringLiteral("PDS-3"))
        << "an unnamed supply sorts by its type name";
    EXPECT_EQ(model.index(0, 2).data(KinetPowerSupplyModel::SortRole).toString(), model.index(0, 2).data().toString());
    EXPECT_EQ(model.index(row.row(), 3).data(Qt::EditRole).toUInt(), ip(10, 0, 0, 0)) << "a new supply's address";
    EXPECT_EQ(model.index(row.row(), 3).data(KinetPowerSupplyModel::SortRole).toUInt(), ip(10, 0, 0, 0));
    EXPECT_EQ(model.index(row.row(), 3).data().toString(), QStringLiteral("10.0.0.0"));
    EXPECT_FALSE(model.setData(model.index(row.row(), 2), QStringLiteral("New")));
    EXPECT_FALSE(model.setData(model.index(row.row(), 3), 5u, Qt::DisplayRole));
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("IP Address"));
    EXPECT_FALSE(model.headerData(4, Qt::Horizontal).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
}

TEST_F(KinetList, AddressCommandRefusesAndUndoFreesTheAddress)
{
    Prompts prompts;
    ScopedUserPrompts scope(&prompts);
    UndoController& undo = UndoController::instance();
    undo.clear();
    const quint32 a = addSupply(1);
    const quint32 b = addSupply(1);
    model.activateProject();
    const auto address = [](quint32 id) {
        return Archive::ConstObjectPtr<KinetPowerSupply>(Archive::getObject(KinetPowerSupply::ArrayId, id))->getAddress();
    };
    // New supplies start at 10.0.0.0; no address (0) passes every test, and two supplies may share it.
    ASSERT_TRUE(undo.push(new SetKinetPowerSupplyAddressCommand(a, 0)));
    ASSERT_TRUE(undo.push(new SetKinetPowerSupplyAddressCommand(b, 0)));
    EXPECT_FALSE(UsageTracker::isPowerSupplyAddressUsed(0));

    // No host part, by the address's class.
    for (quint32 network : {ip(10, 0, 0, 0), ip(172, 16, 0, 0), ip(192, 168, 1, 0)}) {
        EXPECT_FALSE(undo.push(new SetKinetPowerSupplyAddressCommand(a, network)));
        EXPECT_EQ(prompts.texts.last(), QStringLiteral("The address must have a non-zero host ID."));
    }
    EXPECT_EQ(undo.stack().count(), 2);
    for (quint32 host : {ip(10, 0, 0, 1), ip(172, 16, 0, 1), ip(192, 168, 1, 1)})
        EXPECT_TRUE(SetKinetPowerSupplyAddressCommand(a, host).prepare());

    ASSERT_TRUE(undo.push(new SetKinetPowerSupplyAddressCommand(a, ip(10, 0, 0, 1))));
    EXPECT_EQ(address(a), ip(10, 0, 0, 1));
    EXPECT_EQ(model.index(0, 3).data().toString(), QStringLiteral("10.0.0.1"));
    prompts.texts.clear();
    EXPECT_FALSE(undo.push(new SetKinetPowerSupplyAddressCommand(b, ip(10, 0, 0, 1))));
    EXPECT_EQ(prompts.texts, QStringList{QStringLiteral("The address 10.0.0.1 is already used by another power supply in the project.")});
    prompts.texts.clear();
    EXPECT_FALSE(undo.push(new SetKinetPowerSupplyAddressCommand(a, ip(10, 0, 0, 1)))) << "the same address again";
    EXPECT_FALSE(undo.push(new SetKinetPowerSupplyAddressCommand(b, 0))) << "already 0";
    EXPECT_TRUE(prompts.texts.isEmpty()) << "refused silently";
    EXPECT_EQ(undo.stack().count(), 3);

    // Undo frees the address for the other supply; redo takes it back.
    undo.stack().undo();
    EXPECT_EQ(address(a), 0u);
    EXPECT_FALSE(UsageTracker::isPowerSupplyAddressUsed(ip(10, 0, 0, 1)));
    ASSERT_TRUE(undo.push(new SetKinetPowerSupplyAddressCommand(b, ip(10, 0, 0, 1))));
    EXPECT_EQ(address(b), ip(10, 0, 0, 1));
    EXPECT_EQ(UsageTracker::findPowerSupply(ip(10, 0, 0, 1)), qint32(b));
    // 0.0.0.0 is no address: both supplies may have it, and it is never reported as used.
    ASSERT_TRUE(undo.push(new SetKinetPowerSupplyAddressCommand(b, 0)));
    EXPECT_EQ(address(a), 0u);
    EXPECT_EQ(address(b), 0u);
    EXPECT_FALSE(UsageTracker::isPowerSupplyAddressUsed(0));
    undo.stack().undo();
    EXPECT_EQ(address(b), ip(10, 0, 0, 1));
    undo.clear();
}

} // namespace
