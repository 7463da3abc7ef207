#include "io/TextShaping.h"

#include <vector>

namespace {

enum Joining { NonJoining = 0, JoinsPreceding = 1, JoinsBoth = 2 };

// Isolated presentation form (Arabic Presentation Forms-B) of the letters U+0621 to U+064A;
// 0 where the letter has none.
constexpr char16_t IsolatedForms[] = {
    0xFE80, 0xFE81, 0xFE83, 0xFE85, 0xFE87, 0xFE89, 0xFE8D, 0xFE8F, 0xFE93, 0xFE95, // 0621-062A
    0xFE99, 0xFE9D, 0xFEA1, 0xFEA5, 0xFEA9, 0xFEAB, 0xFEAD, 0xFEAF, 0xFEB1, 0xFEB5, // 062B-0634
    0xFEB9, 0xFEBD, 0xFEC1, 0xFEC5, 0xFEC9, 0xFECD, 0, 0, 0, 0,                    // 0635-063E
    0, 0, 0xFED1, 0xFED5, 0xFED9, 0xFEDD, 0xFEE1, 0xFEE5, 0xFEE9, 0xFEED,           // 063F-0648
    0xFEEF, 0xFEF1,                                                                 // 0649-064A
};

constexpr char16_t Lam = 0x0644;
constexpr char16_t AlefWasla = 0x0671;
constexpr char16_t Damma = 0x064F;

char16_t baseLetter(char16_t c)
{
    return c == AlefWasla ? char16_t(0x0627) : c;
}

char16_t isolatedForm(char16_t c)
{
    c = baseLetter(c);
    if (c < 0x0621 || c > 0x064A)
        return 0;
    return IsolatedForms[c - 0x0621];
}

Joining joining(char16_t c)
{
    c = baseLetter(c);
    if (c == 0x0626 || c == 0x0628 || (c >= 0x062A && c <= 0x062E) || (c >= 0x0633 && c <= 0x063A)
        || (c >= 0x0641 && c <= 0x0647) || c == 0x064A)
        return JoinsBoth;
    if ((c >= 0x0622 && c <= 0x0625) || c == 0x0627 || c == 0x0629 || (c >= 0x062F && c <= 0x0632) || c == 0x0648
        || c == 0x0649)
        return JoinsPreceding;
    return NonJoining;
}

bool isMark(char16_t c)
{
    return c >= 0x064B && c <= 0x065F;
}

bool isDigit(char16_t c)
{
    return QChar(c).isDigit();
}

// The lam-alef ligature (isolated form) for the alef that follows a lam; 0 when none.
char16_t lamAlef(char16_t alef)
{
    switch (isolatedForm(alef)) {
    case 0xFE81: return 0xFEF5;
    case 0xFE83: return 0xFEF7;
    case 0xFE87: return 0xFEF9;
    case 0xFE8D: return 0xFEFB;
    default: return 0;
    }
}

char16_t mirrored(char16_t c)
{
    switch (c) {
    case '(': return ')';
    case ')': return '(';
    case '[': return ']';
    case ']': return '[';
    case '{': return '}';
    case '}': return '{';
    case 0x00AB: return 0x00BB;
    case 0x00BB: return 0x00AB;
    default: return c;
    }
}

bool isRightToLeft(QChar::Direction d)
{
    return d == QChar::DirR || d == QChar::DirAL;
}

} // namespace

QString shapeRightToLeftRun(const QString& run)
{
    const int n = int(run.size());
    const char16_t* s = reinterpret_cast<const char16_t*>(run.utf16());

    // The neighbouring letter in reading order: marks and digits do not break joining.
    auto neighbour = [&](int i, int step) {
        for (int j = i + step; j >= 0 && j < n; j += step)
            if (!isMark(s[j]) && !isDigit(s[j]))
                return j;
        return -1;
    };
    auto joinsBoth = [&](int j) { return j >= 0 && isolatedForm(s[j]) && joining(s[j]) == JoinsBoth; };

    std::vector<char16_t> glyph(size_t(n), 0);
    std::vector<bool> consumed(size_t(n), false);
    for (int i = 0; i < n; ++i) {
        const char16_t iso = isolatedForm(s[i]);
        if (!iso || consumed[size_t(i)])
            continue;
        const int prev = neighbour(i, -1);
        const int next = neighbour(i, +1);
        const bool joinedBefore = joinsBoth(prev) && joining(s[i]) != NonJoining;
        if (s[i] == Lam && next >= 0) {
            if (const char16_t ligature = lamAlef(s[next])) {
                glyph[size_t(i)] = char16_t(ligature + (joinedBefore ? 1 : 0));
                consumed[size_t(next)] = true;
                continue;
            }
        }
        const bool joinedAfter = joining(s[i]) == JoinsBoth && next >= 0 && isolatedForm(s[next])
                                 && joining(s[next]) != NonJoining;
        int form = 0;
        if (joinedBefore && joinedAfter)
            form = 3;
        else if (joinedBefore)
            form = 1;
        else if (joinedAfter)
            form = 2;
        glyph[size_t(i)] = char16_t(iso + form);
    }

    QString out;
    out.reserve(n + 4);
    QString held;             // marks waiting for their base letter
    std::vector<char16_t> digits; // a digit run, collected backwards
    auto flushDigits = [&] {
        for (auto it = digits.rbegin(); it != digits.rend(); ++it)
            out += QChar(*it);
        digits.clear();
    };
    for (int i = n - 1; i >= 0; --i) {
        const char16_t c = s[i];
        if (consumed[size_t(i)])
            continue;
        if (!digits.empty()) {
            if (isDigit(c) || !QChar(c).isLetter()) {
                digits.push_back(c);
                continue;
            }
            flushDigits();
        }
        if (isDigit(c)) {
            digits.push_back(c);
            continue;
        }
        if (isMark(c)) {
            held += QChar(c);
            continue;
        }
        if (glyph[size_t(i)]) {
            out += QChar(glyph[size_t(i)]);
            if (c == AlefWasla)
                out += QChar(Damma);
            out += held;
            held.clear();
            continue;
        }
        out += QChar(mirrored(c));
    }
    flushDigits();
    out += held;
    return out;
}

QString reorderText(const QString& text)
{
    QString out;
    out.reserve(text.size() + 4);
    const int n = int(text.size());
    bool seenStrong = false;
    int runStart = -1;
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const QChar::Direction d = c.direction();
        if (d == QChar::DirL) {
            if (!seenStrong)
                out += text.left(i); // the held leading characters
            if (runStart >= 0)
                out += shapeRightToLeftRun(text.mid(runStart, i - runStart));
            runStart = -1;
            seenStrong = true;
            out += c;
        } else if (isRightToLeft(d)) {
            if (runStart < 0)
                runStart = seenStrong ? i : 0;
            seenStrong = true;
        } else if (seenStrong && runStart < 0) {
            out += c;
        }
    }
    if (runStart >= 0)
        out += shapeRightToLeftRun(text.mid(runStart));
    if (!seenStrong)
        out = text;
    return out;
}
