#pragma once
// The element painting tool of the timeline view. The user picks something in one of the
// libraries beside the timeline (a preset, a static scene, a media clip, a custom preset, a DMX
// recording or a DALI command) and then paints elements of that kind onto timeline rows by
// clicking; the timeline canvas creates the elements from the painter's template.
//
// The painter holds that template (the layout fields and the parameters each painted element
// receives), switches the application cursor between an add and a no-add cursor while painting,
// decides when painting ends (the Command key rules with "Auto finish", deletion of the painted
// object, a library drag dropped nowhere) and runs the drags the libraries start. It draws
// nothing itself.
//
// One per process, kept for the whole run. GUI thread only.

#include "programming/TimelineElParameters.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtGui/QCursor>
#include <QtGui/QDrag>
#include <QtGui/QPixmap>

class MediaMetaDataProvider;
class QMimeData;
class QWidget;
namespace Archive {
class ArrayChangeSignal;
class ObjectChangeSignal;
} // namespace Archive

class TimelinePainter : public QObject {
    Q_OBJECT
public:
    // The layout fields every painted element receives (those of TimelineEl).
    struct Layout {
        qint32 path = 0;
        qint32 skewType = 0;
        quint32 skewParameter = 0;
        qint32 skewRepeat = 1;
        qint32 skewBuddies = 1;
        friend bool operator==(const Layout&, const Layout&) = default;
    };
    // Which override cursor the painter has pushed.
    enum CursorState { NoCursor = 0, AddCursor = 1, NoAddCursor = 2 };

    explicit TimelinePainter(MediaMetaDataProvider* metaData);
    ~TimelinePainter() override;

    bool isPainting() const { return m_parameters.type() != -1; }
    const Layout& templateLayout() const { return m_layout; }
    const TimelineElParameters& templateParameters() const { return m_parameters; }
    // Set by the canvas when it added an element and painting goes on.
    bool elementAdded() const { return m_elementAdded; }
    void setElementAdded(bool added) { m_elementAdded = added; }
    bool canAdd() const { return m_canAdd; }
    CursorState cursorState() const { return m_cursorState; }
    bool isDragging() const { return m_drag != nullptr; }

    // "Auto finish" (checked: painting ends after one added element) and "New Flag" (the
    // flag-placing mode). The painter makes its own until the timeline view hands it the view's.
    QAction* autoFinishAction() const { return m_autoFinish; }
    QAction* newFlagAction() const { return m_newFlag; }
    void setAutoFinishAction(QAction* action);
    void setNewFlagAction(QAction* action);

    // Starts painting with these parameters, switches to them, or stops painting for type -1.
    void setPaintParameters(const TimelineElParameters& parameters);
    // A DALI library entry: -1 Set Level, -2 Set RGB Colour, -3 Set Colour Temperature, any
    // other value Recall Scene of the value's low byte.
    void paintDaliPreset(int value);
    void stopPainting();
    // Whether the pointer is over a place where the element can be added; told by the canvas.
    void setCanAdd(bool canAdd);
    // While painting, the element editor edits the template.
    void updateTemplateTiming(const Layout& layout);
    void updateTemplateParameters(const TimelineElParameters& parameters);

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    // A library item to paint: static scenes (6), media clips (7), custom presets (10) and DMX
    // recordings (55); any other array is ignored.
    void startPainting(quint32 arrayId, quint32 objectId);
    // Runs a library drag to its end.
    void startDrag(QWidget* source, QMimeData* mimeData);

    // Deleting the painted object ends painting.
    void onStaticScenesChanged(const Archive::ArrayChangeSignal& signal);
    void onMediaClipsChanged(const Archive::ArrayChangeSignal& signal);
    void onCustomPresetsChanged(const Archive::ArrayChangeSignal& signal);
    void onRecordingsChanged(const Archive::ArrayChangeSignal& signal);
    void onDaliScenesChanged(const Archive::ObjectChangeSignal& signal);

signals:
    void stateChanged(bool painting);
    void elementPropertiesChanged();
    void dragComplete();

private:
    void applyCursorRule();
    void releaseCursor();
    void toggleAutoFinish();
    void stopIfDeleted(const Archive::ArrayChangeSignal& signal, qint32 type);
    quint32 paintedObjectId() const;

    MediaMetaDataProvider* m_metaData;
    Layout m_layout;
    TimelineElParameters m_parameters;
    bool m_elementAdded = false;
    QPointer<QDrag> m_drag;
    bool m_canAdd = false;
    CursorState m_cursorState = NoCursor;
    // Set while the release of the Command key is handled: the key counts as held then, whatever
    // the platform reports for the modifiers at that moment.
    bool m_inCommandRelease = false;
    QPixmap m_addPixmap;
    QPixmap m_noAddPixmap;
    QCursor m_addCursor;
    QCursor m_noAddCursor;
    QPointer<QAction> m_autoFinish;
    QPointer<QAction> m_newFlag;
};
