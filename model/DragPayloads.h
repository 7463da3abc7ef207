#pragma once
// The drag payloads the program's lists exchange: the folder tree of a custom preset or media
// clip selection (its folders, at any depth, and its objects) and the preset type of one object
// dragged onto a timeline (an archive array id and an object id; negative arrays name the
// built-in DALI effects by their element type).
//
// Any program can offer these formats, so the readers treat the bytes as untrusted: the stream
// is checked after every field, counts are bounded by the bytes left, the nesting depth is
// bounded, and a payload that fails anywhere is refused as a whole.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <vector>

class QMimeData;

namespace DragPayloads {

inline constexpr char CustomPresetFoldersType[] = "application/x-com-velmarcontrols-custompresetfolders";
inline constexpr char MediaClipFoldersType[] = "application/x-com-velmarcontrols-mediaclipfolders";
inline constexpr char PresetType[] = "application/x-com-velmarcontrols-presettype";
inline constexpr qint16 FolderTreeVersion = 5;
// Deeper trees are refused (a project's folders nest a handful of levels).
inline constexpr int MaxFolderDepth = 64;

} // namespace DragPayloads

// A selection of folders and objects: the root record carries the selected folders as its
// sub-folders and the selected objects as its items; a folder record carries its own.
struct ObjectFolderTree {
    struct Item {
        QString name;
        QString source; // a custom preset's script; empty for other objects
        quint32 objectId = 0;
        friend bool operator==(const Item&, const Item&) = default;
    };

    QString name;
    qint32 folderId = 0;
    std::vector<ObjectFolderTree> folders;
    std::vector<Item> items;

    bool isEmpty() const { return folders.empty() && items.empty(); }
    // Folders and items below this record at any depth (the record itself not counted).
    quint32 folderCount() const;
    quint32 itemCount() const;

    friend bool operator==(const ObjectFolderTree&, const ObjectFolderTree&) = default;
};

namespace DragPayloads {

// The folder-tree payload: int16 version 5, the writer's instance id, then the root record
// (name, int32 id, int32 folder count, folders, int32 item count, items as name, source, int32
// id), in a QDataStream of Qt's default version.
QByteArray writeFolderTree(const QUuid& instance, const ObjectFolderTree& root);
// False, leaving root empty, for another version, a truncated or malformed record, a count
// that is negative or larger than the bytes left can hold, or a tree nested too deep.
bool readFolderTree(const QByteArray& bytes, ObjectFolderTree& root, QUuid* instance = nullptr);

// The preset-type payload: two int32 values in a QDataStream.
QByteArray writePresetType(qint32 arrayId, qint32 objectId);
bool readPresetType(const QByteArray& bytes, qint32& arrayId, qint32& objectId);
// A new QMimeData holding only the preset-type payload.
QMimeData* presetTypeMimeData(qint32 arrayId, qint32 objectId);

} // namespace DragPayloads
