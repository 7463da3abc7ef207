#include "nimbet_widgets/colour/ColourPalette.h"

ColourPalette::ColourPalette(QObject* parent)
    : QObject(parent)
{
}

ColourPalette::~ColourPalette()
{
    // The row goes while the palette is still whole, so views that follow the registry never
    // read a palette that is being destroyed.
    ColourPaletteModel::removePalette(this);
}

void ColourPalette::addColour(const RGBData& colour)
{
    m_colours.append(colour);
    emit changed();
}

void ColourPalette::moveColour(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= count() || to >= count())
        return;
    m_colours.move(from, to);
    emit changed();
}

void ColourPalette::removeColourAt(int index)
{
    if (index < 0 || index >= count())
        return;
    m_colours.removeAt(index);
    emit changed();
}

void ColourPalette::removeColour(const RGBData& colour)
{
    if (m_colours.removeAll(colour) > 0)
        emit changed();
}

bool ColourPalette::contains(const RGBData& colour) const
{
    return m_colours.contains(colour);
}

RGBData ColourPalette::colourAt(int index) const
{
    if (index < 0 || index >= count())
        return RGBData();
    return m_colours.at(index);
}

void ColourPalette::clear()
{
    m_colours.clear();
    emit changed();
}

ColourPaletteModel* ColourPaletteModel::instance()
{
    static ColourPaletteModel* const model = new ColourPaletteModel();
    return model;
}

void ColourPaletteModel::addPalette(ColourPalette* palette)
{
    ColourPaletteModel* model = instance();
    if (!palette || model->m_palettes.contains(palette))
        return;
    const int row = int(model->m_palettes.size());
    model->beginInsertRows(QModelIndex(), row, row);
    model->m_palettes.append(palette);
    model->endInsertRows();
}

void ColourPaletteModel::removePalette(QObject* palette)
{
    ColourPaletteModel* model = instance();
    const int row = int(model->m_palettes.indexOf(palette));
    if (row < 0)
        return;
    model->beginRemoveRows(QModelIndex(), row, row);
    model->m_palettes.removeAt(row);
    model->endRemoveRows();
}

ColourPalette* ColourPaletteModel::paletteAt(const QModelIndex& index)
{
    if (!index.isValid())
        return nullptr;
    return static_cast<ColourPalette*>(static_cast<QObject*>(index.internalPointer()));
}

QModelIndex ColourPaletteModel::index(int row, int column, const QModelIndex&) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column, m_palettes.at(row));
}

QModelIndex ColourPaletteModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int ColourPaletteModel::rowCount(const QModelIndex&) const
{
    return int(m_palettes.size());
}

int ColourPaletteModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant ColourPaletteModel::data(const QModelIndex&, int) const
{
    return QVariant();
}
