#pragma once
// A validator that judges a line edit's text against an acceptable and an intermediate regular
// expression, tints the field's background by the verdict and can show a hint above the field
// while the text is not acceptable. Strict validators refuse keystrokes that match neither.
//
// Patterns and hints come from IO module packages, so both are untrusted: every match runs under
// a backtracking limit (a pathological pattern gives "no match" instead of stalling typing), an
// invalid pattern never matches, and the hint is shown as plain text.

#include <QtCore/QRegularExpression>
#include <QtGui/QColor>
#include <QtGui/QValidator>

#include <array>
#include <functional>

class QLineEdit;

class LineEditValidator : public QValidator {
    Q_OBJECT
public:
    // Installs itself on the line edit, which is also its parent.
    explicit LineEditValidator(QLineEdit* lineEdit);

    void setIntermediatePattern(const QString& pattern);
    void setIntermediateRegularExpression(const QRegularExpression& expression);
    void setAcceptablePattern(const QString& pattern);
    void setAcceptableRegularExpression(const QRegularExpression& expression);
    void setHint(const QString& hint) { m_hint = hint; }
    QString hint() const { return m_hint; }
    void setColour(QValidator::State state, const QColor& colour);
    QColor colour(QValidator::State state) const;
    void revalidate();

    const QRegularExpression& intermediateExpression() const { return m_intermediate; }
    const QRegularExpression& acceptableExpression() const { return m_acceptable; }

    State validate(QString& text, int& position) const override;
    void fixup(QString& text) const override;

    // Set directly by the owner.
    std::function<void(QString&)> fixupFunction;
    bool strict = false;
    bool acceptEmpty = true;

    // How many backtracking steps one match may take before it counts as no match.
    static constexpr int MatchLimit = 200000;

private:
    void applyPattern(QRegularExpression& expression, const QString& pattern);
    static bool matches(const QRegularExpression& expression, const QString& text);

    QLineEdit* m_lineEdit;
    QRegularExpression m_intermediate{QStringLiteral("]")};
    QRegularExpression m_acceptable{QString()};
    QString m_hint;
    // Indexed by QValidator::State: Invalid, Intermediate, Acceptable.
    std::array<QColor, 3> m_colours{QColor(240, 200, 200), QColor(255, 225, 220), QColor(255, 255, 255)};
};
