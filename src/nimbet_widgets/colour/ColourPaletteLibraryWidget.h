#pragma once
// One palette editor per palette of the shared registry, stacked in a vertically scrolling area.
// Forwards colour selections, takes colours saved from a picker into the first palette and
// switches edit mode for all its editors at once.

#include "nimbet_widgets/containers/SemiScrollArea.h"
#include "painting/RGBData.h"

#include <QtCore/QModelIndex>

class QVBoxLayout;
class ColourPaletteEditorWidget;

class ColourPaletteLibraryWidget : public SemiScrollArea {
    Q_OBJECT
public:
    explicit ColourPaletteLibraryWidget(QWidget* parent = nullptr);

    void setEditEnabled(bool on);
    // The editors in registry order.
    QList<ColourPaletteEditorWidget*> editors() const;

signals:
    void colourSelected(const RGBData& colour);

public slots:
    void saveColour(const RGBData& colour);
    void rowsInserted(const QModelIndex& parent, int start, int end);
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end);

private:
    ColourPaletteEditorWidget* makeEditor(int row);

    QVBoxLayout* m_layout = nullptr;
};
