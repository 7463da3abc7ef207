#pragma once
// The thin ruler along the top or the left of a plan view's viewport: labels of the grid positions
// counted from the scene rectangle's top-left corner, thinned out when they would crowd, and a box
// with the pointer's coordinate. The plan view feeds it everything.

#include <QtWidgets/QWidget>

#include <limits>

class PlanRulerWidget : public QWidget {
public:
    // The cursor position that shows no pointer box.
    static constexpr double NoCursor = std::numeric_limits<double>::min();

    PlanRulerWidget(Qt::Orientation orientation, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    void setRange(double start, double end);
    void setScale(double scale);
    void setFactor(double factor);
    void setSpacing(int spacing);
    void setSubdivisions(int subdivisions);
    void setCursorPosition(double position);

    Qt::Orientation orientation() const { return m_orientation; }
    double rangeStart() const { return m_rangeStart; }
    double rangeEnd() const { return m_rangeEnd; }
    double scale() const { return m_scale; }
    double factor() const { return m_factor; }
    int spacing() const { return m_spacing; }
    int subdivisions() const { return m_subdivisions; }
    double cursorPosition() const { return m_cursorPosition; }
    int minimumLabelDistance() const { return m_minimumLabelDistance; }
    void setMinimumLabelDistance(int pixels) { m_minimumLabelDistance = pixels; }

    struct Label {
        QRect rect;
        QString text;
    };
    // The labels a repaint draws (empty when they would crowd), and the pointer box.
    QVector<Label> labels() const;
    QRect pointerBox() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation m_orientation;
    double m_rangeStart = 0;
    double m_rangeEnd = 0;
    double m_scale = 1.0;
    double m_factor = 1.0;
    int m_spacing = 10;
    int m_subdivisions = 5;
    double m_cursorPosition = NoCursor;
    int m_minimumLabelDistance = 0;
    int m_thickness = 0;
};
