#pragma once
// A one-directional scroll area that asks for the full extent of its content along the scroll
// direction (so a dialog grows to show it all when it can), and starts at the beginning each
// time it is shown.

#include "nimbet_widgets/containers/SemiScrollArea.h"

class ContentAwareSemiScrollArea : public SemiScrollArea {
public:
    using SemiScrollArea::SemiScrollArea;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
};
