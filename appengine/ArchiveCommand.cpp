#include "appengine/ArchiveCommand.h"

#include "archive/ArchiveAccess.h"
#include "nimbet_widgets/ToolTips.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtGui/QIcon>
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
    const bool interactive = qobject_cast<QApplication*>(QCoreApplication::instance()) &&
                             QGuiApplication::platformName() != QLatin1String("offscreen") &&
                             QGuiApplication::platformName() != QLatin1String("minimal");
    if (interactive) {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, QApplication::activeWindow());
        box.setInformativeText(informativeText);
        box.setDetailedText(detail);
        box.exec();
        return;
    }
    qWarning("%s: %s %s (%s)", qPrintable(title), qPrintable(text), qPrintable(informativeText), qPrintable(detail));
}

QString translated(const char* context, const char* text) { return QCoreApplication::translate(context, text); }

} // namespace

// ---- ArchiveCommand

ArchiveCommand::ArchiveCommand(const QString& text, QUndoCommand* parent)
    : QUndoCommand(text, parent)
{
}

ArchiveCommand::~ArchiveCommand() = default;

ArchiveCommand::CommittedHandler& ArchiveCommand::editCommittedHandler()
{
    static CommittedHandler handler;
    return handler;
}

ArchiveCommand::ArchiveErrorHandler& ArchiveCommand::archiveErrorHandler()
{
    static ArchiveErrorHandler handler;
    return handler;
}

ArchiveCommand::UnknownErrorHandler& ArchiveCommand::unknownErrorHandler()
{
    static UnknownErrorHandler handler;
    return handler;
}

void ArchiveCommand::setErrorPresenter(ErrorPresenter p) { presenter() = std::move(p); }

void ArchiveCommand::presentError(const QString& title, const QString& text, const QString& informativeText,
                                  const QString& detail)
{
    if (presenter())
        presenter()(title, text, informativeText, detail);
    else
        defaultPresenter(title, text, informativeText, detail);
}

QString ArchiveCommand::commandDescription() const { return translated("QObject", "%1 command").arg(text()); }

void ArchiveCommand::runEdit(bool forward)
{
    // Outside the guarded section: an exception here leaves the run (and the push) untouched.
    aboutToCreateContext();
    bool committed = false;
    auto rolledBack = [&] {
        if (committed)
            return;
        // The transaction rolled the edit back: this command changed nothing and leaves the stack.
        m_failed = true;
        setObsolete(true);
    };
    try {
        {
            Archive::EditTransaction transaction(0);
            if (forward)
                doArchiveEdit();
            else
                undoArchiveEdit();
            transaction.commit();
            committed = true;
        }
        contextCommitted();
        if (editCommittedHandler())
            editCommittedHandler()();
    } catch (const Archive::archive_exception& e) {
        rolledBack();
        if (archiveErrorHandler())
            archiveErrorHandler()(commandDescription(), e);
        else
            presentError(translated("NimbetApp", "Edit error"),
                         translated("NimbetApp", "An internal error occurred when editing via %1").arg(commandDescription()),
                         text(), QString::fromLocal8Bit(e.what()));
        editFailed();
    } catch (const std::exception& e) {
        rolledBack();
        if (unknownErrorHandler())
            unknownErrorHandler()(commandDescription());
        else
            presentError(translated("QObject", "Edit error"), translated("QObject", "An unknown error occurred when editing via:"),
                         text(), QString::fromLocal8Bit(e.what()));
        editFailed();
    } catch (...) {
        rolledBack();
        if (unknownErrorHandler())
            unknownErrorHandler()(commandDescription());
        else
            presentError(translated("QObject", "Edit error"), translated("QObject", "An unknown error occurred when editing via:"),
                         text(), QStringLiteral("unknown error"));
        editFailed();
    }
    editFinished();
}

void ArchiveCommand::redo()
{
    runEdit(true);
    m_lastRun = RanRedo;
}

void ArchiveCommand::undo()
{
    runEdit(false);
    m_lastRun = RanUndo;
}

// ---- SnapshotArchiveCommand

SnapshotArchiveCommand::~SnapshotArchiveCommand() = default;

void SnapshotArchiveCommand::doArchiveEdit()
{
    if (!m_edited) {
        edit();
        m_edited = true;
    } else {
        Archive::applyEditSnapshot(m_after);
    }
    // The committed state of everything the edit touched: what undo restores.
    m_before = Archive::captureEditSnapshot();
}

void SnapshotArchiveCommand::undoArchiveEdit()
{
    Archive::applyEditSnapshot(m_before);
    m_after = Archive::captureEditSnapshot();
}

// ---- CompoundCommand

CompoundCommand::CompoundCommand(QUndoCommand* parent)
    : QUndoCommand(parent)
{
}

CompoundCommand::CompoundCommand(const QString& text, QUndoCommand* parent)
    : QUndoCommand(text, parent)
{
}

CompoundCommand::~CompoundCommand() = default;

bool CompoundCommand::prepare()
{
    if (!m_prepared.empty())
        return true;
    for (int i = 0; i < childCount(); ++i) {
        auto* child = const_cast<QUndoCommand*>(this->child(i));
        if (auto* command = dynamic_cast<ArchiveCommand*>(child)) {
            if (command->prepare()) {
                m_prepared.push_back(child);
            } else if (!command->isOptional()) {
                m_prepared.clear();
                return false;
            }
        } else {
            m_prepared.push_back(child);
        }
    }
    return !m_prepared.empty();
}

bool CompoundCommand::allChildrenFailed() const
{
    for (QUndoCommand* child : m_prepared)
        if (!child->isObsolete())
            return false;
    return true;
}

void CompoundCommand::redo()
{
    aboutToRunChildren();
    // A child whose edit was rolled back never changed anything: it is not run again.
    for (QUndoCommand* child : m_prepared)
        if (!child->isObsolete())
            child->redo();
    childrenRun();
    m_lastRun = 1;
    if (allChildrenFailed())
        setObsolete(true);
}

void CompoundCommand::undo()
{
    aboutToRunChildren();
    for (auto it = m_prepared.rbegin(); it != m_prepared.rend(); ++it)
        if (!(*it)->isObsolete())
            (*it)->undo();
    childrenRun();
    m_lastRun = 2;
    if (allChildrenFailed())
        setObsolete(true);
}

// ---- ClearUndoStackEvent

QEvent::Type ClearUndoStackEvent::type()
{
    static const QEvent::Type registered = QEvent::Type(QEvent::registerEventType());
    return registered;
}

// ---- UndoController

UndoController& UndoController::instance()
{
    // Kept to the end of the process: commands on the stack may outlive every other owner.
    static UndoController* controller = new UndoController;
    return *controller;
}

UndoController::UndoController()
    : m_stack(new QUndoStack)
{
    m_stack->setUndoLimit(UndoLimit);
    QObject::connect(m_stack, &QUndoStack::undoTextChanged, m_stack, [this](const QString& text) {
        if (m_undo)
            setToolTipWithShortcut(m_undo, QKeySequence(), translated("UndoController", "Undo ") + text);
    });
    QObject::connect(m_stack, &QUndoStack::redoTextChanged, m_stack, [this](const QString& text) {
        if (m_redo)
            setToolTipWithShortcut(m_redo, QKeySequence(), translated("UndoController", "Redo ") + text);
    });
}

UndoController::~UndoController()
{
    delete m_stack;
    delete m_redo;
    delete m_undo;
}

QAction* UndoController::undoAction()
{
    if (!m_undo) {
        m_undo = m_stack->createUndoAction(nullptr, QString());
        m_undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
        m_undo->setIcon(QIcon(QStringLiteral("nimbet:/nimbet_widgets/icons/undo.svg")));
        if (m_stack->canUndo())
            setToolTipWithShortcut(m_undo, QKeySequence(), translated("UndoController", "Undo ") + m_stack->undoText());
    }
    return m_undo;
}

QAction* UndoController::redoAction()
{
    if (!m_redo) {
        m_redo = m_stack->createRedoAction(nullptr, QString());
        m_redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
        m_redo->setIcon(QIcon(QStringLiteral("nimbet:/nimbet_widgets/icons/redo.svg")));
        if (m_stack->canRedo())
            setToolTipWithShortcut(m_redo, QKeySequence(), translated("UndoController", "Redo ") + m_stack->redoText());
    }
    return m_redo;
}

void UndoController::setUndoLimit(int limit) { m_stack->setUndoLimit(limit); }

void UndoController::clear() { m_stack->clear(); }

bool UndoController::prepareChildren(QUndoCommand* command)
{
    for (int i = 0; i < command->childCount(); ++i) {
        auto* child = dynamic_cast<ArchiveCommand*>(const_cast<QUndoCommand*>(command->child(i)));
        if (child && !child->prepare())
            return false;
    }
    return true;
}

bool UndoController::pushPrepared(QUndoCommand* command)
{
    const auto pushed = reinterpret_cast<quintptr>(command);
    // A command that its own run made obsolete is deleted by the stack and never pushed; the
    // pointer is only compared afterwards, never followed.
    m_stack->push(command);
    const int top = m_stack->index() - 1;
    return top >= 0 && reinterpret_cast<quintptr>(m_stack->command(top)) == pushed;
}

bool UndoController::push(ArchiveCommand* command)
{
    if (!command->prepare()) {
        delete command;
        return false;
    }
    return pushPrepared(command);
}

bool UndoController::push(CompoundCommand* command)
{
    if (!command->prepare()) {
        delete command;
        return false;
    }
    return pushPrepared(command);
}

bool UndoController::event(QEvent* event)
{
    if (event->type() == ClearUndoStackEvent::type()) {
        m_stack->clear();
        return true;
    }
    return QObject::event(event);
}
