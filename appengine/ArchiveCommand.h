#pragma once
// The undo framework of the application: every edit of the project that the user can undo is an
// ArchiveCommand on the one undo stack of the UndoController.
//
// The protocol, for everyone who changes the project:
//   1. construct the command without a parent (a grouped change: a CompoundCommand, with each
//      child constructed with the compound as its parent, in the order the edits must run);
//   2. prepare it (ArchiveCommand::prepare, or CompoundCommand::prepare);
//   3. on true push it onto UndoController::stack(), which runs it at once; on false delete it.
// UndoController::push does all three.
//
// Each run of a command (redo and undo alike) is one edit transaction of the current project
// database: it commits as a whole, so every change listener hears of it, or it is rolled back
// and reported through the handlers the application installs. A command whose edit was rolled
// back leaves the undo stack: undoing it would reverse an edit that never ran.

#include "archive/ArchiveException.h"
#include "archive/Database.h"

#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QUndoCommand>
#include <QtGui/QUndoStack>

#include <functional>
#include <vector>

class QAction;

class ArchiveCommand : public QUndoCommand {
public:
    // Values of lastRun().
    enum RunKind { NeverRun = 0, RanRedo = 1, RanUndo = 2 };

    explicit ArchiveCommand(const QString& text, QUndoCommand* parent = nullptr);
    ~ArchiveCommand() override;

    // Runs once before the command is pushed; false refuses the command (the caller then
    // deletes it unpushed). May ask the user.
    virtual bool prepare() { return true; }
    // Asked only when prepare failed for a child of a CompoundCommand: true drops that child and
    // lets the compound go on.
    virtual bool isOptional() const { return false; }

    void redo() final;
    void undo() final;

    // 0 before the first run, 1 after a redo, 2 after an undo; stored after the whole run, so a
    // command's hooks and edit see the value of the previous run.
    int lastRun() const { return m_lastRun; }
    // True once an edit of this command was rolled back.
    bool hasFailed() const { return m_failed; }
    // "<text> command": how the error reports name the command.
    QString commandDescription() const;

    // The handlers the application installs once (empty at start).
    using CommittedHandler = std::function<void()>;
    using ArchiveErrorHandler = std::function<void(const QString& description, const Archive::archive_exception&)>;
    using UnknownErrorHandler = std::function<void(const QString& description)>;
    static CommittedHandler& editCommittedHandler();
    static ArchiveErrorHandler& archiveErrorHandler();
    static UnknownErrorHandler& unknownErrorHandler();

    // How an edit or export error reaches the user when the application installed no handler:
    // a title, the text, an informative text and the error's own message as detail. By default a
    // warning box when the program has a GUI, otherwise the log.
    using ErrorPresenter = std::function<void(const QString& title, const QString& text,
                                              const QString& informativeText, const QString& detail)>;
    static void setErrorPresenter(ErrorPresenter presenter);
    static void presentError(const QString& title, const QString& text, const QString& informativeText,
                             const QString& detail);

protected:
    // The forward and the reverse edit, each inside its own edit transaction.
    virtual void doArchiveEdit() = 0;
    virtual void undoArchiveEdit() = 0;
    // Before the edit transaction opens (for example to deselect what the edit removes). An
    // exception from here leaves the run before anything else happened.
    virtual void aboutToCreateContext() {}
    // After the commit.
    virtual void contextCommitted() {}
    // After an edit error has been reported.
    virtual void editFailed() {}
    // Last in every run, after success and failure alike.
    virtual void editFinished() {}

private:
    void runEdit(bool forward);

    int m_lastRun = NeverRun;
    bool m_failed = false;
};

// A command whose forward edit is written once (edit()); undo and redo bring back the objects
// it touched from the snapshots taken around each run, so it never has to know how to reverse
// itself.
class SnapshotArchiveCommand : public ArchiveCommand {
public:
    using ArchiveCommand::ArchiveCommand;
    ~SnapshotArchiveCommand() override;

protected:
    // The command's archive edit, inside the open edit transaction of its first run.
    virtual void edit() = 0;

private:
    void doArchiveEdit() final;
    void undoArchiveEdit() final;

    Archive::EditSnapshot m_before; // what undo brings back
    Archive::EditSnapshot m_after;  // what redo brings back
    bool m_edited = false;
};

// Groups the commands of one user action. Each ArchiveCommand child commits its own edit, so the
// change listeners hear of each child in run order.
class CompoundCommand : public QUndoCommand {
public:
    explicit CompoundCommand(QUndoCommand* parent = nullptr);
    explicit CompoundCommand(const QString& text, QUndoCommand* parent = nullptr);
    ~CompoundCommand() override;

    // Prepares the children in order: a child whose prepare fails is skipped when it is
    // optional, else the whole compound is refused. False also when no child is left. Built
    // once: a second call answers true without preparing again.
    bool prepare();

    void redo() override;
    void undo() override;

    int lastRun() const { return m_lastRun; }
    const std::vector<QUndoCommand*>& preparedChildren() const { return m_prepared; }

protected:
    virtual void aboutToRunChildren() {}
    virtual void childrenRun() {}

private:
    // Whether every prepared child's edit was rolled back (the compound then changed nothing).
    bool allChildrenFailed() const;

    int m_lastRun = 0;
    std::vector<QUndoCommand*> m_prepared;
};

// Posted to the UndoController: clears the stack when delivered.
class ClearUndoStackEvent : public QEvent {
public:
    ClearUndoStackEvent() : QEvent(type()) {}
    static QEvent::Type type();
};

// The application's undo stack (at most 20 undo steps) with its Undo and Redo actions. One
// instance, made on first use (on the GUI thread) and kept to the end of the process.
class UndoController : public QObject {
public:
    static constexpr int UndoLimit = 20;

    static UndoController& instance();
    QUndoStack& stack() { return *m_stack; }

    QAction* undoAction();
    QAction* redoAction();
    void setUndoLimit(int limit);
    void clear();

    // Prepares the command and pushes it; a refused or rolled-back command is deleted. True
    // when the command's edit ran and the command is on the stack.
    bool push(ArchiveCommand* command);
    bool push(CompoundCommand* command);

    // Prepares each child that is an ArchiveCommand, in order, stopping at the first refusal.
    static bool prepareChildren(QUndoCommand* command);

    bool event(QEvent* event) override;

private:
    UndoController();
    ~UndoController() override;
    bool pushPrepared(QUndoCommand* command);

    QUndoStack* m_stack = nullptr;
    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
};
