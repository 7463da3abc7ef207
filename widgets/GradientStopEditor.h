#pragma once
// The gradient bar: the stops of one gradient drawn over its colour ramp, a marker per stop
// below it. Clicking a marker reports the stop (stopClicked) so that the owner can open a colour
// picker for it; the bar's actions reverse, distribute and shuffle the stops and report each
// finished edit with its code (editingFinished).
//
// Edit codes: stop index + 0x10000 a moved stop, 0x2FFFF the colour of the selected stops,
// 0x40000 distribute, 0x80000 reverse, shuffle positions, shuffle colours and clear, 0x180000
// randomise.

#include "model/GradientStops.h"

#include <QtWidgets/QWidget>

#include <vector>

class QAction;

class GradientStopEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr unsigned int MovedStop = 0x10000;
    static constexpr unsigned int SelectedStopsColour = 0x2FFFF;
    static constexpr unsigned int Distributed = 0x40000;
    static constexpr unsigned int Rearranged = 0x80000;
    static constexpr unsigned int Randomised = 0x180000;

    explicit GradientStopEditor(QWidget* parent = nullptr);
    ~GradientStopEditor() override;

    GradientStops stops() const;
    // Replaces the stops unless they are equal; clears the stop selection and enables the bar
    // only when there are stops.
    void setStops(const GradientStops& stops);
    int stopCount() const { return int(m_stops.size()); }

    // The marker of stop i in the bar's coordinates (16 pixels wide, centred on the stop's
    // position); empty when there is no such stop.
    QRect stopRect(int index) const;
    // The colour of stop i, or the mixed value when there is none.
    RGBData stopColour(int index) const;
    // Sets the colour of stop i (nothing for a missing stop); emits stopColourChanged and
    // gradientChanged.
    void setStopColour(int index, const RGBData& colour);

    QAction* reverseAction() const { return m_reverse; }
    QAction* distributeAction() const { return m_distribute; }
    QAction* randomisePositionsAction() const { return m_randomisePositions; }
    QAction* shuffleColoursAction() const { return m_shuffleColours; }
    QAction* generateRandomAction() const { return m_generateRandom; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void stopClicked(int index, const RGBData& colour);
    void editingFinished(unsigned int field);
    void stopColourChanged(int index);
    void gradientChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRect rampRect() const;
    int xOf(double position) const;
    // Applies an edit of the whole set and reports it.
    void finishEdit(std::vector<GradientStop> stops, unsigned int field);
    void reverse();
    void distribute();
    void randomisePositions();
    void shuffleColours();
    void generateRandom();

    std::vector<GradientStop> m_stops; // in the set's order
    int m_selected = -1;
    QAction* m_reverse;
    QAction* m_distribute;
    QAction* m_randomisePositions;
    QAction* m_shuffleColours;
    QAction* m_generateRandom;
};
