#pragma once
// The project's custom presets (array 10) in their folders below the custom preset root
// (folder 1): each preset with its name and a 32 by 32 thumbnail of frame 0 of its script,
// renamed through the undo stack, dragged as a folder tree (one preset alone also as its script
// text and as a preset type for the timelines), and dropped into a folder as a paste (copy) or
// a move.

#include "models/ObjectFolderModel.h"

#include <QtCore/QUuid>
#include <QtGui/QPixmap>

#include <map>

class Clipboard;

class CustomPresetModel : public ObjectFolderModel {
    Q_OBJECT
public:
    static constexpr quint32 ArrayId = 10;
    static constexpr quint32 RootFolder = 1;
    static constexpr int ThumbnailSize = 32;
    static constexpr int ThumbnailFrames = 30;
    // Instructions one thumbnail's script may run in all (its top level and the 1,024 pixels).
    static constexpr quint64 ThumbnailInstructionBudget = 5'000'000;

    // The clipboard gives the instance id the drags carry; it may be null (a null id).
    explicit CustomPresetModel(const Clipboard* clipboard, QObject* parent = nullptr);
    ~CustomPresetModel() override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropObjects(const QMimeData* data, qint32 targetFolderId, int row, Qt::DropAction action) override;

    void onCustomPresetArrayChanged(const Archive::ArrayChangeSignal& signal);

    // The thumbnail of frame 0: black when the script is missing, fails or runs out of its
    // budget; a null pixmap for a preset that does not exist.
    static QPixmap renderThumbnail(quint32 presetId);
    bool hasCachedThumbnail(quint32 presetId) const { return m_thumbnails.count(presetId) != 0; }
    QUuid instanceId() const;
    void setClipboard(const Clipboard* clipboard) { m_clipboard = clipboard; }

protected:
    void modelCleared() override;
    std::optional<Item> makeObjectItem(const Archive::ObjectTag& reference) override;

private:
    mutable std::map<quint32, QPixmap> m_thumbnails;
    const Clipboard* m_clipboard;
};
