#pragma once
// An item delegate that draws small clickable decorations (icons, buttons) at the left and right
// ends of each row and the item itself, through the style, in the space between.

#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QStyledItemDelegate>

#include <memory>
#include <vector>

class QMouseEvent;

namespace DecoratedDelegate {

class Decoration {
public:
    virtual ~Decoration() = default;
    // Paints with the painter's origin at the decoration's top-left corner; option is the whole
    // row's.
    virtual void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) = 0;
    // A mouse release on the decoration; true when handled.
    virtual bool clicked(QMouseEvent* event, const QModelIndex& index);

    int width = 0;
    int height = 0;
};

// An icon shown only on the row under the mouse. Subclasses act on clicks.
class HoverIcon : public Decoration {
public:
    HoverIcon(const QIcon& icon, const QSize& size);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) override;

    QPixmap pixmap;
};

using Decorations = std::vector<std::unique_ptr<Decoration>>;

class Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(QObject* parent = nullptr);
    ~Delegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // Draws the item content in the option's rectangle.
    virtual void drawItem(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    void setLeftDecorations(Decorations decorations);
    void setRightDecorations(Decorations decorations);
    void setLeftDecoration(std::unique_ptr<Decoration> decoration);
    void setRightDecoration(std::unique_ptr<Decoration> decoration);
    void setSpacing(int spacing, int margin);

    int leftWidth() const { return m_leftWidth; }
    int rightWidth() const { return m_rightWidth; }
    int minimumHeight() const { return m_minimumHeight; }

private:
    void updateMetrics();
    void paintDecorations(QPainter* painter, const Decorations& decorations, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const;
    // The decoration under a release at dx (from the row's left) and dy (from its middle line).
    Decoration* hit(const Decorations& decorations, int edge, int dx, int dy) const;

    Decorations m_leftDecorations;
    Decorations m_rightDecorations;
    int m_leftWidth = 0;
    int m_rightWidth = 0;
    int m_minimumHeight = 0;
    int m_spacing;
    int m_margin;
};

} // namespace DecoratedDelegate
