#pragma once
// The timeline presets the preset browser of the timeline view lists: named element parameters.
// User presets are the ones the user saved from the element editor, each one ".preset" file in
// the user preset folder; they are read when the model is made and written as they are added.
//
// This is the store of the user presets, the part the element editor's "Save" uses; the built-in
// presets, icons, renaming, deleting and drag data come with the preset browser. GUI thread only.

#include "programming/ElementPreset.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QMetaType>

#include <vector>

class PresetLibraryModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum PresetSource : qint32 { BuiltIn = 0, User = 1 };
    Q_ENUM(PresetSource)

    static constexpr int CategoryRole = Qt::UserRole + 1;   // 257
    static constexpr int TypeRole = Qt::UserRole + 2;       // 258
    static constexpr int ParametersRole = Qt::UserRole + 3; // 259
    static constexpr int SourceRole = Qt::UserRole + 4;     // 260

    struct Entry {
        ElementPreset preset;
        PresetSource source = BuiltIn;
        QString filePath;
    };

    // The user preset folder under the user's documents.
    explicit PresetLibraryModel(QObject* parent = nullptr);
    // The same over another user preset folder.
    PresetLibraryModel(const QString& userPresetFolder, QObject* parent);

    static QString defaultUserPresetFolder();
    const QString& userPresetFolder() const { return m_folder; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Adds a user preset named after the element type, with a new id and a copy of the
    // parameters, and writes its file. A preset whose file cannot be written is taken out again.
    void addUserPreset(const TimelineElParameters& parameters);
    bool hasUserPresets() const;
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    void loadUserPresets();
    bool writePresetFile(Entry& entry);

    QString m_folder;
    std::vector<Entry> m_entries;
};
