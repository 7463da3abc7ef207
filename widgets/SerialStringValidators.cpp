#include "widgets/SerialStringValidators.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringView>

namespace {

// One wildcard token as these validators accept it.
constexpr QLatin1String WildcardToken{R"((<((\d+),)?(\d?[xXdDsScC])>))"};

} // namespace

QValidator::State HexSerialStringValidator::validate(QString& input, int&) const
{
    static const QRegularExpression characters(QStringLiteral("^[0-9a-fsxA-FSX,<>]*$"));
    static const QRegularExpression whole(QStringLiteral("^([0-9a-fA-F]{2,2}|%1)*$").arg(WildcardToken));
    if (!characters.match(input).hasMatch())
        return Invalid;
    return whole.match(input).hasMatch() ? Acceptable : Intermediate;
}

QValidator::State DecimalSerialStringValidator::validate(QString& input, int&) const
{
    static const QRegularExpression characters(QStringLiteral("^[0-9cCdDsSxX.,<>]*$"));
    static const QString item = QStringLiteral("((25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)|%1)").arg(WildcardToken);
    static const QRegularExpression whole(QStringLiteral("^%1(\\.%1)*$").arg(item));
    if (!characters.match(input).hasMatch())
        return Invalid;
    return whole.match(input).hasMatch() ? Acceptable : Intermediate;
}

bool TextSlotValidator::isSupported(char32_t c)
{
    return c <= 0x017F || (c >= 0x0370 && c <= 0x03FF) || (c >= 0x0400 && c <= 0x04FF) || (c >= 0x0600 && c <= 0x06FF);
}

QValidator::State TextSlotValidator::validate(QString& input, int&) const
{
    bool inTag = false;
    bool escaped = false;
    for (const char32_t c : QStringView(input).toUcs4()) {
        if (!inTag) {
            if (!escaped && c == U'<') {
                inTag = true;
            } else if (!escaped && c == U'>') {
                return Invalid;
            } else if (!isSupported(c)) {
                return Invalid;
            }
        } else if (c == U'>') {
            if (escaped)
                return Invalid;
            inTag = false;
        } else if (c == U'<') {
            return Intermediate;
        }
        escaped = !escaped && c == U'\\';
    }
    return inTag ? Intermediate : Acceptable;
}

void TextSlotValidator::fixup(QString& input) const
{
    QString out;
    out.reserve(input.size() + 1);
    bool inTag = false;
    bool escaped = false;
    for (const char32_t c : QStringView(input).toUcs4()) {
        bool keep = true;
        if (!inTag) {
            if (!escaped && c == U'>')
                keep = false;
            else if (!escaped && c == U'<')
                inTag = true;
            else if (!isSupported(c))
                keep = false;
        } else if (c == U'<') {
            keep = false;
        } else if (c == U'>') {
            if (escaped)
                keep = false;
            else
                inTag = false;
        }
        if (keep) {
            const char32_t one[1] = {c};
            out += QString::fromUcs4(one, 1);
        }
        escaped = !escaped && c == U'\\';
    }
    if (inTag)
        out += QLatin1Char('>');
    input = out;
}
