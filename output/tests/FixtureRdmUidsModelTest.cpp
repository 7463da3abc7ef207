// The fixture's RDM UID list model against a real project database: resets only when the list
// changes, adds and removes through the edit interface.

#include "output/FixtureRdmUidsModel.h"

#include "model/fixtures/tests/ProjectTestSupport.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace {

struct RecordingEdit : FixtureRdmUidsModel::EditInterface {
    void addRdmUid(qint32 fixture, const Rdm::DeviceId& uid) override { calls.push_back({true, fixture, uid}); }
    void removeRdmUid(qint32 fixture, const Rdm::DeviceId& uid) override { calls.push_back({false, fixture, uid}); }
    struct Call {
        bool add;
        qint32 fixture;
        Rdm::DeviceId uid;
    };
    std::vector<Call> calls;
};

class FixtureRdmUidsModelTest : public ModelTest::ProjectDatabase {
protected:
    void setUids(quint32 fixture, const std::vector<Rdm::DeviceId>& ids)
    {
        Archive::EditTransaction t;
        Fixture* f = Archive::editObject(Fixture::ArrayId, fixture).as<Fixture>();
        for (const quint64 old : std::vector<quint64>(f->getRdmUids()))
            f->removeRdmUid(old);
        for (const Rdm::DeviceId& id : ids)
            f->addRdmUid(id.packed());
        t.commit();
    }
};

TEST_F(FixtureRdmUidsModelTest, TheListFollowsTheFixtureAndEditsGoThroughTheInterface)
{
    const quint32 fixture = addFixture(addModel(ModelTest::barModel(1)));
    const Rdm::DeviceId a{0x4d50, 0, 0x12345};
    const Rdm::DeviceId b{0x4d50, 0, 0x12346};
    setUids(fixture, {a, b});
    RecordingEdit edit;
    FixtureRdmUidsModel model(&edit);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    model.setFixture(qint32(fixture));
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole).toString(), QStringLiteral("4d50:00012345"));
    EXPECT_FALSE(model.data(model.index(0), Qt::EditRole).isValid());
    EXPECT_EQ(resets.count(), 1);
    model.refresh();
    EXPECT_EQ(resets.count(), 1); // unchanged list: no reset
    const Rdm::DeviceId c{0x4d50, 0, 0x12347};
    setUids(fixture, {a, c});
    model.refresh();
    EXPECT_EQ(resets.count(), 2); // same length, one element differs
    EXPECT_EQ(model.uids().back(), c);

    model.addUid(a);
    model.removeUid(1);
    model.removeUid(2); // no such row
    ASSERT_EQ(edit.calls.size(), 2u);
    EXPECT_TRUE(edit.calls[0].add);
    EXPECT_FALSE(edit.calls[1].add);
    EXPECT_EQ(edit.calls[1].uid, c);
    EXPECT_EQ(edit.calls[1].fixture, qint32(fixture));

    // A fixture that is gone empties the list.
    {
        Archive::EditTransaction t;
        Archive::removeObject(Fixture::ArrayId, Archive::getObjectInContext(Fixture::ArrayId, fixture));
        t.commit();
    }
    model.refresh();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(resets.count(), 3);
}

} // namespace
