#pragma once
// Adding and deleting the project's colour tags (array 59), and the operations behind the two
// commands. Both commands carry out their operation on the first run and afterwards move between
// the states before and after it through edit snapshots.

#include "appengine/ArchiveCommand.h"

namespace BrevixOperations {

// Room for n more colour tags; otherwise the capacity message and false.
bool checkColourTagCapacity(quint32 n);
// A new tag with a random opaque colour; its id, -1 when none could be made.
qint32 addColourTag();
// Removes the tag and clears it from every trigger, group and pixture group that carries it
// (groups keep a tag reference, to no tag). Nothing when there is no such tag.
void deleteColourTag(quint32 tagId);
// The colour of a new tag: a 24-bit value drawn without bias from a minimal-standard generator
// (multiplier 48271, modulus 2^31 - 1) seeded by `seed` modulo 2^31 - 1 (0 becomes 1), opaque.
quint32 randomTagColour(quint64 seed);

} // namespace BrevixOperations

class AddColourTagCommand : public SnapshotArchiveCommand {
public:
    explicit AddColourTagCommand(QUndoCommand* parent = nullptr);
    ~AddColourTagCommand() override;

    bool prepare() override;
    // The new tag's id once the command has run (-1 before, or when none could be made).
    qint32 tagId() const { return m_tagId; }

protected:
    void edit() override;

private:
    qint32 m_tagId = -1;
};

class DeleteColourTagCommand : public SnapshotArchiveCommand {
public:
    explicit DeleteColourTagCommand(qint32 tagId, QUndoCommand* parent = nullptr);
    ~DeleteColourTagCommand() override;

    // True when the committed project holds a tag with the id.
    bool prepare() override;
    qint32 tagId() const { return m_tagId; }

protected:
    void edit() override;

private:
    qint32 m_tagId;
};
