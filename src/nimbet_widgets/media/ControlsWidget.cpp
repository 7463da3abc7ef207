#include "nimbet_widgets/media/ControlsWidget.h"

#include <QtCore/QEvent>
#include <QtCore/QSignalBlocker>
#include <QtCore/QTime>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>

namespace MediaWidgets {

namespace {

QToolButton* transportButton(QWidget* parent, QStyle::StandardPixmap icon)
{
    auto* button = new QToolButton(parent);
    button->setIcon(parent->style()->standardIcon(icon, nullptr, parent));
    button->setAutoRaise(true);
    return button;
}

} // namespace

ControlsWidget::ControlsWidget(QWidget* parent, bool withStopButton)
    : QWidget(parent)
    , m_slider(new QSlider(Qt::Horizontal, this))
    , m_timeLabel(new QLabel(this))
    , m_playPause(transportButton(this, QStyle::SP_MediaPlay))
    , m_skipForwards(transportButton(this, QStyle::SP_MediaSeekForward))
    , m_skipBackwards(transportButton(this, QStyle::SP_MediaSeekBackward))
{
    if (withStopButton)
        m_stop = transportButton(this, QStyle::SP_MediaStop);
    m_slider->setRange(0, 0);
    m_slider->setTracking(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_skipBackwards);
    layout->addWidget(m_playPause);
    if (m_stop)
        layout->addWidget(m_stop);
    layout->addWidget(m_skipForwards);
    layout->addWidget(m_slider, 1);
    layout->addWidget(m_timeLabel);

    connect(m_playPause, &QToolButton::clicked, this, [this] {
        if (m_state == Playing)
            emit pauseClicked();
        else
            emit playClicked();
    });
    if (m_stop)
        connect(m_stop, &QToolButton::clicked, this, &ControlsWidget::stopped);
    connect(m_skipForwards, &QToolButton::clicked, this, &ControlsWidget::skipForwards);
    connect(m_skipBackwards, &QToolButton::clicked, this, &ControlsWidget::skipBackwards);
    connect(m_slider, &QAbstractSlider::sliderPressed, this, [this] {
        m_positionGrabbed = true;
        emit positionControlGrabbed();
    });
    connect(m_slider, &QAbstractSlider::sliderMoved, this, &ControlsWidget::positionControlMoved);
    connect(m_slider, &QAbstractSlider::sliderReleased, this, [this] {
        m_positionGrabbed = false;
        emit positionControlReleased();
    });
    // Clicks on the groove and keys move the slider without a drag: they seek as a move does.
    connect(m_slider, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderMove && !m_positionGrabbed)
            emit positionControlMoved(m_slider->sliderPosition());
    });

    showTime(0);
    updateButtons();
}

void ControlsWidget::showTime(int milliseconds)
{
    // A time of day: 24 hours or more (or a negative position) give an empty text.
    m_timeLabel->setText(QTime::fromMSecsSinceStartOfDay(milliseconds).toString(QStringLiteral("HH:mm:ss")));
}

void ControlsWidget::setDuration(int milliseconds)
{
    m_state = Stopped;
    showTime(0);
    {
        const QSignalBlocker blocker(m_slider);
        m_slider->setRange(0, milliseconds);
    }
    updateButtons();
}

void ControlsWidget::setPosition(int milliseconds)
{
    if (!m_positionGrabbed && m_state != Stopped) {
        {
            const QSignalBlocker blocker(m_slider);
            m_slider->setValue(milliseconds);
        }
        m_skipForwards->setEnabled(milliseconds < m_slider->maximum());
        m_skipBackwards->setEnabled(milliseconds > 0);
    }
    showTime(milliseconds);
}

void ControlsWidget::setPlaying()
{
    if (m_state == Playing)
        return;
    m_state = Playing;
    updateButtons();
}

void ControlsWidget::setPaused()
{
    if (m_state == Paused)
        return;
    m_state = Paused;
    updateButtons();
}

void ControlsWidget::updateButtons()
{
    const bool playing = m_state == Playing;
    m_playPause->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay, nullptr, this));
    m_playPause->setToolTip(playing ? tr("Pause") : tr("Play"));
    m_skipForwards->setEnabled(m_slider->value() < m_slider->maximum() || m_slider->maximum() == 0);
    m_skipBackwards->setEnabled(m_slider->value() > 0);
    if (m_stop)
        m_stop->setEnabled(m_state != Stopped);
}

void ControlsWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::StyleChange)
        updateButtons();
}

} // namespace MediaWidgets
