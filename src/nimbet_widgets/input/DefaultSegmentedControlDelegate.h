#pragma once
// The stock look of segmented controls: segments measured from the control's font and icon size,
// spare width spread evenly, one bar with rounded ends and 1-pixel separators in palette colours.
// It holds no state, so every control shares the one instance.

#include "nimbet_widgets/input/SegmentedControl.h"

class DefaultSegmentedControlDelegate : public SegmentedControl::Delegate {
public:
    static std::shared_ptr<DefaultSegmentedControlDelegate> instance();

    ~DefaultSegmentedControlDelegate() override;
    std::vector<int> minimumSegmentWidths(const SegmentedControl* control,
                                          const std::vector<SegmentedControl::Segment>& segments) const override;
    QSize sizeHint(const SegmentedControl* control,
                   const std::vector<SegmentedControl::Segment>& segments) const override;
    std::vector<std::pair<double, double>> segmentGeometries(
        const SegmentedControl* control, const std::vector<SegmentedControl::Segment>& segments) const override;
    int segmentAt(int x, const SegmentedControl* control,
                  const std::vector<SegmentedControl::Segment>& segments) const override;
    void paint(const SegmentedControl* control, const std::vector<SegmentedControl::Segment>& segments,
               QPainter* painter) const override;

    static QPixmap segmentPixmap(const SegmentedControl* control, const SegmentedControl::Segment& segment);
};
