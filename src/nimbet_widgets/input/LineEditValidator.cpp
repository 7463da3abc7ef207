#include "nimbet_widgets/input/LineEditValidator.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPalette>
#include <QtGui/QTextDocument>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolTip>

LineEditValidator::LineEditValidator(QLineEdit* lineEdit) : QValidator(lineEdit), m_lineEdit(lineEdit)
{
    lineEdit->setValidator(this);
}

void LineEditValidator::applyPattern(QRegularExpression& expression, const QString& pattern)
{
    // The limits go first: PCRE honours them only at the very start of a pattern, so one inside
    // the owner's pattern is a syntax error, never a way round them.
    if (!QRegularExpression(pattern).isValid()) {
        // Kept invalid (it never matches): wrapped, a pattern such as ")|(" would become valid and
        // escape the whole-text anchors.
        expression.setPattern(pattern);
    } else {
        expression.setPattern(QStringLiteral("(*LIMIT_MATCH=%1)(*LIMIT_DEPTH=%1)\\A(?:").arg(MatchLimit) + pattern +
                              QStringLiteral(")\\z"));
    }
    expression.optimize();
    revalidate();
}

void LineEditValidator::setIntermediatePattern(const QString& pattern)
{
    applyPattern(m_intermediate, pattern.isEmpty() ? QStringLiteral("]") : pattern);
}

void LineEditValidator::setIntermediateRegularExpression(const QRegularExpression& expression)
{
    m_intermediate = expression;
    setIntermediatePattern(expression.pattern());
}

void LineEditValidator::setAcceptablePattern(const QString& pattern)
{
    applyPattern(m_acceptable, pattern);
}

void LineEditValidator::setAcceptableRegularExpression(const QRegularExpression& expression)
{
    m_acceptable = expression;
    setAcceptablePattern(expression.pattern());
}

void LineEditValidator::setColour(QValidator::State state, const QColor& colour)
{
    if (state < QValidator::Invalid || state > QValidator::Acceptable)
        return;
    m_colours[size_t(state)] = colour;
}

QColor LineEditValidator::colour(QValidator::State state) const
{
    if (state < QValidator::Invalid || state > QValidator::Acceptable)
        return {};
    return m_colours[size_t(state)];
}

void LineEditValidator::revalidate()
{
    QString text = m_lineEdit->text();
    int position = 0;
    validate(text, position);
}

bool LineEditValidator::matches(const QRegularExpression& expression, const QString& text)
{
    // A match that runs into the limit reports an error, which hasMatch() answers as no match.
    return expression.isValid() && expression.match(text).hasMatch();
}

QValidator::State LineEditValidator::validate(QString& text, int& position) const
{
    QPalette palette = m_lineEdit->palette();
    State result;
    QColor tint;
    bool tinted = true;
    if (acceptEmpty && text.isEmpty()) {
        result = Acceptable;
        tint = m_colours[Acceptable];
    } else if (matches(m_acceptable, text)) {
        result = Acceptable;
        tint = m_colours[Acceptable];
    } else if (matches(m_intermediate, text)) {
        result = Intermediate;
        tint = m_colours[Intermediate];
    } else if (strict && !text.isEmpty()) {
        result = Invalid;
        position = int(text.size());
        tinted = false;
    } else {
        result = Intermediate;
        tint = m_colours[Invalid];
    }
    if (tinted) {
        for (int group = 0; group < QPalette::NColorGroups; ++group)
            palette.setBrush(QPalette::ColorGroup(group), QPalette::Base, QBrush(tint, Qt::SolidPattern));
    }
    m_lineEdit->setPalette(palette);

    if (result == Acceptable) {
        if (QToolTip::isVisible())
            QToolTip::showText(QPoint(), QString());
    } else if (!m_hint.isEmpty() && !QToolTip::isVisible()) {
        const QPoint corner = m_lineEdit->mapToGlobal(QPoint(0, m_lineEdit->height() - 1));
        const QPoint above(corner.x(), corner.y() - QFontMetrics(m_lineEdit->font()).height());
        // The hint is the package's text, never markup.
        QToolTip::showText(above, Qt::convertFromPlainText(m_hint, Qt::WhiteSpaceNormal), nullptr);
    }
    return result;
}

void LineEditValidator::fixup(QString& text) const
{
    if (fixupFunction)
        fixupFunction(text);
}
