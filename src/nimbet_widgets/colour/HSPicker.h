#pragma once
// The circular hue/saturation chooser: hue around the circle (red at the top, clockwise), saturation
// from the white centre to the full colour at the rim, a marker for the current choice, and
// overlays that draw extra marks on top.

#include "painting/RGBData.h"

#include <QtCore/QObject>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <memory>
#include <utility>
#include <vector>

class HSPicker;

class HSPickerOverlay : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void paint(QPainter* painter, HSPicker* picker) = 0;

signals:
    void changed();
};

// Marks several colours at once: the picker shows it for colours that differ.
class MultipleHSOverlay : public HSPickerOverlay {
    Q_OBJECT
public:
    using HSPickerOverlay::HSPickerOverlay;

    void setColours(const std::vector<RGBData>& colours);
    void clear();
    const std::vector<RGBData>& colours() const { return m_colours; }

    void paint(QPainter* painter, HSPicker* picker) override;

private:
    std::vector<RGBData> m_colours;
};

class HSPicker : public QWidget {
    Q_OBJECT
public:
    explicit HSPicker(QWidget* parent = nullptr);
    ~HSPicker() override;

    // Hue in degrees (at most 360), saturation 0-255.
    virtual void setHueSaturation(uint hue, uint saturation);
    void clearSelection();
    bool hasSelection() const { return m_hue != -1.0f; }
    float hueLevel() const { return m_hue; }
    float saturationLevel() const { return m_saturation; }

    void addOverlay(HSPickerOverlay* overlay);
    void removeOverlay(HSPickerOverlay* overlay);
    const std::vector<HSPickerOverlay*>& overlays() const { return m_overlays; }

    // The widget point of a hue (fraction of a turn) and saturation (0-1).
    QPoint pointFor(float hue, float saturation) const;
    int radius() const;
    void emitSelection(bool finished);

    // The colour wheel and its grey twin, d x d pixels, as painted.
    static std::pair<QImage, QImage> buildWheels(int diameter);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override;

signals:
    void colourSelectInProgress(uint hue, uint sat);
    void colourSelectFinished(uint hue, uint sat);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int diameter() const;
    void selectAt(const QPointF& position, Qt::MouseButtons buttons, bool press);
    std::pair<uint, uint> selection() const;

    std::unique_ptr<std::pair<QPixmap, QPixmap>> m_wheelPixmaps;
    bool m_painting = false;
    bool m_cursorWarped = false;
    float m_hue = -1.0f;
    float m_saturation = 0.0f;
    std::vector<HSPickerOverlay*> m_overlays;
};
