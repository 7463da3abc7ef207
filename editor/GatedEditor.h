#pragma once
// The edit gate between a property widget and the undo stack. A burst of fast changes to one
// property (typing, dragging a slider, stepping a spin box) becomes a commit 250 ms after the
// first change of the burst, carrying the latest value; every commit opens a 5000 ms window in
// which further commits of the same property carry the same sequence number, so that the undo
// commands built from them merge into one undo step. Switching to another property commits the
// pending change of the old one at once and starts a new sequence.
//
// Two forms with the same timing:
// - GatedEditor<Property, Value>: the editor holds the pending value and hands each commit to a
//   callback installed by its owner;
// - Nimbet::Deprecated::GatedEditor: a base class whose owner keeps the pending values itself and
//   overrides commit().
//
// GUI thread only; both timers run in the owner's thread.

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <functional>
#include <utility>

// The members of the template form that do not depend on its parameters.
class GatedEditorBase : public QObject {
public:
    static constexpr int DefaultGateInterval = 250;
    static constexpr int SequenceWindow = 5000;

    explicit GatedEditorBase(QObject* parent);

    quint32 sequenceNumber() const { return m_sequence; }
    int gateInterval() const { return m_gateInterval; }
    void setGateInterval(int ms) { m_gateInterval = ms; }
    bool isCommitPending() const { return m_commitTimer->isActive(); }
    bool isSequenceWindowOpen() const { return m_sequenceTimer->isActive(); }
    // The timers, for owners and tests that watch the gate.
    const QTimer& commitTimer() const { return *m_commitTimer; }
    const QTimer& sequenceTimer() const { return *m_sequenceTimer; }

    void incrementSequenceNumber() { ++m_sequence; }

protected:
    // Starts the commit timer unless it runs; a delay of 0 takes the gate interval.
    void startGate(int delay);
    // Stops the commit timer and reports whether it was running.
    bool stopGate();
    void openSequenceWindow() { m_sequenceTimer->start(); }

    QTimer* m_commitTimer;
    QTimer* m_sequenceTimer;
    int m_gateInterval = DefaultGateInterval;
    quint32 m_sequence = 0;
};

template <class Property, class Value>
class GatedEditor : public GatedEditorBase {
public:
    using Callback = std::function<void(const Property&, const Value&, quint32 sequence)>;

    explicit GatedEditor(QObject* parent = nullptr) : GatedEditorBase(parent)
    {
        connect(m_commitTimer, &QTimer::timeout, this, [this] { commit(); });
    }
    // A pending edit is committed, so that closing the owning widget loses nothing.
    ~GatedEditor() override
    {
        if (m_commitTimer->isActive())
            commit();
        m_callback = nullptr;
    }

    void setCallback(Callback callback) { m_callback = std::move(callback); }

    bool hasProperty() const { return m_hasProperty; }
    const Property& property() const { return m_property; }
    const Value& pendingValue() const { return m_value; }

    // Switches the edited property; a pending edit of the previous one is committed at once and
    // the sequence moves on, so that edits of different properties never merge.
    void setProperty(const Property& p)
    {
        if (m_hasProperty && !(p == m_property)) {
            if (m_commitTimer->isActive())
                commit();
            incrementSequenceNumber();
        }
        m_property = p;
        m_hasProperty = true;
    }

    // Stores the value; the commit follows `delay` ms (the gate interval for 0) after the first
    // change of the burst. A running gate keeps its deadline.
    void setValue(const Property& p, const Value& v, int delay = 0)
    {
        setProperty(p);
        m_value = v;
        startGate(delay);
    }

    void setValueAndCommit(const Property& p, const Value& v)
    {
        setProperty(p);
        m_value = v;
        commit();
    }

    // Hands (property, pending value, sequence) to the callback when both are there, and opens
    // the sequence window in every case.
    void commit()
    {
        stopGate();
        if (m_callback && m_hasProperty)
            m_callback(m_property, m_value, m_sequence);
        openSequenceWindow();
    }

private:
    Callback m_callback;
    Value m_value{};
    bool m_hasProperty = false;
    Property m_property{};
};

namespace Nimbet::Deprecated {

// The older form: the owner keeps its pending values and overrides commit(), which returns true
// when it pushed an undo command. Property 0 means "no property".
class GatedEditor : public QObject {
public:
    static constexpr int SequenceWindow = 5000;

    explicit GatedEditor(QObject* parent = nullptr);
    ~GatedEditor() override;

    int gatedProperty() const { return m_property; }
    quint32 sequenceNumber() const { return m_sequence; }
    bool isCommitPending() const { return m_commitTimer->isActive(); }
    bool isSequenceWindowOpen() const { return m_sequenceTimer->isActive(); }
    const QTimer& commitTimer() const { return *m_commitTimer; }

    // Switches the edited property: a pending edit of the current one is committed first, then
    // the sequence moves on. Owners pass 0 to flush before the edited objects change.
    void setGatedProperty(int p);
    // Starts the commit timer unless it runs.
    void scheduleCommit(int ms);
    // Commits at once; what commit() returned.
    bool commitNow();

protected:
    virtual bool commit(int property, quint32 sequence) = 0;

private:
    void onCommitTimeout();

    int m_property = 0;
    quint32 m_sequence = 0;
    QTimer* m_commitTimer;
    QTimer* m_sequenceTimer;
};

} // namespace Nimbet::Deprecated
