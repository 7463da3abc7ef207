#pragma once
// A horizontal strip of adjoining buttons of which at most one is current, drawn as one rounded
// bar. The control keeps the segments, the current and hovered segment and its size caches; all
// looks (minimum widths, size hint, geometry, hit testing, painting) are asked of a delegate that
// controls share.

#include <QtCore/QVariant>
#include <QtGui/QIcon>
#include <QtWidgets/QWidget>

#include <memory>
#include <utility>
#include <vector>

class QAction;
class QPainter;

class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        QString text;
        QString toolTip;
        QIcon icon;
        QVariant data;
        QAction* action = nullptr;
        bool enabled = true;
        bool selected = false;
        bool hovered = false;
        double minimumWidth = 0;
        double x = 0;
        double width = 0;
    };

    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual std::vector<int> minimumSegmentWidths(const SegmentedControl* control,
                                                      const std::vector<Segment>& segments) const = 0;
        // Called after the minimum widths were stored into the segments.
        virtual QSize sizeHint(const SegmentedControl* control, const std::vector<Segment>& segments) const = 0;
        virtual std::vector<std::pair<double, double>> segmentGeometries(
            const SegmentedControl* control, const std::vector<Segment>& segments) const = 0;
        virtual int segmentAt(int x, const SegmentedControl* control, const std::vector<Segment>& segments) const = 0;
        virtual void paint(const SegmentedControl* control, const std::vector<Segment>& segments,
                           QPainter* painter) const = 0;
    };

    explicit SegmentedControl(QWidget* parent = nullptr);
    // A null delegate is a programming error and ends the program.
    explicit SegmentedControl(std::shared_ptr<Delegate> delegate, QWidget* parent = nullptr);
    ~SegmentedControl() override;

    // Null restores the shared default delegate.
    void setDelegate(std::shared_ptr<Delegate> delegate);
    const std::shared_ptr<Delegate>& delegate() const { return m_delegate; }

    int count() const { return int(m_segments.size()); }
    const std::vector<Segment>& segments() const { return m_segments; }

    // An index outside 0..count-1 appends.
    int insertSegment(int index, const QIcon& icon, const QString& text, const QVariant& data = {});
    // index must lie in 0..count; a prepared record is inserted as it is.
    void insertSegment(int index, const Segment& segment);
    int insertTextSegment(int index, const QString& text, const QVariant& data = {});
    int insertIconSegment(int index, const QIcon& icon, const QVariant& data = {});
    int addSegment(const QString& text, const QVariant& data = {});
    int addIconSegment(const QIcon& icon, const QVariant& data = {});
    // -1 for a null action or one that already has a segment.
    int insertActionSegment(int index, QAction* action);
    int addActionSegment(QAction* action);
    int indexOfAction(QAction* action) const;
    void removeSegment(int index);

    void setSegmentText(int index, const QString& text);
    void setSegmentToolTip(int index, const QString& text);
    void setSegmentIcon(int index, const QIcon& icon);
    void setSegmentData(int index, const QVariant& data);
    QVariant segmentData(int index) const;
    QVariant currentData() const;
    int findData(const QVariant& value) const;
    void setSegmentEnabled(int index, bool enabled);
    bool isSegmentEnabled(int index) const;

    QSize iconSize() const { return m_iconSize; }
    void setIconSize(const QSize& size);

    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);
    int hoveredIndex() const { return m_hoveredIndex; }
    void setHoveredIndex(int index);
    int segmentAt(int x) const;
    int previousEnabledIndex() const;
    int nextEnabledIndex() const;
    void invalidateSizeHint();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void clickSegment(int index);

signals:
    void clicked(int index);
    void currentIndexChanged(int index);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void actionEvent(QActionEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool isValidIndex(int index) const { return index >= 0 && index < count(); }
    void invalidate();
    void updateSegmentGeometries();
    void makeCurrent(int index);

    QSize m_iconSize;
    std::shared_ptr<Delegate> m_delegate;
    std::vector<Segment> m_segments;
    mutable QSize m_cachedSizeHint;
    mutable bool m_geometryDirty = false;
    int m_currentIndex = -1;
    int m_hoveredIndex = -1;
};
