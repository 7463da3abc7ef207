#pragma once
// A one-line IPv4 address editor that behaves like four numeric fields: the user works on one
// octet at a time, dots cannot be deleted, digits that would take an octet past 255 spill into
// the next one, and every octet change is a step on the editor's own undo stack (Ctrl+Z and
// Ctrl+Y go to it while it has focus, never to the application's). Optional rules keep the first
// octet in the multicast range, hold the last two at 255, or show 0.0.0.0 as an empty field.
//
// Clipboard text is untrusted: only a number from 0 to 255 (for the current octet) or a whole
// dotted address is taken; anything else changes nothing and leaves no undo step.

#include <QtWidgets/QLineEdit>

#include <array>

class QUndoStack;

class IPAddressEdit : public QLineEdit {
    Q_OBJECT
public:
    enum Flag : quint32 {
        Multicast = 1,            // octet 0 held in 224..239 (224 replaces a value outside)
        FixedLastTwoOctets = 2,   // octets 2 and 3 held at 255; only 0 and 1 can be edited
        EmptyWhenZero = 4,        // 0.0.0.0 shows as empty text while the editor has no focus
    };

    explicit IPAddressEdit(QWidget* parent = nullptr);
    explicit IPAddressEdit(quint32 address, QWidget* parent = nullptr);
    ~IPAddressEdit() override;

    // Loads an address: no signal, and the undo stack is emptied.
    void setAddress(quint32 address);
    quint32 address() const;
    void setFlag(Flag flag, bool on);
    bool testFlag(Flag flag) const { return (m_flags & flag) != 0; }

    int currentOctet() const { return m_currentOctet; }
    int startOctet() const { return m_startOctet; }
    QUndoStack* undoStack() const { return m_undoStack; }
    // The text span of an octet: start position and length.
    std::pair<int, int> octetRange(int index) const;
    int octetAt(int position) const;

    // Whether a clipboard text would be taken by a paste.
    static bool isPastableText(const QString& text);

signals:
    void addressEdited();

public slots:
    void undo();
    void redo();
    void copy();
    void paste();

protected:
    bool event(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class KeyPressCommand;
    class PasteCommand;
    class ClearCommand;

    void updateText();
    void showFullText();
    void setOctetText(int index, int value);
    QString octetText(int index) const;
    void selectOctet(int index);
    int lastNavigableOctet() const;
    void applyOctetRule(int index);
    void applyRules();
    bool moveRight();
    bool moveLeft();
    // A selection reaching past the current octet would delete dots; it shrinks to the octet.
    void keepSelectionInOctet(bool allowWholeText);
    int refillValue(int index) const;
    bool applyText(const QString& text, int octetIndex);

    std::array<int, 4> m_octets{0, 0, 0, 0};
    int m_startOctet = 0;
    int m_currentOctet = 0;
    quint32 m_flags = 0;
    bool m_edited = false;
    QUndoStack* m_undoStack;
};
