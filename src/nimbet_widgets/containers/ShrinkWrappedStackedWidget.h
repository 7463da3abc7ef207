#pragma once
// A stacked widget whose size hints are those of the current page rather than of the largest
// page, so that a panel shrinks when a short page is shown. Chosen dimensions can keep the whole
// stack's hint, so that switching pages does not make the panel's width jump.

#include <QtWidgets/QStackedWidget>

class ShrinkWrappedStackedWidget : public QStackedWidget {
public:
    explicit ShrinkWrappedStackedWidget(QWidget* parent = nullptr);

    void setFullSizeOrientations(Qt::Orientations orientations);
    Qt::Orientations fullSizeOrientations() const { return m_fullSizeOrientations; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;

private:
    Qt::Orientations m_fullSizeOrientations;
};
