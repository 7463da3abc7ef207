#pragma once
// The on-plan controls drawn around the selected fixtures of a layout plan: eight resize handles
// on the selection box, buttons that distribute, flip and align the selection, the centre of
// rotation and the rotation handle. A plain value owned by the plan view: the scene tells it the
// selected items and switches it on, the view paints it over the plan and asks which control
// lies under the mouse (with that control's cursor and tooltip), the transform tool reads the
// pressed control. Geometry is kept in scene coordinates and drawn in view pixels, so the controls
// keep their size at any zoom.

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QPixmap>
#include <QtGui/QPolygonF>

#include <array>
#include <vector>

class QGraphicsItem;
class QPainter;
class QPalette;
class QTransform;

class PlanTransformControls {
public:
    enum Control {
        TopLeftHandle = 0,
        TopHandle,
        TopRightHandle,
        RightHandle,
        BottomRightHandle,
        BottomHandle,
        BottomLeftHandle,
        LeftHandle,
        DistributeVertically,
        DistributeHorizontally,
        FlipVertically,
        FlipHorizontally,
        AlignLeft,
        AlignCentresVertically,
        AlignRight,
        AlignTop,
        AlignCentresHorizontally,
        AlignBottom,
        CentreOfRotation,
        RotationHandle,
        NoControl,
    };
    static constexpr int ControlCount = 20;

    // Control kinds, a bit set.
    enum Kind {
        ResizeHandles = 0x2,
        DistributeButtons = 0x4,
        FlipButtons = 0x8,
        AlignButtons = 0x10,
        RotationControls = 0x20,
    };

    struct ControlRect {
        QRectF rect;
        bool visible = false;
    };
    using ControlRects = std::array<ControlRect, 18>;

    PlanTransformControls();

    void setSelection(const QList<QGraphicsItem*>& items);
    const QList<QGraphicsItem*>& selection() const { return m_selection; }
    // Recomputes now when shown and enabled, else when both are on again.
    void update();
    void setShown(bool shown);
    void setEnabled(bool enabled);
    bool isShown() const { return m_shown; }
    bool isEnabled() const { return m_enabled; }

    QPointF centre() const { return m_centre; }
    void setCentre(const QPointF& centre) { m_centre = centre; }
    // Back to the centre of the bounds, unless the user placed the centre.
    void resetCentre();
    void endDrag();

    // What the owner switches directly.
    int controlKinds = ResizeHandles | DistributeButtons | FlipButtons | AlignButtons | RotationControls;
    // 1: the same-x and same-y tests run; 0: several items cannot be rotated.
    int selectionKind = 1;
    bool rotating = false;
    bool busy = false;
    bool centrePlaced = false;

    QRectF bounds() const { return m_bounds; }
    double angle() const { return m_angle; }
    bool sameX() const { return m_sameX; }
    bool sameY() const { return m_sameY; }
    bool rotationBlocked() const { return m_rotationBlocked; }
    bool isStale() const { return m_stale; }
    bool rotationControlsApply() const;

    // The 18 rectangles around a selection box in view coordinates (the centre and the rotation
    // handle are placed around the centre of rotation instead).
    ControlRects controlRects(const QRectF& viewBox) const;
    // The rotation handle's outline in view coordinates, turned by the angle about the centre.
    QPolygonF rotationHandlePolygon(const QTransform& sceneToView) const;

    // Sets and answers the control under the mouse (NoControl for none).
    int hitTest(const QPointF& viewPosition, const QTransform& sceneToView);
    int hoveredControl() const { return m_hovered; }
    Qt::CursorShape cursorShape() const;
    QString hoveredTooltip() const;
    static QString tooltip(int control);

    void paint(QPainter* painter, const QPalette& palette, const QTransform& sceneToView) const;

    double controlSize() const { return m_size; }

private:
    void recompute();

    double m_size = 24;
    std::vector<QPixmap> m_icons;
    QList<QGraphicsItem*> m_selection;
    QRectF m_bounds;
    QPointF m_centre;
    double m_angle = 0;
    bool m_shown = false;
    bool m_enabled = false;
    bool m_stale = false;
    bool m_sameX = false;
    bool m_sameY = false;
    bool m_rotationBlocked = false;
    int m_hovered = NoControl;
};
