#pragma once
// The touch-interface commands of paste: controls pasted onto a page, and a page pasted into an
// interface with its controls.

#include "appengine/ArchiveCommand.h"
#include "appengine/clipboard/ClipboardRecords.h"

#include <QtCore/QPoint>

#include <vector>

class PasteInterfaceControlsCommand : public SnapshotArchiveCommand {
public:
    PasteInterfaceControlsCommand(qint32 pageId, std::vector<MIMEInterfaceControl> records, const QPoint& offset,
                                  QUndoCommand* parent = nullptr);
    // Refuses a missing page and a list without any control.
    bool prepare() override;
    const std::vector<quint32>& createdControls() const { return m_created; }

protected:
    void edit() override;

private:
    qint32 m_pageId;
    std::vector<MIMEInterfaceControl> m_records;
    QPoint m_offset;
    std::vector<quint32> m_created;
};

class AddInterfacePageCommand : public SnapshotArchiveCommand {
public:
    enum Mode { NewControlKeys = 1, KeepControlKeys = 4 };
    // The paste form: the page of the record, appended to the interface.
    AddInterfacePageCommand(qint32 configurationId, MIMEInterfacePage record, int mode, QUndoCommand* parent = nullptr);
    bool prepare() override;
    int mode() const { return m_mode; }
    quint32 createdPage() const { return m_created; }

protected:
    void edit() override;

private:
    qint32 m_configurationId;
    MIMEInterfacePage m_record;
    int m_mode;
    quint32 m_created = 0xFFFFFFFFu;
};

// Adds a copy of each record's control to the page (in the open edit), moved by the offset; a
// control keeps its key only when asked. Returns the new control ids.
std::vector<quint32> addPastedControls(quint32 pageId, const std::vector<MIMEInterfaceControl>& records,
                                       const QPoint& offset, bool keepKeys);
