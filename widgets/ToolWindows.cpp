#include "widgets/ToolWindows.h"

#include <QtGui/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

ToolWindow::ToolWindow(const QString& title, const QString& geometryName, QWidget* parent)
    : QWidget(parent, Qt::Tool), m_geometryName(geometryName)
{
    setWindowTitle(title);
    setObjectName(geometryName);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(title, this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

void ToolWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_action && !m_action->isChecked())
        m_action->setChecked(true);
}

void ToolWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_action && m_action->isChecked())
        m_action->setChecked(false);
}

AudioFeedbackWidget::AudioFeedbackWidget(bool, QWidget* parent)
    : ToolWindow(tr("Audio Viewer"), QStringLiteral("AudioFeedback"), parent)
{
}

ControllerLogWidget::ControllerLogWidget(BrevixAppEngine*, QWidget* parent)
    : ToolWindow(tr("Controller Log Viewer"), QStringLiteral("ControllerLog"), parent)
{
}

OutputViewerWidget::OutputViewerWidget(UniverseModel*, QWidget* parent)
    : ToolWindow(tr("Output Viewer"), QStringLiteral("OutputViewer"), parent)
{
}

TimecodeViewerWidget::TimecodeViewerWidget(bool, QWidget* parent)
    : ToolWindow(tr("Timecode Viewer"), QStringLiteral("TimecodeViewer"), parent)
{
}

RdmDiscoveryWidget::RdmDiscoveryWidget(BrevixAppEngine*, QWidget* parent)
    : ToolWindow(tr("RDM Discovery"), QStringLiteral("RdmDiscovery"), parent)
{
}
