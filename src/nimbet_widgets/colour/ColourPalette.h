#pragma once
// A palette is an ordered list of colours the user collects (duplicates allowed). The palettes
// offered to the colour pickers are listed in one shared registry model, which holds pointers
// only: a palette leaves the registry when it is destroyed.

#include "painting/RGBData.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QList>
#include <QtCore/QObject>

class ColourPalette : public QObject {
    Q_OBJECT
public:
    explicit ColourPalette(QObject* parent = nullptr);
    ~ColourPalette() override;

    void addColour(const RGBData& colour);
    // Moves the colour at from to position to; the colours between shift towards the gap.
    void moveColour(int from, int to);
    void removeColourAt(int index);
    // Removes every equal colour.
    void removeColour(const RGBData& colour);
    bool contains(const RGBData& colour) const;
    // The empty colour outside 0 to count - 1.
    RGBData colourAt(int index) const;
    void clear();

    int count() const { return int(m_colours.size()); }
    const QList<RGBData>& colours() const { return m_colours; }

signals:
    void changed();

private:
    QList<RGBData> m_colours;
};

class ColourPaletteModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The shared registry, made on first use and kept for the life of the process.
    static ColourPaletteModel* instance();

    // Appends a palette as the last row unless it is listed already.
    static void addPalette(ColourPalette* palette);
    // Removes the first row holding this pointer.
    static void removePalette(QObject* palette);
    static ColourPalette* paletteAt(const QModelIndex& index);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    ColourPaletteModel() = default;

    QList<QObject*> m_palettes;
};
