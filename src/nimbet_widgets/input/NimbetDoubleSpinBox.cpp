#include "nimbet_widgets/input/NimbetDoubleSpinBox.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QLineEdit>

NimbetDoubleSpinBox::NimbetDoubleSpinBox(QWidget* parent) : QDoubleSpinBox(parent)
{
    setKeyboardTracking(false);
}

void NimbetDoubleSpinBox::setOption(Option option, bool on)
{
    const int options = on ? (m_options | option) : (m_options & ~option);
    if (options == m_options)
        return;
    m_options = options;
    updateGeometry();
    update();
}

QSize NimbetDoubleSpinBox::sizeHint() const
{
    auto* self = const_cast<NimbetDoubleSpinBox*>(this);
    const int saved = m_options;
    self->m_options &= ~TrimTrailingZeros;
    const QSize hint = QDoubleSpinBox::sizeHint();
    self->m_options = saved;
    return hint;
}

QSize NimbetDoubleSpinBox::minimumSizeHint() const
{
    auto* self = const_cast<NimbetDoubleSpinBox*>(this);
    const int saved = m_options;
    self->m_options &= ~TrimTrailingZeros;
    const QSize hint = QDoubleSpinBox::minimumSizeHint();
    self->m_options = saved;
    return hint;
}

QValidator::State NimbetDoubleSpinBox::validate(QString& text, int& pos) const
{
    const QValidator::State state = QDoubleSpinBox::validate(text, pos);
    if (state == QValidator::Acceptable)
        m_empty = false;
    return state;
}

void NimbetDoubleSpinBox::stepBy(int steps)
{
    if (!m_empty) {
        QDoubleSpinBox::stepBy(steps);
        return;
    }
    if (m_options & StepWhenEmpty) {
        emit valueStepped(double(steps));
        return;
    }
    m_empty = false;
    const bool blocked = blockSignals(true);
    setValue(minimum());
    blockSignals(blocked);
    emit valueChanged(value());
    emit textChanged(text());
}

void NimbetDoubleSpinBox::clear()
{
    m_empty = true;
    QDoubleSpinBox::clear();
}

QString NimbetDoubleSpinBox::textFromValue(double value) const
{
    QString text = QDoubleSpinBox::textFromValue(value);
    if (!(m_options & TrimTrailingZeros))
        return text;
    static const QRegularExpression zeros(QStringLiteral("(?<dot>\\.)(?<nonzero>\\d*?)(?<zero>0+)$"));
    const QRegularExpressionMatch match = zeros.match(text);
    if (match.hasMatch()) {
        if (!match.captured(QStringLiteral("nonzero")).isEmpty())
            text.truncate(match.capturedStart(QStringLiteral("zero")));
        else
            text.truncate(match.capturedStart(QStringLiteral("dot")));
    }
    return text;
}

void NimbetDoubleSpinBox::focusInEvent(QFocusEvent* event)
{
    QDoubleSpinBox::focusInEvent(event);
    selectAll();
}
