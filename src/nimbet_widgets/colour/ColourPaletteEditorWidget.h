#pragma once
// One palette as a wrapping grid of square swatches. A click selects a colour; in edit mode each
// swatch carries a remove badge and swatches can be dragged to new places.

#include "painting/CheckerBrush.h"
#include "painting/RGBData.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class ColourPalette;
class QStyleOptionButton;

class ColourPaletteEditorWidget : public QWidget {
    Q_OBJECT
public:
    explicit ColourPaletteEditorWidget(QWidget* parent = nullptr);

    ColourPalette* palette() const { return m_palette; }
    void setPalette(ColourPalette* palette);
    bool editMode() const { return m_editMode; }
    void setEditMode(bool on);

    int hoveredIndex() const { return m_hoveredIndex; }
    int pressedIndex() const { return m_pressedIndex; }
    int dragFromIndex() const { return m_dragFromIndex; }
    int dragToIndex() const { return m_dragToIndex; }
    double cellWidth() const { return m_cellWidth; }
    double cellHeight() const { return m_cellHeight; }
    int horizontalSpacing() const { return m_horizontalSpacing; }
    int verticalSpacing() const { return m_verticalSpacing; }

    int columnCount() const;
    // The cell of swatch i.
    QRect cellRect(int index) const;
    // The swatch under a point, -1 for none (gaps included); with clamp, a point past the last
    // swatch gives the last one.
    int indexAt(const QPoint& point, bool clamp) const;
    // The swatch whose remove badge is under a point, or -1.
    int removeButtonAt(const QPoint& point) const;

    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override;

signals:
    void colourSelected(const RGBData& colour);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void onPaletteChanged();
    void updateCursor();
    int swatchSide() const;
    void paintSwatch(QPainter& painter, QStyleOptionButton& option, const RGBData& colour, bool badge);

    QPointer<ColourPalette> m_palette;
    int m_hoveredIndex = -1;
    bool m_hoverOnRemove = false;
    int m_pressedIndex = -1;
    int m_dragFromIndex = -1;
    int m_dragToIndex = -1;
    bool m_editMode = false;
    CheckerBrush m_checker{10};
    int m_horizontalSpacing = 0;
    int m_verticalSpacing = 0;
    double m_cellWidth = 0;
    double m_cellHeight = 0;
};
