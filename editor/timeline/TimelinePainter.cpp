#include "editor/timeline/TimelinePainter.h"

#include "editor/timeline/PaintedElementTypes.h"

#include "archive/ArchiveAccess.h"
#include "media/library/MediaMetaDataProvider.h"
#include "model/dali/DaliScene.h"
#include "output/DmxRecording.h"
#include "programming/ContentRecords.h"
#include "programming/CustomPreset.h"
#include "programming/StaticPresetRecords.h"
#include "programming/StaticScene.h"

#include <QtCore/QMimeData>
#include <QtGui/QAction>
#include <QtGui/QDrag>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <limits>

static void initTimelineEditingResources()
{
    Q_INIT_RESOURCE(timeline_editing_resources);
}

namespace {

constexpr quint32 StaticScenesArray = 6;
constexpr quint32 MediaClipsArray = 7;
constexpr quint32 CustomPresetsArray = 10;
constexpr quint32 RecordingsArray = 55;

namespace Type = PaintedElementType;

// Painted when a clip's length is unknown or the clip is a picture.
constexpr qint32 StillLength = 10000;
constexpr qint32 MinimumPeriod = 100;
// The DALI fade time code every painted DALI command starts with.
constexpr quint8 DaliFadeCode = 4;

qint32 clampLength(quint64 ms)
{
    return qint32(std::min<quint64>(ms, quint64(std::numeric_limits<qint32>::max())));
}

} // namespace

TimelinePainter::TimelinePainter(MediaMetaDataProvider* metaData)
    : QObject(nullptr)
    , m_metaData(metaData)
{
    initTimelineEditingResources();
    m_addPixmap = QPixmap(QStringLiteral(":/cursors/add_cursor.png"));
    m_noAddPixmap = QPixmap(QStringLiteral(":/cursors/no_add_cursor.png"));
    m_addCursor = QCursor(m_addPixmap, 0, 0);
    m_noAddCursor = QCursor(m_noAddPixmap, 0, 0);

    auto* autoFinish = new QAction(tr("Auto finish"), this);
    autoFinish->setCheckable(true);
    autoFinish->setChecked(true);
    m_autoFinish = autoFinish;
    auto* newFlag = new QAction(tr("New Flag"), this);
    newFlag->setCheckable(true);
    m_newFlag = newFlag;
}

TimelinePainter::~TimelinePainter()
{
    // Never leave the application with the painter's filter or cursor behind.
    if (!QCoreApplication::instance())
        return;
    if (isPainting())
        qApp->removeEventFilter(this);
    releaseCursor();
}

void TimelinePainter::setAutoFinishAction(QAction* action)
{
    m_autoFinish = action;
}

void TimelinePainter::setNewFlagAction(QAction* action)
{
    m_newFlag = action;
}

void TimelinePainter::toggleAutoFinish()
{
    if (m_autoFinish)
        m_autoFinish->toggle();
}

void TimelinePainter::applyCursorRule()
{
    const CursorState wanted = m_canAdd ? AddCursor : NoAddCursor;
    if (wanted == m_cursorState)
        return;
    const QCursor& cursor = wanted == AddCursor ? m_addCursor : m_noAddCursor;
    if (m_cursorState == NoCursor)
        QGuiApplication::setOverrideCursor(cursor);
    else
        QGuiApplication::changeOverrideCursor(cursor);
    m_cursorState = wanted;
}

void TimelinePainter::releaseCursor()
{
    if (m_cursorState == NoCursor)
        return;
    QGuiApplication::restoreOverrideCursor();
    m_cursorState = NoCursor;
}

void TimelinePainter::setPaintParameters(const TimelineElParameters& parameters)
{
    const bool wasPainting = isPainting();
    m_parameters = parameters;
    if (parameters.type() == -1) {
        if (wasPainting) {
            qApp->removeEventFilter(this);
            // The filter no longer sees the Command key's release, which would have toggled
            // "Auto finish" back: do it now.
            if (m_inCommandRelease || (QGuiApplication::keyboardModifiers() & Qt::ControlModifier))
                toggleAutoFinish();
            if (!m_drag)
                releaseCursor();
        }
        m_elementAdded = false;
        emit stateChanged(false);
        return;
    }

    if (m_newFlag)
        m_newFlag->setChecked(false);
    m_layout = Layout();
    if (parameters.type() == Type::Scene) {
        if (const auto* p = parameters.record<SceneParameters>()) {
            const Archive::ConstObjectPtr<StaticScene> scene(Archive::getObject(StaticScene::ArrayId, p->scene));
            if (scene) {
                m_layout.skewType = scene->look.skewType;
                m_layout.skewParameter = scene->look.skewDirection;
                m_layout.skewRepeat = scene->look.skewRepeat;
                m_layout.skewBuddies = scene->look.skewBuddies;
            }
        }
    }
    if (!wasPainting) {
        qApp->installEventFilter(this);
        if (!m_drag)
            applyCursorRule();
    }
    m_elementAdded = false;
    emit stateChanged(true);
}

void TimelinePainter::startPainting(quint32 arrayId, quint32 objectId)
{
    TimelineElParameters parameters;
    switch (arrayId) {
    case StaticScenesArray:
        parameters.setType(Type::Scene);
        parameters.record<SceneParameters>()->scene = objectId;
        break;
    case MediaClipsArray: {
        std::optional<MediaClipInfo> info;
        if (m_metaData)
            info = m_metaData->clipInfo(qint32(objectId), true);
        const qint32 length = info && !info->isStill() ? clampLength(quint64(std::max<qint64>(info->durationMs, 0)))
                                                       : StillLength;
        parameters.setType(Type::Media);
        auto* r = parameters.record<MediaParameters>();
        *r = MediaParameters();
        r->mediaClip = objectId;
        r->loop = {true, quint32(std::max(length, MinimumPeriod))};
        r->start = 0;
        r->end = length;
        r->direction = 0;
        r->temperature = 128;
        break;
    }
    case CustomPresetsArray: {
        const Archive::ConstObjectPtr<CustomPreset> preset(Archive::getObject(CustomPreset::ArrayId, objectId));
        // A preset removed since the library offered it has no properties to paint with.
        if (!preset)
            return;
        parameters.setType(Type::Custom);
        auto* r = parameters.record<Script2DParameters>();
        r->customPreset = objectId;
        r->loop = {true, quint32(StillLength)};
        r->properties = preset->properties;
        break;
    }
    case RecordingsArray: {
        const Archive::ConstObjectPtr<DmxRecording> recording(Archive::getObject(DmxRecording::ArrayId, objectId));
        // Without the recording there is no length to paint.
        if (!recording)
            return;
        const qint32 length = clampLength(recording->duration);
        parameters.setType(Type::Recording);
        auto* r = parameters.record<DmxRecordingParameters>();
        r->recording = objectId;
        r->loop = {true, quint32(std::max(length, MinimumPeriod))};
        r->start = 0;
        r->end = length;
        break;
    }
    default:
        return;
    }
    setPaintParameters(parameters);
}

void TimelinePainter::paintDaliPreset(int value)
{
    TimelineElParameters parameters;
    switch (value) {
    case -1: {
        parameters.setType(Type::DaliLevel);
        auto* r = parameters.record<DaliLevelParameters>();
        r->level = 254;
        r->timing = DaliFadeCode;
        break;
    }
    case -2: {
        parameters.setType(Type::DaliRgb);
        auto* r = parameters.record<DaliRgbParameters>();
        r->colour = RGBData(255, 0, 0, 255, RGBData::CompleteColour);
        r->timing = DaliFadeCode;
        break;
    }
    case -3: {
        parameters.setType(Type::DaliColourTemperature);
        auto* r = parameters.record<DaliColourTemperatureParameters>();
        r->level = 254;
        r->colourTemperature = 128;
        r->timing = DaliFadeCode;
        break;
    }
    default: {
        parameters.setType(Type::DaliRecallScene);
        auto* r = parameters.record<DaliSceneParameters>();
        r->scene = quint8(value & 0xFF);
        r->timing = DaliFadeCode;
        break;
    }
    }
    setPaintParameters(parameters);
}

void TimelinePainter::stopPainting()
{
    if (isPainting())
        setPaintParameters(TimelineElParameters());
}

void TimelinePainter::setCanAdd(bool canAdd)
{
    if (canAdd == m_canAdd)
        return;
    m_canAdd = canAdd;
    if (!isPainting() || m_drag)
        return;
    applyCursorRule();
}

void TimelinePainter::startDrag(QWidget* source, QMimeData* mimeData)
{
    releaseCursor();
    auto* drag = new QDrag(source);
    m_drag = drag;
    drag->setMimeData(mimeData);
    drag->setDragCursor(m_addPixmap, Qt::CopyAction);
    drag->setDragCursor(m_addPixmap, Qt::MoveAction);
    const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction);
    if (result == Qt::IgnoreAction && isPainting())
        stopPainting();
    m_drag = nullptr;
    drag->deleteLater();
    if (isPainting())
        applyCursorRule();
    emit dragComplete();
}

void TimelinePainter::updateTemplateTiming(const Layout& layout)
{
    if (isPainting())
        m_layout = layout;
}

void TimelinePainter::updateTemplateParameters(const TimelineElParameters& parameters)
{
    if (!isPainting() || parameters == m_parameters)
        return;
    m_parameters = parameters;
    emit elementPropertiesChanged();
}

bool TimelinePainter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // One key event reaches the application's filters once for its window and again for
        // each widget it is forwarded or propagated to: only the first delivery counts (events
        // sent to the application object itself have no window).
        const bool firstDelivery = watched == qApp || qobject_cast<QWindow*>(watched) != nullptr;
        if (firstDelivery && key->key() == Qt::Key_Control && !key->isAutoRepeat()) {
            if (type == QEvent::KeyPress) {
                toggleAutoFinish();
            } else if (!isPainting() || (m_autoFinish && m_autoFinish->isChecked()) || !m_elementAdded) {
                toggleAutoFinish();
            } else {
                m_inCommandRelease = true;
                stopPainting();
                m_inCommandRelease = false;
            }
        }
    }
    // The painter only watches: every event goes on to its receiver.
    return QObject::eventFilter(watched, event);
}

quint32 TimelinePainter::paintedObjectId() const
{
    switch (m_parameters.type()) {
    case Type::Scene:
        return m_parameters.record<SceneParameters>()->scene;
    case Type::Media:
        return m_parameters.record<MediaParameters>()->mediaClip;
    case Type::Custom:
        return m_parameters.record<Script2DParameters>()->customPreset;
    case Type::Recording:
        return m_parameters.record<DmxRecordingParameters>()->recording;
    default:
        return Archive::INVALID_OBJECT;
    }
}

void TimelinePainter::stopIfDeleted(const Archive::ArrayChangeSignal& signal, qint32 type)
{
    if (m_parameters.type() != type || !signal.changes)
        return;
    const quint32 painted = paintedObjectId();
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        if (change.objectId != painted)
            continue;
        if (!change.newSlot.hasObject())
            stopPainting();
        return;
    }
}

void TimelinePainter::onStaticScenesChanged(const Archive::ArrayChangeSignal& signal)
{
    stopIfDeleted(signal, Type::Scene);
}

void TimelinePainter::onMediaClipsChanged(const Archive::ArrayChangeSignal& signal)
{
    stopIfDeleted(signal, Type::Media);
}

void TimelinePainter::onCustomPresetsChanged(const Archive::ArrayChangeSignal& signal)
{
    stopIfDeleted(signal, Type::Custom);
}

void TimelinePainter::onRecordingsChanged(const Archive::ArrayChangeSignal& signal)
{
    stopIfDeleted(signal, Type::Recording);
}

void TimelinePainter::onDaliScenesChanged(const Archive::ObjectChangeSignal& signal)
{
    if (m_parameters.type() != Type::DaliRecallScene || signal.arrayId != DaliSceneDirectoryArray
        || signal.objectId != DaliSceneDirectoryObject)
        return;
    const quint8 number = m_parameters.record<DaliSceneParameters>()->scene;
    const Archive::ConstObjectPtr<DaliSceneDirectory> directory(signal.newObject);
    const quint32 sceneId = directory ? directory->objectFor(double(number)) : Archive::INVALID_OBJECT;
    const bool found = sceneId != Archive::INVALID_OBJECT
                       && Archive::ConstObjectPtr<DaliScene>(Archive::getObject(DaliScene::ArrayId, sceneId,
                                                                                signal.databaseId));
    if (!found)
        stopPainting();
}
