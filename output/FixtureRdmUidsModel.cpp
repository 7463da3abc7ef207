#include "output/FixtureRdmUidsModel.h"

#include "model/fixtures/Fixture.h"

#include "archive/ArchiveAccess.h"
#include "archive/Database.h"

FixtureRdmUidsModel::FixtureRdmUidsModel(EditInterface* edit, QObject* parent)
    : QAbstractListModel(parent)
    , m_edit(edit)
{
}

void FixtureRdmUidsModel::setFixture(qint32 fixtureId)
{
    if (fixtureId == m_fixtureId)
        return;
    m_fixtureId = fixtureId;
    refresh();
}

void FixtureRdmUidsModel::refresh()
{
    std::vector<Rdm::DeviceId> current;
    if (m_fixtureId >= 0 && Archive::databaseExists()) {
        const Archive::ConstObjectPtr<Fixture> fixture(Archive::getObject(Fixture::ArrayId, quint32(m_fixtureId)));
        if (fixture)
            for (const quint64 uid : fixture->getRdmUids())
                current.push_back(Rdm::DeviceId::fromPacked(uint64_t(uid)));
    }
    if (current == m_uids)
        return;
    beginResetModel();
    m_uids = std::move(current);
    endResetModel();
}

void FixtureRdmUidsModel::addUid(const Rdm::DeviceId& uid)
{
    if (m_edit && m_fixtureId >= 0)
        m_edit->addRdmUid(m_fixtureId, uid);
}

void FixtureRdmUidsModel::removeUid(int row)
{
    if (m_edit && m_fixtureId >= 0 && row >= 0 && row < int(m_uids.size()))
        m_edit->removeRdmUid(m_fixtureId, m_uids[size_t(row)]);
}

int FixtureRdmUidsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_uids.size());
}

QVariant FixtureRdmUidsModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= int(m_uids.size()))
        return {};
    return m_uids[size_t(index.row())].toString();
}
