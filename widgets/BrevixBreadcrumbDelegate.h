#pragma once
// The application's breadcrumbs: link-coloured text between the style's right arrows. A drag that
// rests on a breadcrumb other than the last one for a second opens it ("spring loading"), so that
// items can be dragged up the path.

#include "nimbet_widgets/display/BreadcrumbWidget.h"

#include <memory>

class QTimer;

class BrevixBreadcrumbDelegate : public BreadcrumbWidgetDelegate {
public:
    static constexpr int SpringDelayMs = 1000;
    static constexpr int SeparatorWidth = 14;
    static constexpr int SeparatorInset = 4;

    BrevixBreadcrumbDelegate();
    ~BrevixBreadcrumbDelegate() override;

    // Makes this the widget's delegate and lets drags open its breadcrumbs. The delegate must
    // outlive the widget or be replaced first (the widget does not own it).
    void install(BreadcrumbWidget* widget);

    void paintItem(QPainter* painter, const QRect& rect, const QString& text, const QIcon& icon, int position,
                   int state, QWidget* widget) override;
    void paintSeparator(QPainter* painter, const QRect& rect, QWidget* widget) override;
    QSize itemSize(const QString& text, const QIcon& icon, QWidget* widget) override;
    QSize separatorSize(QWidget* widget) override;
    void dragHoverChanged(int index, int lastIndex) override;
    void dragLeft() override;

    // The breadcrumb under the running drag, -1 for none.
    int springIndex() const { return m_springIndex; }
    bool isSpringRunning() const;

private:
    std::unique_ptr<QTimer> m_springTimer;
    int m_springIndex = -1;
};
