#pragma once
// Fills the "%1".."%99" placeholders of a template the way Qt's arg() does (each fill takes the
// lowest-numbered placeholder still open, with all its occurrences), except that inserted texts
// are never scanned again: a name such as "A%1" stays "A%1" however many fills follow. A
// placeholder still open when the text is taken reads "???".

#include <QtCore/QString>

#include <initializer_list>
#include <vector>

class PlaceholderFill {
public:
    explicit PlaceholderFill(const QString& pattern);

    // Fills the lowest open placeholder; does nothing when none is open.
    PlaceholderFill& fill(const QString& value);
    PlaceholderFill& fill(qint64 value) { return fill(QString::number(value)); }
    // Fills the open placeholders in order of their numbers, one value each.
    PlaceholderFill& fill(std::initializer_list<QString> values);

    bool hasOpenPlaceholder() const;
    QString text() const;

private:
    struct Piece {
        QString text;
        int number = 0; // 0: literal or filled text
    };
    std::vector<Piece> m_pieces;
};

// The template filled with the values in one pass.
QString fillPlaceholders(const QString& pattern, std::initializer_list<QString> values);
