#pragma once
// The project's playback groups (array 54) behind one special row, "None" (object id
// 0xFFFFFFFF), which the proxy shows as "None", as "Any" or not at all. Rows read
// "<number>: <name>" (or "<number>: Group <number>" for a group without a name); new groups are
// appended, and the proxy orders them by text.

#include "object_models/ArchiveObjectModel.h"
#include "object_models/ArchiveObjectSortFilterModel.h"

#include "archive/ObjectArray.h"

class PlaybackGroupModel : public ArchiveObjectModel {
    Q_OBJECT
public:
    static constexpr quint32 ArrayId = 54;

    // The one model, made on first use and kept to the end of the process.
    static PlaybackGroupModel* instance();

    static QString displayText(quint32 id);

    void activateProject();
    void deactivateProject();
    // One commit of array 54, in object-id order: created groups are appended, deleted ones
    // removed, and a group whose name or number changed gets its new text (one dataChanged).
    void onArrayChanged(const Archive::ArrayChangeSignal& signal);

private:
    PlaybackGroupModel() = default;
};

class PlaybackGroupSortFilterModel : public ArchiveObjectSortFilterModel {
    Q_OBJECT
public:
    enum FilterFlag : quint32 {
        ShowNone = 1, // the special row is shown as "None"
        ShowAny = 2,  // the special row is shown as "Any"
    };

    explicit PlaybackGroupSortFilterModel(QObject* parent = nullptr);

    // Off clears the bits. On sets them, one of ShowNone and ShowAny replacing the other; both
    // at once change nothing.
    void setFilterFlags(quint32 flags, bool on);
    quint32 filterFlags() const { return m_flags; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    quint32 m_flags = 0;
};
