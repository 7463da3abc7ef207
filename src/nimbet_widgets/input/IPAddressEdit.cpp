#include "nimbet_widgets/input/IPAddressEdit.h"

#include "nimbet_core/Assert.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSignalBlocker>
#include <QtGui/QClipboard>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QKeyEvent>
#include <QtGui/QUndoCommand>
#include <QtGui/QUndoStack>
#include <QtWidgets/QMenu>

namespace {
bool isRedoKey(const QKeyEvent* event)
{
    // Ctrl+Y as well as the platform's redo sequence: users of other platforms expect it.
    return event->matches(QKeySequence::Redo) ||
           (event->key() == Qt::Key_Y && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier);
}

// The whole text, to its very end: "$" would also take an address followed by a line break.
const QRegularExpression& dottedAddressExpression()
{
    static const QRegularExpression expression(
        QStringLiteral("^(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\."
                       "(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\z"));
    return expression;
}

// A decimal octet value: one to three digits, nothing else, at most 255.
bool parseOctet(const QString& text, int* value)
{
    if (text.isEmpty() || text.size() > 3)
        return false;
    int result = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        result = result * 10 + (c.unicode() - u'0');
    }
    if (result > 255)
        return false;
    *value = result;
    return true;
}

// The longest text a paste can take ("255.255.255.255").
constexpr qsizetype LongestPastableText = 15;
} // namespace

class IPAddressEdit::KeyPressCommand : public QUndoCommand {
public:
    KeyPressCommand(IPAddressEdit* editor, int index, int newValue, int oldValue)
        : m_editor(editor), m_index(index), m_newValue(newValue), m_oldValue(oldValue)
    {
    }
    void redo() override { apply(m_newValue); }
    void undo() override { apply(m_oldValue); }

private:
    void apply(int value)
    {
        m_editor->m_octets[size_t(m_index)] = value;
        m_editor->m_edited = true;
        m_editor->m_currentOctet = m_index;
        emit m_editor->addressEdited();
    }

    IPAddressEdit* m_editor;
    int m_index;
    int m_newValue;
    int m_oldValue;
};

class IPAddressEdit::PasteCommand : public QUndoCommand {
public:
    explicit PasteCommand(IPAddressEdit* editor)
        : m_editor(editor), m_octetIndex(editor->m_currentOctet),
          m_clipboardText(QGuiApplication::clipboard()->text()), m_oldText(editor->text())
    {
    }
    void redo() override
    {
        if (!m_editor->applyText(m_clipboardText, m_octetIndex))
            setObsolete(true);
    }
    void undo() override
    {
        // An editor showing 0.0.0.0 as empty text held the address 0.
        m_editor->applyText(m_oldText.isEmpty() ? QStringLiteral("0.0.0.0") : m_oldText, m_octetIndex);
        m_editor->m_currentOctet = m_octetIndex;
        m_editor->selectOctet(m_octetIndex);
    }

private:
    IPAddressEdit* m_editor;
    int m_octetIndex;
    QString m_clipboardText;
    QString m_oldText;
};

class IPAddressEdit::ClearCommand : public QUndoCommand {
public:
    explicit ClearCommand(IPAddressEdit* editor)
        : m_editor(editor), m_octetIndex(editor->m_currentOctet), m_octets(editor->m_octets)
    {
    }
    void redo() override
    {
        m_editor->m_octets = {0, 0, 0, 0};
        m_editor->m_currentOctet = m_editor->m_startOctet;
        m_editor->updateText();
        emit m_editor->addressEdited();
    }
    void undo() override
    {
        m_editor->m_octets = m_octets;
        m_editor->m_currentOctet = m_octetIndex;
        m_editor->updateText();
        emit m_editor->addressEdited();
    }

private:
    IPAddressEdit* m_editor;
    int m_octetIndex;
    std::array<int, 4> m_octets;
};

IPAddressEdit::IPAddressEdit(QWidget* parent) : IPAddressEdit(0, parent) {}

IPAddressEdit::IPAddressEdit(quint32 address, QWidget* parent) : QLineEdit(parent), m_undoStack(new QUndoStack(this))
{
    setDragEnabled(false);
    // Dropped text would bypass the octet rules (and could delete the dots).
    setAcceptDrops(false);
    setAddress(address);
}

IPAddressEdit::~IPAddressEdit() = default;

void IPAddressEdit::setAddress(quint32 address)
{
    m_octets = {int(address >> 24), int((address >> 16) & 0xFF), int((address >> 8) & 0xFF), int(address & 0xFF)};
    m_currentOctet = m_startOctet;
    updateText();
    applyRules();
    m_undoStack->clear();
}

quint32 IPAddressEdit::address() const
{
    return (quint32(m_octets[0]) << 24) | (quint32(m_octets[1]) << 16) | (quint32(m_octets[2]) << 8) |
           quint32(m_octets[3]);
}

void IPAddressEdit::setFlag(Flag flag, bool on)
{
    const quint32 old = m_flags;
    if (on)
        m_flags |= flag;
    else
        m_flags &= ~quint32(flag);
    if ((old ^ m_flags) & EmptyWhenZero)
        updateText();
    if (flag == FixedLastTwoOctets && on && m_currentOctet >= 2) {
        m_currentOctet = 0;
        selectOctet(0);
    }
    applyRules();
}

int IPAddressEdit::lastNavigableOctet() const
{
    return testFlag(FixedLastTwoOctets) ? 1 : 3;
}

void IPAddressEdit::updateText()
{
    if (testFlag(EmptyWhenZero) && address() == 0 && !hasFocus()) {
        QLineEdit::clear();
        return;
    }
    showFullText();
    if (hasFocus())
        selectOctet(m_currentOctet);
}

std::pair<int, int> IPAddressEdit::octetRange(int index) const
{
    NIMBET_ASSERT(index < 4);
    const QString current = text();
    int start = 0;
    for (int dot = 0; dot < index; ++dot) {
        const int found = int(current.indexOf(u'.', start));
        if (found < 0)
            return {int(current.size()), 0};
        start = found + 1;
    }
    int end = int(current.indexOf(u'.', start));
    if (end < 0)
        end = int(current.size());
    return {start, end - start};
}

QString IPAddressEdit::octetText(int index) const
{
    const auto [start, length] = octetRange(index);
    return text().mid(start, length);
}

void IPAddressEdit::setOctetText(int index, int value)
{
    NIMBET_ASSERT(index < 4);
    if (text().count(u'.') != 3)
        showFullText();
    const auto [start, length] = octetRange(index);
    QString updated = text();
    updated.replace(start, length, QString::number(value));
    setText(updated);
}

void IPAddressEdit::showFullText()
{
    setText(QStringLiteral("%1.%2.%3.%4").arg(m_octets[0]).arg(m_octets[1]).arg(m_octets[2]).arg(m_octets[3]));
}

int IPAddressEdit::octetAt(int position) const
{
    const int dots = int(text().left(position).count(u'.'));
    return std::min(dots, lastNavigableOctet());
}

void IPAddressEdit::selectOctet(int index)
{
    const auto [start, length] = octetRange(index);
    setSelection(start, length);
}

void IPAddressEdit::applyOctetRule(int index)
{
    if (index == 0 && testFlag(Multicast) && (m_octets[0] < 224 || m_octets[0] > 239)) {
        m_octets[0] = 224;
        setOctetText(0, 224);
    } else if ((index == 2 || index == 3) && testFlag(FixedLastTwoOctets) && m_octets[size_t(index)] != 255) {
        m_octets[size_t(index)] = 255;
        setOctetText(index, 255);
    }
}

void IPAddressEdit::applyRules()
{
    bool changed = false;
    if (testFlag(Multicast) && (m_octets[0] < 224 || m_octets[0] > 239)) {
        m_octets[0] = 224;
        changed = true;
    }
    if (testFlag(FixedLastTwoOctets) && (m_octets[2] != 255 || m_octets[3] != 255)) {
        m_octets[2] = 255;
        m_octets[3] = 255;
        changed = true;
    }
    if (changed)
        updateText();
}

bool IPAddressEdit::moveRight()
{
    if (m_currentOctet >= lastNavigableOctet())
        return false;
    applyOctetRule(m_currentOctet);
    ++m_currentOctet;
    selectOctet(m_currentOctet);
    return true;
}

bool IPAddressEdit::moveLeft()
{
    if (m_currentOctet <= 0)
        return false;
    applyOctetRule(m_currentOctet);
    --m_currentOctet;
    selectOctet(m_currentOctet);
    return true;
}

void IPAddressEdit::keepSelectionInOctet(bool allowWholeText)
{
    if (!hasSelectedText() || (allowWholeText && selectedText() == text()))
        return;
    const auto [start, length] = octetRange(m_currentOctet);
    const int first = selectionStart();
    if (first < start || first + int(selectedText().size()) > start + length)
        selectOctet(m_currentOctet);
}

int IPAddressEdit::refillValue(int index) const
{
    return index == 0 && testFlag(Multicast) ? 224 : 0;
}

bool IPAddressEdit::isPastableText(const QString& text)
{
    if (text.isEmpty() || text.size() > LongestPastableText)
        return false;
    int value = 0;
    return parseOctet(text, &value) || dottedAddressExpression().match(text).hasMatch();
}

bool IPAddressEdit::applyText(const QString& pasted, int octetIndex)
{
    if (pasted.isEmpty() || pasted.size() > LongestPastableText)
        return false;
    int value = 0;
    if (parseOctet(pasted, &value)) {
        m_octets[size_t(octetIndex)] = value;
        updateText();
        emit addressEdited();
        return true;
    }
    const QRegularExpressionMatch match = dottedAddressExpression().match(pasted);
    if (!match.hasMatch())
        return false;
    for (int i = 0; i < 4; ++i)
        m_octets[size_t(i)] = match.captured(i + 1).toInt();
    m_currentOctet = 0;
    updateText();
    emit addressEdited();
    return true;
}

void IPAddressEdit::undo()
{
    m_undoStack->undo();
    updateText();
}

void IPAddressEdit::redo()
{
    m_undoStack->redo();
    updateText();
}

void IPAddressEdit::copy()
{
    selectAll();
    QLineEdit::copy();
}

void IPAddressEdit::paste()
{
    // Checked before the push: an obsolete command would still drop the redo steps.
    if (!isPastableText(QGuiApplication::clipboard()->text()))
        return;
    m_undoStack->push(new PasteCommand(this));
}

bool IPAddressEdit::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Undo) || isRedoKey(key)) {
            // The editor's own undo stack, not the application's.
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void IPAddressEdit::keyPressEvent(QKeyEvent* event)
{
    // Keys can reach an editor without focus that shows 0.0.0.0 as empty text.
    if (text().count(u'.') != 3) {
        showFullText();
        selectOctet(m_currentOctet);
    }
    if (!m_edited && !isVisible()) {
        m_currentOctet = m_startOctet;
        selectOctet(m_currentOctet);
    }

    bool octetTextChanged = false;
    const int key = event->key();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && key >= Qt::Key_0 && key <= Qt::Key_9) {
        keepSelectionInOctet(false);
        if (hasSelectedText()) {
            QLineEdit::keyPressEvent(event);
            octetTextChanged = true;
        } else {
            const QString current = octetText(m_currentOctet);
            const int appended = (current + QChar(u'0' + (key - Qt::Key_0))).toInt();
            if (current == QLatin1String("0") || current.size() >= 3 || appended >= 256) {
                if (moveRight()) {
                    QLineEdit::keyPressEvent(event);
                    octetTextChanged = true;
                }
            } else {
                // Digits are appended to the octet.
                const auto [start, length] = octetRange(m_currentOctet);
                setCursorPosition(start + length);
                QLineEdit::keyPressEvent(event);
                octetTextChanged = true;
            }
        }
    } else if (plain && key == Qt::Key_Period) {
        const int position = cursorPosition();
        if (position < text().size() && text().at(position) == u'.')
            moveRight();
    } else if (key == Qt::Key_Right) {
        moveRight();
    } else if (key == Qt::Key_Left) {
        moveLeft();
    } else if (key == Qt::Key_Backspace) {
        // The whole text selected is the clearing case.
        keepSelectionInOctet(true);
        const int position = cursorPosition();
        if (hasSelectedText() && selectedText() == text()) {
            m_undoStack->push(new ClearCommand(this));
        } else if (position == 0 && !hasSelectedText()) {
            // Nothing before the cursor.
        } else if (selectedText() == QLatin1String("0")) {
            if (m_currentOctet > 0) {
                --m_currentOctet;
                setOctetText(m_currentOctet, refillValue(m_currentOctet));
                selectOctet(m_currentOctet);
                octetTextChanged = true;
            }
        } else if (!hasSelectedText() && text().at(position - 1) == u'.') {
            // Dots cannot be deleted.
        } else {
            QLineEdit::keyPressEvent(event);
            const int after = cursorPosition();
            if ((after == 0 || text().at(after - 1) == u'.') && octetText(m_currentOctet).isEmpty()) {
                setOctetText(m_currentOctet, refillValue(m_currentOctet));
                selectOctet(m_currentOctet);
            }
            octetTextChanged = true;
        }
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        emit returnPressed();
        emit editingFinished();
    } else if (event->matches(QKeySequence::Paste)) {
        paste();
    } else if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (event->matches(QKeySequence::Undo)) {
        undo();
    } else if (isRedoKey(event)) {
        redo();
    }
    // Everything else (Delete, Home, End, Up, Down, Cut, letters) is swallowed.
    event->accept();

    if (octetTextChanged) {
        bool ok = false;
        int value = octetText(m_currentOctet).toInt(&ok);
        if (!ok)
            value = 0;
        if (value > 255) {
            value = 255;
            setOctetText(m_currentOctet, value);
            selectOctet(m_currentOctet);
        }
        const int stored = m_octets[size_t(m_currentOctet)];
        if (value != stored)
            m_undoStack->push(new KeyPressCommand(this, m_currentOctet, value, stored));
    }
}

void IPAddressEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // A middle-button release would insert the X selection unchecked.
    if (event->button() != Qt::MiddleButton)
        QLineEdit::mouseReleaseEvent(event);
    m_currentOctet = octetAt(cursorPosition());
    selectOctet(m_currentOctet);
}

void IPAddressEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (testFlag(EmptyWhenZero) && address() == 0) {
        {
            const QSignalBlocker blocker(this);
            updateText();
        }
        m_currentOctet = 0;
        selectOctet(0);
    } else if (!m_edited) {
        m_currentOctet = m_startOctet;
        selectOctet(m_currentOctet);
    }
}

void IPAddressEdit::focusOutEvent(QFocusEvent* event)
{
    applyOctetRule(m_currentOctet);
    QLineEdit::focusOutEvent(event);
    deselect();
    if (testFlag(EmptyWhenZero) && address() == 0) {
        const QSignalBlocker blocker(this);
        QLineEdit::clear();
    }
    // A context menu takes the focus only for a moment: after an edit, focus coming back from it
    // keeps the octet the user was on.
    if (event->reason() != Qt::PopupFocusReason)
        m_edited = false;
}

void IPAddressEdit::contextMenuEvent(QContextMenuEvent* event)
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);

    QAction* undoAction = menu->addAction(QIcon::fromTheme(QStringLiteral("edit-undo")), tr("&Undo"), this,
                                          &IPAddressEdit::undo);
    undoAction->setShortcut(QKeySequence::Undo);
    undoAction->setEnabled(m_undoStack->canUndo());
    QAction* redoAction = menu->addAction(QIcon::fromTheme(QStringLiteral("edit-redo")), tr("&Redo"), this,
                                          &IPAddressEdit::redo);
    redoAction->setShortcut(QKeySequence::Redo);
    redoAction->setEnabled(m_undoStack->canRedo());
    menu->addSeparator();
    QAction* copyAction = menu->addAction(QIcon::fromTheme(QStringLiteral("edit-copy")), tr("&Copy"), this,
                                          &IPAddressEdit::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelectedText());
    QAction* pasteAction = menu->addAction(QIcon::fromTheme(QStringLiteral("edit-paste")), tr("&Paste"), this,
                                           &IPAddressEdit::paste);
    pasteAction->setShortcut(QKeySequence::Paste);
    pasteAction->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    menu->addSeparator();
    QAction* selectAllAction = menu->addAction(QIcon::fromTheme(QStringLiteral("edit-select-all")),
                                               tr("Select All"), this, &QLineEdit::selectAll);
    selectAllAction->setShortcut(QKeySequence::SelectAll);
    selectAllAction->setEnabled(!text().isEmpty());
    menu->popup(event->globalPos());
    event->accept();
}
