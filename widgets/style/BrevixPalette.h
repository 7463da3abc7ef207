#pragma once
// The theme's colours: a small table per theme ("vlmr:/theme/palette.csv") of named colours and
// palette role rows. The dark and light trees are compiled in; the resource search path the
// application sets before the style is made decides which one "vlmr:" names.
//
// Format, one line at a time, fields split at every comma followed by one white-space character
// (empty fields dropped):
//   #rrggbb, name            a named colour (the first definition wins); a "#" line with fewer
//                            than two fields is a comment
//   Role, colour[, disabled] a palette role for all groups, then optionally the Disabled group
// A colour field is a name defined on an earlier line, else anything QColor::fromString reads;
// anything else is ignored, as are unknown role names and rows with fewer than two fields.

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QPalette>

class QIODevice;

// The 20 role names of the table, each mapped to the QPalette role of the same name (exact case).
const QHash<QString, QPalette::ColorRole>& paletteRoleNames();

class BrevixPalette {
public:
    // Stands for "all colour groups" in setRoleColour.
    static constexpr QPalette::ColorGroup AllGroups = QPalette::All;

    BrevixPalette() = default;
    virtual ~BrevixPalette() = default;

    // A subclass may claim a row for handling of its own: it answers the role it takes the row
    // as, or -1 to leave it to the role table (the base claims nothing).
    virtual int claimRole(const QString& name, const QColor& colour, QPalette::ColorGroup group) const;
    // Applies a claimed row to one group (the base does nothing).
    virtual void applyClaimed(int role, const QColor& colour, QPalette::ColorGroup group);

    // One split row: resolves its colour fields against the named colours read so far and sets
    // the role for all groups, then the Disabled group when a third field gives a colour.
    void applyRoleRow(const QStringList& fields, const QHash<QString, QColor>& named);
    void setRoleColour(const QString& name, const QColor& colour, QPalette::ColorGroup group);

    // Reads a whole table; reading goes on to the end whatever a line holds.
    void read(QIODevice& device);
    // False (palette untouched) when the file cannot be opened.
    bool readFile(const QString& path);

    const QPalette& palette() const { return m_palette; }
    QPalette& palette() { return m_palette; }

    static QStringList splitLine(const QString& line);

private:
    QPalette m_palette;
};

// Fills the palette from "vlmr:/theme/palette.csv"; a missing file leaves it as it is.
void readThemePalette(QPalette& palette);
