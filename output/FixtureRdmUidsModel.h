#pragma once
// The RDM UIDs recorded on one fixture, as the fixture properties list them. Adding and removing
// go through the properties' edit interface (undo commands); refresh() follows the project.

#include "output/RdmDevice.h"

#include <QtCore/QAbstractListModel>

#include <vector>

class FixtureRdmUidsModel : public QAbstractListModel {
    Q_OBJECT
public:
    // What edits the fixture's UID list (through undo commands).
    class EditInterface {
    public:
        virtual ~EditInterface() = default;
        virtual void addRdmUid(qint32 fixtureId, const Rdm::DeviceId& uid) = 0;
        virtual void removeRdmUid(qint32 fixtureId, const Rdm::DeviceId& uid) = 0;
    };

    // The edit interface is not owned and must outlive the model.
    explicit FixtureRdmUidsModel(EditInterface* edit, QObject* parent = nullptr);

    qint32 fixture() const { return m_fixtureId; }
    void setFixture(qint32 fixtureId);
    // Reads the fixture's list again; the model resets only when the list differs.
    void refresh();
    const std::vector<Rdm::DeviceId>& uids() const { return m_uids; }

    void addUid(const Rdm::DeviceId& uid);
    void removeUid(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    EditInterface* m_edit;
    qint32 m_fixtureId = -1;
    std::vector<Rdm::DeviceId> m_uids;
};
