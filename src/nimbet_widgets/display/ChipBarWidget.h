#pragma once
// The rows of one column of an item model as a flowing row of chips that wraps onto further
// lines; a chip's remove button removes its row from the model. A delegate sizes and paints the
// chips and places the remove button.

#include <QtCore/QModelIndex>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QIcon>
#include <QtGui/QPalette>
#include <QtWidgets/QWidget>

#include <map>
#include <optional>
#include <utility>

class QAbstractItemModel;
class QPainter;

// One chip as the delegate sees it. rect is empty while the bar measures.
struct ChipOption {
    QRectF rect;
    QPalette palette;
    QString text;
    QFont font;
    QFontMetricsF fontMetrics{QFont()};
    QIcon icon;
    QModelIndex index;
    bool removable = false;
};

class ChipBarDelegate : public QObject {
public:
    explicit ChipBarDelegate(QObject* parent = nullptr) : QObject(parent) {}

    // A chip of no width or height is left out: not painted, not clickable.
    virtual qreal chipHeight(const ChipOption& option) const = 0;
    virtual qreal chipWidth(const ChipOption& option) const = 0;
    virtual bool isOverRemoveButton(const ChipOption& option, const QPointF& position) const;
    virtual void paint(QPainter* painter, const ChipOption& option) const = 0;
};

// Plain centred text and no remove button; one shared instance serves every bar without a
// delegate of its own.
class DefaultChipBarDelegate : public ChipBarDelegate {
public:
    using ChipBarDelegate::ChipBarDelegate;

    static DefaultChipBarDelegate* instance();

    qreal chipHeight(const ChipOption& option) const override;
    qreal chipWidth(const ChipOption& option) const override;
    void paint(QPainter* painter, const ChipOption& option) const override;
};

class ChipBarWidget : public QWidget {
public:
    explicit ChipBarWidget(QWidget* parent = nullptr);
    ~ChipBarWidget() override;

    // Not owned.
    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const { return m_model; }
    void setModelColumn(int column);
    int modelColumn() const { return m_modelColumn; }
    // Not owned; null means the shared default delegate.
    void setDelegate(ChipBarDelegate* delegate);
    ChipBarDelegate* delegate() const;
    void setHideWhenEmpty(bool hide);
    bool hideWhenEmpty() const { return m_hideWhenEmpty; }

    // The row and rectangle of the first chip holding the point.
    std::optional<std::pair<int, QRectF>> chipAt(const QPointF& point) const;
    const std::map<int, QRectF>& chips() const { return m_chips; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // Lays the chips out again for the bar's width; the model's change signals call it.
    void relayout();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ChipOption optionFor(int row, const QRectF& rect, const QPalette& palette) const;
    void layoutChips(qreal width);
    QSize sizeForWidth(int width) const;
    void ensureSizeHints() const;
    void updateVisibility();

    QPointer<QAbstractItemModel> m_model;
    ChipBarDelegate* m_delegate = nullptr;
    int m_modelColumn = 0;
    bool m_hideWhenEmpty = false;
    std::map<int, QRectF> m_chips;
    qreal m_widestChip = 0;
    mutable bool m_sizeHintsValid = false;
    mutable QSize m_cachedSizeHint;
    mutable QSize m_cachedMinimumSizeHint;
    QList<QMetaObject::Connection> m_connections;
};
