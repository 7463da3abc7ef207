#pragma once
// Places its items left to right in their preferred sizes and starts a new row when the next item
// would cross the right edge, like words in a paragraph; its height follows its width.

#include <QtWidgets/QLayout>
#include <QtWidgets/QStyle>

class FlowLayout : public QLayout {
public:
    // A negative margin keeps the style's default margin; a negative spacing takes the parent's.
    FlowLayout(QWidget* parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    explicit FlowLayout(int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    Qt::Orientations expandingDirections() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // Inserts the widget at index (a negative index appends).
    void insertWidget(int index, QWidget* widget);
    int horizontalSpacing() const;
    int verticalSpacing() const;

private:
    int defaultSpacing(QStyle::PixelMetric metric) const;
    // Lays the items out in rect (or only measures) and gives the height used.
    int arrangeItems(const QRect& rect, bool measureOnly) const;

    QList<QLayoutItem*> m_items;
    int m_hSpacing;
    int m_vSpacing;
};
