#include "nimbet_widgets/colour/ColourPaletteLibraryWidget.h"

#include "nimbet_widgets/colour/ColourPalette.h"
#include "nimbet_widgets/colour/ColourPaletteEditorWidget.h"

#include <QtWidgets/QVBoxLayout>

ColourPaletteLibraryWidget::ColourPaletteLibraryWidget(QWidget* parent)
    : SemiScrollArea(Qt::Vertical, parent)
{
    RGBData::registerMetaTypes();
    auto* inner = new QWidget();
    m_layout = new QVBoxLayout(inner);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    ColourPaletteModel* model = ColourPaletteModel::instance();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (ColourPaletteEditorWidget* editor = makeEditor(row))
            m_layout->addWidget(editor);
    }
    setWidget(inner);
    setFillViewport(true);
    connect(model, &QAbstractItemModel::rowsInserted, this, &ColourPaletteLibraryWidget::rowsInserted);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &ColourPaletteLibraryWidget::rowsAboutToBeRemoved);
}

ColourPaletteEditorWidget* ColourPaletteLibraryWidget::makeEditor(int row)
{
    ColourPaletteModel* model = ColourPaletteModel::instance();
    ColourPalette* palette = ColourPaletteModel::paletteAt(model->index(row, 0));
    if (!palette)
        return nullptr;
    auto* editor = new ColourPaletteEditorWidget();
    editor->setPalette(palette);
    connect(editor, &ColourPaletteEditorWidget::colourSelected, this, &ColourPaletteLibraryWidget::colourSelected);
    return editor;
}

void ColourPaletteLibraryWidget::rowsInserted(const QModelIndex&, int start, int end)
{
    for (int row = start; row <= end; ++row) {
        if (ColourPaletteEditorWidget* editor = makeEditor(row))
            m_layout->insertWidget(std::min(row, m_layout->count()), editor);
    }
}

void ColourPaletteLibraryWidget::rowsAboutToBeRemoved(const QModelIndex&, int start, int end)
{
    for (int i = start; i <= end; ++i) {
        QLayoutItem* item = m_layout->takeAt(start);
        if (!item)
            break;
        delete item->widget();
        delete item;
    }
}

void ColourPaletteLibraryWidget::saveColour(const RGBData& colour)
{
    ColourPaletteModel* model = ColourPaletteModel::instance();
    if (model->rowCount() == 0)
        return;
    if (ColourPalette* palette = ColourPaletteModel::paletteAt(model->index(0, 0)))
        palette->addColour(colour);
}

QList<ColourPaletteEditorWidget*> ColourPaletteLibraryWidget::editors() const
{
    QList<ColourPaletteEditorWidget*> result;
    for (int i = 0; i < m_layout->count(); ++i) {
        if (auto* editor = qobject_cast<ColourPaletteEditorWidget*>(m_layout->itemAt(i)->widget()))
            result.append(editor);
    }
    return result;
}

void ColourPaletteLibraryWidget::setEditEnabled(bool on)
{
    for (ColourPaletteEditorWidget* editor : editors())
        editor->setEditMode(on);
}
