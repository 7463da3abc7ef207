#include "editor/GatedEditor.h"

GatedEditorBase::GatedEditorBase(QObject* parent)
    : QObject(parent)
    , m_commitTimer(new QTimer(this))
    , m_sequenceTimer(new QTimer(this))
{
    m_commitTimer->setSingleShot(true);
    m_sequenceTimer->setSingleShot(true);
    m_sequenceTimer->setInterval(SequenceWindow);
    connect(m_sequenceTimer, &QTimer::timeout, this, [this] { incrementSequenceNumber(); });
}

void GatedEditorBase::startGate(int delay)
{
    if (!m_commitTimer->isActive())
        m_commitTimer->start(delay != 0 ? delay : m_gateInterval);
}

bool GatedEditorBase::stopGate()
{
    const bool running = m_commitTimer->isActive();
    m_commitTimer->stop();
    return running;
}

namespace Nimbet::Deprecated {

GatedEditor::GatedEditor(QObject* parent)
    : QObject(parent)
    , m_commitTimer(new QTimer(this))
    , m_sequenceTimer(new QTimer(this))
{
    m_commitTimer->setSingleShot(true);
    m_sequenceTimer->setSingleShot(true);
    m_sequenceTimer->setInterval(SequenceWindow);
    connect(m_commitTimer, &QTimer::timeout, this, [this] { onCommitTimeout(); });
    connect(m_sequenceTimer, &QTimer::timeout, this, [this] { ++m_sequence; });
}

// commit() is pure in this class, so a pending edit cannot be flushed from here: the owner's
// destructor calls setGatedProperty(0) first (the derived part is gone by now).
GatedEditor::~GatedEditor() = default;

void GatedEditor::setGatedProperty(int p)
{
    if (p == m_property)
        return;
    if (m_commitTimer->isActive()) {
        m_commitTimer->stop();
        commit(m_property, m_sequence);
        m_sequenceTimer->start();
    }
    m_property = p;
    ++m_sequence;
}

void GatedEditor::scheduleCommit(int ms)
{
    if (!m_commitTimer->isActive())
        m_commitTimer->start(ms);
}

bool GatedEditor::commitNow()
{
    m_commitTimer->stop();
    const bool pushed = commit(m_property, m_sequence);
    m_sequenceTimer->start();
    return pushed;
}

void GatedEditor::onCommitTimeout()
{
    commit(m_property, m_sequence);
    m_sequenceTimer->start();
}

} // namespace Nimbet::Deprecated
