#pragma once
// The undo framework of the application: every edit of the project that the user can undo is an
// ArchiveCommand on the one undo stack. A command's edit runs once, inside an edit transaction of
// the current project database; undo and redo then bring back the objects it touched from the
// snapshots taken around each run, so a command never has to know how to reverse itself.
//
// An error that leaves the edit drops the whole edit (the project stays as it was), runs the
// command's failure hook and tells the user, naming the command; the command is then dropped
// from the stack.

#include "archive/Database.h"

#include <QtCore/QString>
#include <QtGui/QUndoCommand>
#include <QtGui/QUndoStack>

#include <functional>

class ArchiveCommand : public QUndoCommand {
public:
    // The context states passed to contextCommitted.
    enum CommitState { FirstRun = 0, Undone = 1, Redone = 2 };

    explicit ArchiveCommand(const QString& text, QUndoCommand* parent = nullptr);
    ~ArchiveCommand() override;

    // Runs before the push; false refuses the command (the caller then deletes it unpushed).
    virtual bool prepare() { return true; }

    void redo() override;
    void undo() override;

    // True once an edit of this command failed.
    bool hasFailed() const { return m_failed; }

    // How an edit or export error reaches the user: a title, the text, an informative text and
    // the error's own message as detail. By default a warning box when the program has a GUI,
    // otherwise the log.
    using ErrorPresenter = std::function<void(const QString& title, const QString& text,
                                              const QString& informativeText, const QString& detail)>;
    static void setErrorPresenter(ErrorPresenter presenter);
    static void presentError(const QString& title, const QString& text, const QString& informativeText,
                             const QString& detail);

protected:
    // The command's archive edit, inside the open edit transaction of its first run.
    virtual void edit() = 0;
    // After each commit: FirstRun, Undone or Redone.
    virtual void contextCommitted(int state);
    // After a failed edit, once the edit has been dropped.
    virtual void editFailed();

private:
    bool run(const std::function<void()>& body, int state);

    Archive::EditSnapshot m_before; // what undo brings back
    Archive::EditSnapshot m_after;  // what redo brings back
    bool m_done = false;
    bool m_failed = false;
};

// The application's undo stack.
class UndoController {
public:
    static UndoController& instance();
    QUndoStack& stack() { return m_stack; }
    // Prepares the command and pushes it; a refused or failed command is deleted. True when the
    // command's edit ran and the command is on the stack.
    bool push(ArchiveCommand* command);

private:
    UndoController() = default;
    QUndoStack m_stack;
};
