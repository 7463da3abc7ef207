#pragma once
// The fixture and pixture commands of cut and paste: pasting copied fixtures onto a layout
// (as new fixtures or as further instances of their own), taking fixtures off a layout, pasting
// copied pixtures into a controller layout, and deleting pixtures. The edits are written once;
// undo and redo bring back the snapshots around them.
//
// Commands that take fixtures or pixtures out of the project report each one through the
// function object they were given, so that the clipboard knows its copies are gone.

#include "appengine/ArchiveCommand.h"
#include "appengine/clipboard/ClipboardRecords.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>

#include <boost/dynamic_bitset.hpp>

#include <functional>
#include <vector>

using FixtureRemovedHook = std::function<void(quint32 fixtureId)>;
using PixturesRemovedHook = std::function<void(qint32 container, qint32 index)>;

// The fixture model of the project whose key is `key`; INVALID_OBJECT when none.
quint32 findProjectFixtureModel(const FixtureModelKey& key);

class PasteFixturesCommand : public SnapshotArchiveCommand {
public:
    PasteFixturesCommand(FixtureRemovedHook removed, qint32 layoutId, std::vector<MIMEFixture> records,
                         const QPoint& offset, const QRect& rect, QUndoCommand* parent = nullptr);

    // Refuses a missing layout and a record whose fixture type the project does not hold.
    bool prepare() override;

    const std::vector<quint32>& createdFixtures() const { return m_createdFixtures; }
    const std::vector<quint32>& createdInstances() const { return m_createdInstances; }

protected:
    void edit() override;
    void contextCommitted() override;

private:
    FixtureRemovedHook m_removed;
    qint32 m_layoutId;
    std::vector<MIMEFixture> m_records;
    QPoint m_offset;
    QRect m_rect;
    std::vector<quint32> m_models; // per record: the project's model, for new fixtures
    std::vector<quint32> m_createdFixtures;
    std::vector<quint32> m_createdInstances;
};

class RemoveFixturesFromLayoutCommand : public SnapshotArchiveCommand {
public:
    // Mode 1: a fixture left without any instance leaves the project with its elements.
    RemoveFixturesFromLayoutCommand(FixtureRemovedHook removed, boost::dynamic_bitset<unsigned long> instances,
                                    int mode, QUndoCommand* parent = nullptr);
    bool prepare() override;

protected:
    void edit() override;
    void contextCommitted() override;

private:
    FixtureRemovedHook m_removed;
    boost::dynamic_bitset<unsigned long> m_instances;
    int m_mode;
    std::vector<quint32> m_removedFixtures;
};

class PastePixturesCommand : public SnapshotArchiveCommand {
public:
    PastePixturesCommand(PixturesRemovedHook removed, qint32 layoutId, std::vector<MIMEPixture> records,
                         const QPoint& offset, QUndoCommand* parent = nullptr);
    // Refuses a missing container, an unknown fixture type and more pixtures than free slots.
    bool prepare() override;
    const std::vector<quint32>& createdIndices() const { return m_created; }

protected:
    void edit() override;
    void contextCommitted() override;

private:
    PixturesRemovedHook m_removed;
    qint32 m_layoutId;
    std::vector<MIMEPixture> m_records;
    QPoint m_offset;
    std::vector<quint32> m_models;
    std::vector<quint32> m_created;
};

class DeletePixturesCommand : public SnapshotArchiveCommand {
public:
    DeletePixturesCommand(PixturesRemovedHook removed, qint32 container, boost::dynamic_bitset<unsigned long> indices,
                          QUndoCommand* parent = nullptr);
    bool prepare() override;

protected:
    void edit() override;
    void contextCommitted() override;

private:
    PixturesRemovedHook m_removed;
    qint32 m_container;
    boost::dynamic_bitset<unsigned long> m_indices;
};
