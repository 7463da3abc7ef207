#pragma once
// The application's chip look: a pill in the palette's link colour with the text in the window
// colour and, on removable chips, the tab bar's close icon at the right end. The close button
// answers exactly where its icon is drawn.

#include "nimbet_widgets/display/ChipBarWidget.h"

#include <QtGui/QIcon>

class BrevixChipBarDelegate : public ChipBarDelegate {
public:
    explicit BrevixChipBarDelegate(QObject* parent = nullptr);

    qreal chipHeight(const ChipOption& option) const override;
    qreal chipWidth(const ChipOption& option) const override;
    bool isOverRemoveButton(const ChipOption& option, const QPointF& position) const override;
    void paint(QPainter* painter, const ChipOption& option) const override;

    // Where the close icon of a removable chip is drawn (and answers clicks).
    static QRect closeIconRect(const ChipOption& option);

private:
    QIcon m_closeIcon;
};
