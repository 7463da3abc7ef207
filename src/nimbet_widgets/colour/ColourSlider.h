#pragma once
// A flat strip showing how one colour component varies around a reference colour, with a level
// marker; click, drag or the mouse wheel set the level (0-1). A slider may show no level at all
// (level -1), which the colour picker uses for components on which several colours disagree.

#include <QtGui/QColor>
#include <QtGui/QGradient>
#include <QtWidgets/QWidget>

// How the colour picker presents its three colour rows.
enum class ColourModel { Cmy = 0, Rgb = 1 };

class ColourSlider : public QWidget {
    Q_OBJECT
public:
    // Shared by the sliders, the colour spin boxes and the picker.
    enum Component {
        Red = 0,
        Green = 1,
        Blue = 2,
        Hue = 3,
        Saturation = 4,
        Intensity = 5,
        Cyan = 6,
        Magenta = 7,
        Yellow = 8,
        Alpha = 9,
        Temperature = 10,
        NoComponent = 11,
    };
    Q_ENUM(Component)

    ColourSlider(Component component, Qt::Orientation orientation, QWidget* parent = nullptr);
    explicit ColourSlider(QWidget* parent = nullptr);

    // The warm-to-cool stops every temperature slider shows.
    static QGradientStops temperatureStops();
    // The translated one-letter label of a component ("R", "G", ...; empty for NoComponent).
    static QString componentLabel(Component component);

    Component component() const { return m_component; }
    Qt::Orientation orientation() const { return m_orientation; }
    float level() const { return m_level; }
    QColor colour() const { return m_colour; }
    const QGradientStops& stops() const { return m_stops; }
    const QGradientStops& disabledStops() const { return m_disabledStops; }

    void setComponent(Component component);
    void setColour(const QColor& colour);
    // Only a Temperature slider takes stops from outside; the others compute theirs.
    void setGradientStops(const QGradientStops& stops);
    // Shows a level without emitting anything.
    void setLevel(float level);
    void clearLevel();
    // What one wheel notch per step does: the level moves by steps / 255 (steps / 360 for Hue).
    void stepLevel(float steps);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void pressed();
    void released();
    void levelChanged(float level);
    void levelChanged(ColourSlider::Component component, float level);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildGradient();
    void rebuildDisabledStops();
    void setLevelFromPosition(const QPointF& position);
    void emitLevel();
    QSize lengthHint(int length) const;

    Component m_component = NoComponent;
    float m_level = -1.0f;
    Qt::Orientation m_orientation = Qt::Vertical;
    QColor m_colour;
    QGradientStops m_stops;
    QGradientStops m_disabledStops;
};
