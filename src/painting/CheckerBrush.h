#pragma once
// The checkerboard drawn behind colours that are not fully opaque: a pattern two tiles wide in the
// first colour, with tiles of the second colour at its top-left and bottom-right. Every swatch
// makes and drops one of these while it paints, so the patterns live in a process-wide cache keyed
// by (first colour, second colour, tile size): each pattern is drawn once, shared by every brush
// with that key, and freed when the last of them goes.

#include <QtGui/QBrush>
#include <QtGui/QColor>

class CheckerBrush : public QBrush {
public:
    // Grey 128 with grey 192 tiles.
    explicit CheckerBrush(int tileSize);
    CheckerBrush(const QColor& first, const QColor& second, int tileSize);
    CheckerBrush(const CheckerBrush& other);
    CheckerBrush& operator=(const CheckerBrush& other);
    ~CheckerBrush();

    QColor firstColour() const { return m_first; }
    QColor secondColour() const { return m_second; }
    int tileSize() const { return m_tile; }

    // The number of distinct patterns the cache holds now (for tests and diagnostics).
    static int cachedPatternCount();

private:
    void acquire();
    void release();

    QColor m_first;
    QColor m_second;
    int m_tile = 0;
};
