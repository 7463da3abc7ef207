#pragma once
// Keeps the vertical scroll positions of the Timeline-mode browser and of the timeline lanes
// equal: every registered slider gets the same range, steps and value.

#include <QtCore/QObject>

#include <set>

class QAbstractSlider;

class BrowserScrollTracker : public QObject {
    Q_OBJECT
public:
    explicit BrowserScrollTracker(QObject* parent = nullptr) : QObject(parent) {}
    void addSlider(QAbstractSlider* slider);
    void removeSlider(QAbstractSlider* slider);
    bool holds(QAbstractSlider* slider) const { return m_sliders.count(slider) != 0; }
    void setSingleStep(int step);
    void setPageStep(int step);
    // Every slider gets the range, then the shared value again.
    void setRange(int minimum, int maximum);
    int value() const { return m_value; }

signals:
    void valueChanged(int value);

private:
    void onSliderValue(int value);
    int m_value = 0;
    std::set<QAbstractSlider*> m_sliders;
};
