#pragma once
// A scroll area showing a vertical run of sections, each an optional header widget above a
// painted body. While a section is scrolled past the top, its header stays pinned to the top edge
// until the end of the section pushes it out. Subclasses give the sections and paint the bodies;
// headers do not scroll horizontally, bodies do.

#include <QtWidgets/QAbstractScrollArea>

class QPropertyAnimation;

class SectionedWidget : public QAbstractScrollArea {
public:
    explicit SectionedWidget(QWidget* parent = nullptr);
    ~SectionedWidget() override;

    void setScrollLastSectionToTop(bool scroll);
    bool scrollLastSectionToTop() const { return m_scrollLastSectionToTop; }

    // Reconciles the headers with the subclass's sections and lays everything out again.
    void rebuildSections();
    void sectionInserted(int index);
    void sectionRemoved(int index);
    // The section heights changed.
    void sectionsChanged();
    // Scrolls the section's header to the top; animated unless immediate.
    void scrollToSection(int index, bool immediate);

    QWidget* header(int index) const;
    int headerHeight(int index) const;
    int contentHeight() const { return m_contentHeight; }
    QPropertyAnimation* scrollAnimation() const { return m_scrollAnimation; }

    void updateScrollBars();
    void layoutHeaders();
    void updateContentHeight();

protected:
    virtual int contentWidth() const = 0;
    virtual int sectionCount() const = 0;
    // The body's height, header excluded.
    virtual int sectionHeight(int index) const = 0;
    virtual QWidget* createHeader(int index) = 0;
    // Refreshes an existing header for the section now at index; false when it must be replaced.
    virtual bool updateHeader(int index, QWidget* header) = 0;
    // The painter's origin is the body's top-left corner in content coordinates; rect is the part
    // visible below any pinned header.
    virtual void paintSection(int index, QPainter* painter, const QRect& rect);
    // The viewport below the last section.
    virtual void paintEmptyArea(QPainter* painter, const QRect& rect);

    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void relayout();
    void insertHeader(int index);

    int m_contentHeight = 0;
    bool m_scrollLastSectionToTop = false;
    QList<QWidget*> m_headers;
    QPropertyAnimation* m_scrollAnimation;
};
