#pragma once
// A slider with an optional default value: a thin line marks it on the groove, the handle snaps to
// it within 5 pixels while dragging (unless Alt is held), a double-click on the handle returns to
// it. In the multiple-values state the handle is hidden and the next user move ends the state.

#include <QtWidgets/QSlider>
#include <QtWidgets/QStyle>

#include <limits>

class NimbetSlider : public QSlider {
public:
    static constexpr int NoDefault = std::numeric_limits<int>::min();

    explicit NimbetSlider(QWidget* parent = nullptr);
    explicit NimbetSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

    void setHandleToolTip(const QString& tip) { m_handleToolTip = tip; }
    QString handleToolTip() const { return m_handleToolTip; }
    int defaultValue() const { return m_defaultValue; }
    void setDefaultValue(int value);
    void resetToDefault();
    bool hasMultipleValues() const { return m_multipleValues; }
    void showMultipleValues();
    void setMultipleValues(bool on);

    int valueFromPixel(int pixel, bool snap);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void sliderChange(SliderChange change) override;

private:
    void applyStatusTip();
    void enterMultipleValues();
    QRect handleRect() const;
    QRect grooveRect() const;
    int pick(const QPoint& point) const;
    int defaultPosition();
    // Where the handle's start can go along the groove.
    struct Track {
        int start;
        int end;
        bool upsideDown;
    };
    Track track() const;

    QString m_handleToolTip;
    int m_defaultValue = NoDefault;
    bool m_multipleValues = false;
    QStyle::SubControl m_pressedControl = QStyle::SC_None;
    int m_clickOffset = 0;
    int m_defaultPosition = -1;
};
