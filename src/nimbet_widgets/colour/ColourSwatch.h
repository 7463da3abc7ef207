#pragma once
// The last few colours the user chose, most recent first. One swatch per process can be the
// active one; colour choosers show it as a row of colour buttons and record confirmed choices
// into it.

#include "painting/RGBData.h"

#include <QtCore/QObject>

#include <list>

class ColourSwatch : public QObject {
    Q_OBJECT
public:
    explicit ColourSwatch(QObject* parent = nullptr);
    ~ColourSwatch() override;

    unsigned int size() const { return m_size; }
    // Grows the list with empty colours at its end or cuts it to n entries.
    void setSize(unsigned int n);
    // Records a chosen colour at the front; an equal colour further down moves up, and the
    // oldest falls out of a full swatch.
    void addColour(const RGBData& colour);
    const std::list<RGBData>& colours() const { return m_colours; }

    void activate();
    void deactivate();
    static ColourSwatch* activeSwatch();

signals:
    void swatchChanged();
    void activeSwatchChanged();

private:
    unsigned int m_size = 3;
    std::list<RGBData> m_colours{RGBData(), RGBData(), RGBData()};
};
