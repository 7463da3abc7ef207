#pragma once
// The horizontal strip of tabs above documents and panel pages. It paints itself from the theme
// images, shows the tabs of a BrevixTabBarModel, scrolls them with arrow zones when they do not
// fit, and offers close buttons, renaming in place and reordering by dragging. Every user action
// becomes a call of the model's virtual operations; the strip changes only when the model
// signals.
//
// BrevixTabTitle draws one tab in the selected look with a title, to head a panel that has no
// tab bar so that it matches the strips beside it.

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

class BrevixTabBarModel;
class QLineEdit;
class QMenu;

class BrevixTabBar : public QWidget {
    Q_OBJECT
public:
    // What the paint hook may change before a tab is painted (index -2: the placeholder).
    struct TabOption {
        int index = -1;
        QString text;
        QPalette palette;
    };

    explicit BrevixTabBar(QWidget* parent = nullptr);
    ~BrevixTabBar() override;

    void setModel(BrevixTabBarModel* model);
    BrevixTabBarModel* model() const { return m_model; }
    // Starts renaming the tab when the model allows it.
    void editTab(int index);

    QSize sizeHint() const override;

    // The state the paint and hit tests use.
    bool arrowsShown() const { return m_arrowsShown; }
    int scrollOffset() const { return m_scrollOffset; }
    int totalWidth() const { return m_totalWidth; }
    int tabWidth(int index) const;
    // The tab's rectangle on screen (scrolled, without the drag offset).
    QRect tabRect(int index) const;
    int hoveredTab() const { return m_hoveredTab; }
    int draggedTab() const { return m_draggedTab; }
    QLineEdit* editor() const { return m_editor; }
    // The menu the context menu event shows (null when the model's tabs cannot be closed).
    QMenu* createContextMenu(QWidget* parent);

public slots:
    void setCurrentIndex(int index);
    void nextTab();
    void previousTab();
    void closeAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Called just before each tab is painted; subclasses grey out tabs here.
    virtual void initTabOption(TabOption& option) const;

private slots:
    void closeOthers();

private:
    void loadThemeResources();
    void modelCurrentChanged(int index);
    void modelTabCountChanged();
    void modelTabMoved(int from, int to);
    void modelTabTextChanged(int index);
    int measure(int index) const;
    void recomputeWidths();
    void updateArrows();
    int availableWidth() const;
    int arrowWidth() const;
    int stripStart(int index) const;
    int tabAtStrip(int position) const;
    void updateHover(const QPoint& pos);
    bool closeButtonHit(int tab, const QPoint& pos) const;
    void setScrollOffset(int offset);
    void ensureTabVisible(int index);
    void scrollByArrow(int arrow);
    void commitTabEdit();
    void discardTabEdit();
    void paintTab(QPainter& painter, int index);
    void finishDrag();

    QPointer<BrevixTabBarModel> m_model;
    QList<QMetaObject::Connection> m_connections;
    int m_hoveredTab = -1;
    int m_draggedTab = -1;
    QPoint m_pressPoint;
    int m_dragOffset = 0;
    bool m_arrowsShown = false;
    int m_hoveredArrow = -1;
    int m_scrollOffset = 0;
    int m_hoveredClose = -1;
    bool m_closePressed = false;
    bool m_pressOnClose = false; // the tracked press went down on a close button
    int m_pressedTab = -1;
    int m_editingTab = -1;
    QLineEdit* m_editor = nullptr;
    QPixmap m_unselected;
    QPixmap m_selected;
    QPixmap m_blank;
    QIcon m_closeIcon;
    QList<int> m_widths;
    int m_totalWidth = 0;
    int m_barHeight = 0;
    Qt::MouseButton m_pressedButton = Qt::NoButton;
};

class BrevixTabTitle : public QWidget {
public:
    explicit BrevixTabTitle(QWidget* parent = nullptr);
    BrevixTabTitle(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const { return m_title; }

    // A new widget (child of parent) holding a title over the content widget.
    static QWidget* wrapWithTitle(QWidget* content, const QString& title, QWidget* parent,
                                  BrevixTabTitle** titleOut = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_title;
    int m_titleWidth = 0;
    int m_titleHeight = 0;
};
