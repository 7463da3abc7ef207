#include "widgets/ProgressOverlayWidget.h"

#include <QtCore/QEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

ProgressOverlayWidget::ProgressOverlayWidget(QWidget* parent)
    : QWidget(parent), m_title(new QLabel(this)), m_detail(new QLabel(this)), m_bar(new QProgressBar(this)),
      m_cancel(new QPushButton(tr("Cancel"), this))
{
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    for (QLabel* label : {m_title, m_detail})
        label->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_title);
    layout->addWidget(m_detail);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    connect(m_cancel, &QPushButton::clicked, this, &ProgressOverlayWidget::cancelled);
    if (parent)
        parent->installEventFilter(this);
    hide();
}

void ProgressOverlayWidget::setCancelVisible(bool visible) { m_cancel->setVisible(visible); }

bool ProgressOverlayWidget::isCancelVisible() const { return !m_cancel->isHidden(); }

void ProgressOverlayWidget::setProgress(int value, int maximum)
{
    if (maximum <= 0 || value >= maximum) {
        hide();
        return;
    }
    m_bar->setRange(0, maximum);
    m_bar->setValue(std::max(0, value));
    if (QWidget* p = parentWidget())
        setGeometry(p->rect());
    show();
    raise();
}

void ProgressOverlayWidget::setText(const QString& title, const QString& detail)
{
    m_title->setText(title);
    m_detail->setText(detail);
}

QString ProgressOverlayWidget::title() const { return m_title->text(); }

QString ProgressOverlayWidget::detail() const { return m_detail->text(); }

bool ProgressOverlayWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
