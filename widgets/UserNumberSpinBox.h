#pragma once
// The spin box of an object's user number (1 to 99999). Told the archive array of the edited
// object's type (and its number scope, -1 for global numbers) it keeps to the free numbers of
// that type's pool: the arrows jump to the nearest free number in their direction (the edited
// object's own number counts as free), then report editingFinished and select the text; leaving
// the box with a typed number that another object holds puts the own number back before
// editingFinished. Without an array id it is a plain spin box.

#include <QtWidgets/QSpinBox>

class UserNumberSpinBox : public QSpinBox {
    Q_OBJECT
public:
    static constexpr int Maximum = 99999;

    explicit UserNumberSpinBox(QWidget* parent = nullptr);

    void setArrayId(qint32 arrayId) { m_arrayId = arrayId; }
    qint32 arrayId() const { return m_arrayId; }
    void setScope(qint32 scope) { m_scope = scope; }
    qint32 scope() const { return m_scope; }
    // The edited object's own number (-1 none).
    void setOwnNumber(qint32 number) { m_ownNumber = number; }
    qint32 ownNumber() const { return m_ownNumber; }

    // Whether the number may be given to the edited object.
    bool isNumberAvailable(int number) const;

    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The nearest available number beyond `from` in the direction; 0 when there is none.
    int nextAvailable(int from, bool up) const;

    qint32 m_arrayId = -1;
    qint32 m_scope = -1;
    qint32 m_ownNumber = -1;
};
