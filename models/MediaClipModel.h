#pragma once
// The media library's clip list: the project's media clips (array 7) in their folders below the
// media root (folder 0). Everything that touches the project goes through its strategy, which
// the model owns: the clips' texts and files, their folders, and the edits as undo commands.
// Drops take local files (imported as clips) and the list's own folder trees (copied or moved).

#include "model/DragPayloads.h"
#include "models/ObjectFolderModel.h"

#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <map>
#include <memory>

class Clipboard;
class NimbetApp;

class AbstractMediaClipModelProjectStrategy {
public:
    virtual ~AbstractMediaClipModelProjectStrategy();
    virtual bool handlesFolderRename() const = 0;
    virtual bool renameFolder(quint32 folderId, const QString& name) = 0;
    virtual QString mediaClipName(quint32 clipId) const = 0;
    virtual QString resourcePath(const QUuid& resource) const = 0;
    // Whether the resource exists and one of its 32 use counts picked by the mask is not zero.
    virtual bool resourceHasAnyOf(const QUuid& resource, quint32 mask) const = 0;
    virtual qint32 folderOfMediaClip(quint32 clipId) const = 0;
    virtual bool importMediaClips(const QStringList& paths, qint32 folderId, qint32 position) = 0;
    virtual bool pasteMediaClips(const ObjectFolderTree& selection, qint32 folderId, qint32 position) = 0;
    virtual bool moveMediaClips(const ObjectFolderTree& selection, qint32 folderId) = 0;
    virtual bool setMediaClipName(quint32 clipId, const QString& name) = 0;
    virtual QString projectFilePath() const = 0;
    virtual QUuid clipboardInstanceId() const = 0;
};

// The open project's answers, and its edits pushed on the undo stack.
class MediaClipModelBrevixProjectStrategy : public AbstractMediaClipModelProjectStrategy {
public:
    // Neither is owned; either may be null (no project path, a null instance id).
    explicit MediaClipModelBrevixProjectStrategy(const NimbetApp* application, const Clipboard* clipboard = nullptr);

    bool handlesFolderRename() const override { return false; }
    bool renameFolder(quint32, const QString&) override { return false; }
    QString mediaClipName(quint32 clipId) const override;
    QString resourcePath(const QUuid& resource) const override;
    bool resourceHasAnyOf(const QUuid& resource, quint32 mask) const override;
    qint32 folderOfMediaClip(quint32 clipId) const override;
    bool importMediaClips(const QStringList& paths, qint32 folderId, qint32 position) override;
    bool pasteMediaClips(const ObjectFolderTree& selection, qint32 folderId, qint32 position) override;
    bool moveMediaClips(const ObjectFolderTree& selection, qint32 folderId) override;
    bool setMediaClipName(quint32 clipId, const QString& name) override;
    QString projectFilePath() const override;
    QUuid clipboardInstanceId() const override;

    void setApplication(const NimbetApp* application) { m_application = application; }
    void setClipboard(const Clipboard* clipboard) { m_clipboard = clipboard; }

private:
    const NimbetApp* m_application;
    const Clipboard* m_clipboard;
};

class MediaClipModel : public ObjectFolderModel {
    Q_OBJECT
public:
    static constexpr quint32 ArrayId = 7;
    static constexpr quint32 RootFolder = 0;
    static constexpr char FoldersType[] = "application/x-com-velmarcontrols-mediaclipfolders";

    // Takes the strategy. The metadata provider of the media library is not needed here.
    explicit MediaClipModel(AbstractMediaClipModelProjectStrategy* strategy, QObject* parent = nullptr);
    ~MediaClipModel() override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropObjects(const QMimeData* data, qint32 targetFolderId, int row, Qt::DropAction action) override;

    void onMediaClipArrayChanged(const Archive::ArrayChangeSignal& signal);
    bool isFileMissing(quint32 clipId) const;
    AbstractMediaClipModelProjectStrategy* strategy() const { return m_strategy.get(); }

    // The local regular files a "text/uri-list" names; other URLs and missing files are left out.
    static QStringList localFiles(const QByteArray& uriList);

protected:
    void modelCleared() override;
    std::optional<Item> makeObjectItem(const Archive::ObjectTag& reference) override;

private:
    void refreshFile(quint32 clipId);

    std::unique_ptr<AbstractMediaClipModelProjectStrategy> m_strategy;
    std::map<quint32, bool> m_missing;
    QPixmap m_missingIcon;
};
