#include "widgets/ProjectBrowser.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

BrowserButtonBar::BrowserButtonBar(BrevixAppEngine* engine, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_label(new QLabel(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    layout->addStretch(1);
}

void BrowserButtonBar::setContext(int id) { m_context = id >= 0 && id <= BrowserModelProxy::NoBrowser ? id : BrowserModelProxy::NoBrowser; }
