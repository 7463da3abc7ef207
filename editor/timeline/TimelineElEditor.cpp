#include "editor/timeline/TimelineElEditor.h"

#include "editor/timeline/PaintedElementTypes.h"
#include "editor/timeline/TimelineElSelection.h"
#include "editor/timeline/TimelinePainter.h"

#include "appengine/ArchiveCommand.h"
#include "archive/ArchiveAccess.h"
#include "commands/ModifyTimelineElCommand.h"
#include "commands/TimelineElEditCallbackInterface.h"
#include "models/PresetLibraryModel.h"
#include "programming/Timeline.h"
#include "programming/presets/GradientMeshRandom.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtGui/QIcon>

#include <exception>
#include <set>
#include <utility>

namespace {

namespace Type = PaintedElementType;

// Types whose parameters name project objects or text of the project: a preset of them would not
// mean anything in another project.
bool isSavableType(qint32 type)
{
    return type != -1 && type != Type::Recording && type != Type::Scene && type != Type::Media && type != Type::Custom
           && type != Type::Text;
}

} // namespace

TimelineElEditor::TimelineElEditor(TimelineElSelection* selection, PresetLibraryModel* presets,
                                   TimelinePainter* painter)
    : Nimbet::Deprecated::GatedEditor(nullptr)
    , m_selection(selection)
    , m_presets(presets)
    , m_painter(painter)
{
    if (m_selection)
        connect(m_selection, &TimelineElSelection::selectionChanged, this, &TimelineElEditor::onSelectionChanged);
    if (m_painter)
        connect(m_painter, &TimelinePainter::stateChanged, this, &TimelineElEditor::onPainterStateChanged);

    m_randomise = new QAction(QIcon(QStringLiteral("vlmr:/icons/randomise.svg")),
                              QCoreApplication::translate("TimelineElEditor", "Randomise"), this);
    m_randomise->setToolTip(QCoreApplication::translate("TimelineElEditor", "Randomise the properties"));
    m_randomise->setEnabled(false);
    m_randomise->setVisible(false);
    m_save = new QAction(QCoreApplication::translate("TimelineElEditor", "Save"), this);
    m_save->setToolTip(QCoreApplication::translate("TimelineElEditor", "Save the current parameters as a preset"));
    m_save->setEnabled(false);
    connect(m_randomise, &QAction::triggered, this, [this] { randomise(); });
    connect(m_save, &QAction::triggered, this, [this] { saveAsPreset(); });
}

TimelineElEditor::~TimelineElEditor()
{
    // A pending edit is committed while this class can still do it.
    setGatedProperty(0);
}

bool TimelineElEditor::isPainting() const
{
    return m_painter && m_painter->isPainting();
}

std::vector<quint32> TimelineElEditor::presentSelection() const
{
    std::vector<quint32> ids;
    if (!m_selection || !m_timeline)
        return ids;
    ids.reserve(m_selection->size());
    for (quint32 id : m_selection->selected())
        if (m_timeline->elementExists(id))
            ids.push_back(id);
    return ids;
}

void TimelineElEditor::refresh()
{
    std::size_t selected = 0;
    if (isPainting()) {
        const TimelinePainter::Layout& layout = m_painter->templateLayout();
        m_merged.path = layout.path;
        m_merged.skewType = layout.skewType;
        m_merged.skewParameter = layout.skewParameter;
        m_merged.skewRepeat = layout.skewRepeat;
        m_merged.skewBuddies = layout.skewBuddies;
        m_merged.parameters = m_painter->templateParameters();
        m_merged.linkedRows.clear();
    } else {
        const std::vector<quint32> ids = presentSelection();
        selected = ids.size();
        if (!ids.empty()) {
            m_merged = m_timeline->getElement(ids.front());
            for (std::size_t i = 1; i < ids.size(); ++i)
                m_merged.mergeMixed(m_timeline->getElement(ids[i]));
        } else {
            m_merged.parameters.setType(-1);
        }
    }
    const qint32 type = m_merged.parameters.type();
    m_randomise->setEnabled(type == Type::GradientMesh);
    m_randomise->setVisible(type == Type::GradientMesh);
    m_save->setEnabled((selected == 1 || isPainting()) && isSavableType(type));
}

void TimelineElEditor::updatePainterTemplate()
{
    TimelinePainter::Layout layout;
    layout.path = m_merged.path;
    layout.skewType = m_merged.skewType;
    layout.skewParameter = m_merged.skewParameter;
    layout.skewRepeat = m_merged.skewRepeat;
    layout.skewBuddies = m_merged.skewBuddies;
    m_painter->updateTemplateTiming(layout);
    m_painter->updateTemplateParameters(m_merged.parameters);
}

void TimelineElEditor::propertyEdited(int property, bool now)
{
    switch (property) {
    case FlagsProperty:
        editFlags(0, now);
        return;
    case LevelProperty:
        editLevel(0, now);
        return;
    case SubParameterProperty:
        editSubParameter(0, now);
        return;
    default:
        break;
    }
    m_subParameter = m_level = m_flags = -1;
    gateEdit(property, now);
}

void TimelineElEditor::gateEdit(int property, bool now)
{
    if (isPainting()) {
        updatePainterTemplate();
        return;
    }
    setGatedProperty(property);
    if (now)
        commitNow();
    else
        scheduleCommit(GateDelay);
}

void TimelineElEditor::editIndexed(int& stored, int value, bool newStep, int property, bool now)
{
    // Another index of the same property is another value: its edits must not merge with the
    // pending one's.
    if (newStep)
        setGatedProperty(0);
    stored = value;
    gateEdit(property, now);
}

void TimelineElEditor::editSubParameter(int index, bool now)
{
    editIndexed(m_subParameter, index, index != m_subParameter && m_subParameter != -1, SubParameterProperty, now);
}

void TimelineElEditor::editLevel(int channel, bool now)
{
    editIndexed(m_level, channel, channel != m_level && m_level != -1, LevelProperty, now);
}

void TimelineElEditor::editFlags(int flags, bool now)
{
    editIndexed(m_flags, flags, (flags & NewStepFlag) != 0 || flags != m_flags, FlagsProperty, now);
}

bool TimelineElEditor::commit(int /*property*/, quint32 sequence)
{
    if (!m_selection || m_selection->isEmpty())
        return false;
    try {
        const std::vector<quint32> ids = presentSelection();
        if (ids.empty())
            return false;
        // Each record is the merged one with the element's own targets; the merged targets (the
        // union) are set aside meanwhile rather than copied for every element.
        ModifyTimelineElCommand::ElementMap records;
        std::set<FixOrGroupKey> united = std::move(m_merged.linkedRows);
        m_merged.linkedRows.clear();
        for (quint32 id : ids) {
            auto it = records.emplace_hint(records.end(), id, m_merged);
            it->second.linkedRows = m_timeline->getElement(id).linkedRows;
        }
        m_merged.linkedRows = std::move(united);
        auto* command = new ModifyTimelineElCommand(quint32(m_timelineId), std::move(records), qint32(sequence));
        command->setCallback(TimelineElEditCallbackInterface::registered());
        if (!command->prepare()) {
            delete command;
            return false;
        }
        UndoController::instance().stack().push(command);
        return true;
    } catch (const std::exception&) {
        // The gate runs this from a timer: nothing may escape into the event loop.
        return false;
    }
}

void TimelineElEditor::randomise()
{
    setGatedProperty(0);
    if (m_merged.parameters.type() != Type::GradientMesh)
        return;
    m_merged.parameters = randomGradientMeshParameters();
    commitNow();
}

void TimelineElEditor::saveAsPreset()
{
    if (m_presets)
        m_presets->addUserPreset(m_merged.parameters);
}

void TimelineElEditor::onSelectionChanged()
{
    setGatedProperty(0);
    refresh();
}

void TimelineElEditor::onPainterStateChanged(bool painting)
{
    if (painting) {
        setGatedProperty(0);
        if (m_selection)
            m_selection->clear();
    }
    refresh();
}

void TimelineElEditor::setTimeline(qint32 timelineId)
{
    if (timelineId == m_timelineId)
        return;
    m_timelineId = timelineId;
    if (timelineId == -1)
        m_timeline = {};
    else
        m_timeline = Archive::ConstObjectPtr<Timeline>(Archive::getObject(Timeline::ArrayId, quint32(timelineId), 0));
}

void TimelineElEditor::onTimelinesChanged(const Archive::ArrayChangeSignal& signal)
{
    if (m_timelineId == -1 || !signal.changes)
        return;
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        if (change.objectId != quint32(m_timelineId))
            continue;
        m_timeline = change.newSlot.hasObject() ? Archive::ConstObjectPtr<Timeline>(change.newSlot)
                                                : Archive::ConstObjectPtr<Timeline>();
        return;
    }
}

void TimelineElEditor::deactivate()
{
    m_merged.parameters.setType(-1);
    m_timelineId = -1;
}
