#pragma once
// A navigation path as one row of crumbs. Crumbs between the first and the last shorten to "..."
// when the row is too narrow; the look, and the drags the row reacts to, come from a delegate.

#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtGui/QIcon>
#include <QtWidgets/QWidget>

#include <memory>

class QPainter;

// The look of a breadcrumb row. position: 0 first crumb, 2 last crumb (unless it is also the
// first), 1 any other; state: QStyle::State_Sunken while pressed under the mouse,
// QStyle::State_MouseOver while hovered with nothing pressed.
class BreadcrumbWidgetDelegate {
public:
    virtual ~BreadcrumbWidgetDelegate() = default;

    virtual void paintItem(QPainter* painter, const QRect& rect, const QString& text, const QIcon& icon, int position,
                           int state, QWidget* widget) = 0;
    virtual void paintSeparator(QPainter* painter, const QRect& rect, QWidget* widget);
    // An invalid size (a negative component) lets the widget measure the crumb itself.
    virtual QSize itemSize(const QString& text, const QIcon& icon, QWidget* widget);
    // An invalid size gives the default 4-pixel gap.
    virtual QSize separatorSize(QWidget* widget);
    // A drag hovers over crumb index; lastIndex is the last crumb's index.
    virtual void dragHoverChanged(int index, int lastIndex);
    virtual void dragLeft();

    // The formats a drag must offer (one of them) to be accepted.
    QStringList acceptedMimeTypes;
};

class BreadcrumbWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int ElidedWidth = 25;
    static constexpr int DefaultSeparatorWidth = 4;

    explicit BreadcrumbWidget(QWidget* parent = nullptr);
    ~BreadcrumbWidget() override;

    // Not owned; it must outlive the widget or be replaced first.
    void setDelegate(BreadcrumbWidgetDelegate* delegate);
    BreadcrumbWidgetDelegate* delegate() const;

    void push(const QString& text, const QIcon& icon, const QVariant& data);
    void push(const QString& text, const QVariant& data);

    int count() const;
    bool isEmpty() const;
    QVariant itemData(int index) const;
    void setItemData(int index, const QVariant& data);
    bool isElided(int index) const;
    int indexAt(const QPoint& point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void popBack();
    void clear();
    void emitClick(int index);

signals:
    void breadcrumbClicked(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
