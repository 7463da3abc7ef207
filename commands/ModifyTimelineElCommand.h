#pragma once
// Gives elements of one timeline new records ("Modify Timeline Element"). Each record is applied
// as the timeline applies an edit record: a field holding its mixed marker keeps the element's own
// value, so one record can stand for a multi-selection whose elements differ in some fields. Redo
// and undo run the same routine: it applies the map and leaves the elements' previous records in
// it. A following command for the same timeline with the same sequence number (not -1) merges
// into this one, so the edits of one property within the editor's merge window are one undo step.

#include "appengine/ArchiveCommand.h"

#include "programming/ChangeKeys.h"
#include "programming/TimelineEl.h"

#include <map>

class TimelineElEditCallbackInterface;

class ModifyTimelineElCommand : public ArchiveCommand {
public:
    using ElementMap = std::map<quint32, TimelineEl>;

    ModifyTimelineElCommand(quint32 timelineId, ElementMap elements, qint32 sequence,
                            QUndoCommand* parent = nullptr);

    // Set by the creator before prepare; null allowed.
    void setCallback(TimelineElEditCallbackInterface* callback) { m_callback = callback; }
    TimelineElEditCallbackInterface* callback() const { return m_callback; }

    bool prepare() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

    quint32 timelineId() const { return m_timelineId; }
    qint32 sequence() const { return m_sequence; }
    // The records the next run applies.
    const ElementMap& elements() const { return m_elements; }

protected:
    void doArchiveEdit() override { exchange(); }
    void undoArchiveEdit() override { exchange(); }
    void aboutToCreateContext() override;
    void contextCommitted() override;
    void editFinished() override;

private:
    void exchange();

    quint32 m_timelineId;
    qint32 m_sequence;
    ElementMap m_elements;
    ChangeKeys m_buildKeys;
    TimelineElEditCallbackInterface* m_callback = nullptr;
};
