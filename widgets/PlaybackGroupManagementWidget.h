#pragma once
// "Manage Playback Groups...": the project's playback groups (array 54) in an object list, with
// New and Delete, and the properties panel of the selected groups beside it. The main GUI object
// hands it the commits of array 54 (arrayChanged) and the created-object events of new groups
// (objectCreated), and clears its selection when a project closes.

#include "widgets/ObjectManagementWidget.h"

class ArchiveObjectEvent;
class PlaybackGroupPropertiesWidget;
class PlaybackGroupSortFilterModel;

namespace Archive {
class ArrayChangeSignal;
}

class PlaybackGroupManagementWidget : public ObjectManagementWidget {
    Q_OBJECT
public:
    static constexpr quint32 ArrayId = 54;
    static constexpr quint32 Capacity = 100;

    explicit PlaybackGroupManagementWidget(QWidget* parent = nullptr);
    ~PlaybackGroupManagementWidget() override;

    void arrayChanged(const Archive::ArrayChangeSignal& signal);
    // A new group of array 54 is selected in the list, then the panel may take the focus.
    void objectCreated(ArchiveObjectEvent& event);

    PlaybackGroupPropertiesWidget* propertiesPanel() const { return m_panel; }
    QAction* newAction() const { return m_new; }
    // Builds and pushes one CreatePlaybackGroupCommand (refused when the array is full).
    void createPlaybackGroup();

protected:
    void activateIndex(const QModelIndex&) override {}
    quint32 objectIndex(const QModelIndex& index) const override;
    void applySelection(const ObjectSet& selected) override;
    void deleteObjects(const ObjectSet& selected) override;
    QString title() const override;
    void retranslate() override;

private:
    PlaybackGroupPropertiesWidget* m_panel = nullptr;
    PlaybackGroupSortFilterModel* m_model = nullptr;
    QAction* m_new = nullptr;
};
