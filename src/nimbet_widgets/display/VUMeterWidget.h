#pragma once
// Level meters: one column per channel with two bars side by side, a thin peak marker above each
// and the channel's name underneath. Everything shown is read from the data source at paint
// time, on a linear scale from 0 to the source's maximum; smoothing and peak hold are the
// source's business, and its owner repaints the meter when the values change.

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class VUMeterDataSource {
public:
    virtual ~VUMeterDataSource() = default;

    virtual bool isActive() const = 0; // not used by the meter
    virtual int channelCount() const = 0;
    // The level of a full bar; 0 draws no bars.
    virtual int maximumLevel() const = 0;
    // bar 0 is the left bar, 1 the right one.
    virtual int level(int channel, int bar) const = 0;
    virtual int peakLevel(int channel, int bar) const = 0;
    virtual QColor levelColour(int channel) const = 0;
    virtual QColor peakColour(int channel) const = 0;
    virtual QString channelName(int channel) const = 0;
};

class VUMeterWidget : public QWidget {
public:
    explicit VUMeterWidget(QWidget* parent = nullptr);

    // Not owned.
    void setDataSource(VUMeterDataSource* source);
    VUMeterDataSource* dataSource() const { return m_dataSource; }

    QSize sizeHint() const override;

    static constexpr int PreferredBarWidth = 10;
    static constexpr int BarGap = 2;
    static constexpr int ChannelGap = 5;
    static constexpr int PeakHeight = 2;
    static constexpr int Margin = 10;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VUMeterDataSource* m_dataSource = nullptr;
};
