#include "appengine/ArchiveCommand.h"

#include "archive/ArchiveAccess.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <exception>

namespace {

ArchiveCommand::ErrorPresenter& presenter()
{
    static ArchiveCommand::ErrorPresenter p;
    return p;
}

void defaultPresenter(const QString& title, const QString& text, const QString& informativeText,
                      const QString& detail)
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
        box.setInformativeText(informativeText);
        box.setDetailedText(detail);
        box.exec();
        return;
    }
    qWarning("%s: %s %s (%s)", qPrintable(title), qPrintable(text), qPrintable(informativeText), qPrintable(detail));
}

} // namespace

ArchiveCommand::ArchiveCommand(const QString& text, QUndoCommand* parent)
    : QUndoCommand(text, parent)
{
}

ArchiveCommand::~ArchiveCommand() = default;

void ArchiveCommand::setErrorPresenter(ErrorPresenter p)
{
    presenter() = std::move(p);
}

void ArchiveCommand::presentError(const QString& title, const QString& text, const QString& informativeText,
                                  const QString& detail)
{
    if (presenter())
        presenter()(title, text, informativeText, detail);
    else
        defaultPresenter(title, text, informativeText, detail);
}

void ArchiveCommand::contextCommitted(int) {}

void ArchiveCommand::editFailed() {}

bool ArchiveCommand::run(const std::function<void()>& body, int state)
{
    QString error;
    try {
        Archive::EditTransaction transaction;
        body();
        // The committed state of everything the edit touched: what the other direction restores.
        Archive::EditSnapshot snapshot = Archive::captureEditSnapshot();
        transaction.commit();
        (state == Undone ? m_after : m_before) = std::move(snapshot);
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        error = QStringLiteral("unknown error");
    }
    if (!error.isNull()) {
        // The transaction has rolled the edit back; the command cannot stay on the stack.
        m_failed = true;
        setObsolete(true);
        editFailed();
        presentError(QStringLiteral("Edit error"), QStringLiteral("An unknown error occurred when editing via:"), text(),
                     error);
        return false;
    }
    contextCommitted(state);
    return true;
}

void ArchiveCommand::redo()
{
    if (!m_done) {
        m_done = run([this] { edit(); }, FirstRun);
        return;
    }
    run([this] { Archive::applyEditSnapshot(m_after); }, Redone);
}

void ArchiveCommand::undo()
{
    run([this] { Archive::applyEditSnapshot(m_before); }, Undone);
}

UndoController& UndoController::instance()
{
    static UndoController controller;
    return controller;
}

bool UndoController::push(ArchiveCommand* command)
{
    if (!command->prepare()) {
        delete command;
        return false;
    }
    const int before = m_stack.index();
    m_stack.push(command); // a failed command is obsolete and deleted by the stack
    return m_stack.index() == before + 1;
}
