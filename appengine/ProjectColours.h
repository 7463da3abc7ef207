#pragma once
// The open project's colour swatch (the last colours chosen) and colour palette, kept in the
// project's colour state object and offered to every colour picker while the project is open.
// Changes the user makes to either are written back to the project as edits of their own.

#include "nimbet_widgets/colour/ColourPalette.h"
#include "nimbet_widgets/colour/ColourSwatch.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

class ProjectColours : public QObject {
    Q_OBJECT
public:
    // The array and object of the colour state (swatch list first, palette list second, each
    // of 0xAARRGGBB values).
    static constexpr quint32 StateArray = 35;
    static constexpr quint32 StateObject = 0;

    explicit ProjectColours(QObject* parent = nullptr);
    ~ProjectColours() override;

    // Builds the swatch and palette from the database's colour state (replacing earlier ones),
    // makes the swatch the active one and lists the palette for the pickers.
    void activate(int databaseId);
    // Unlists and deletes both.
    void deactivate();

    ColourSwatch* swatch() const { return m_swatch; }
    ColourPalette* palette() const { return m_palette; }

    // Called after a write-back committed (the application marks the project modified).
    void setModifiedHook(std::function<void()> hook) { m_modified = std::move(hook); }

public slots:
    void onColourSwatchChanged();
    void onColourPaletteChanged();

private:
    enum class List { Swatch, Palette };
    void writeBack(List list);

    int m_databaseId = 0;
    QPointer<ColourSwatch> m_swatch;
    QPointer<ColourPalette> m_palette;
    std::function<void()> m_modified;
};
