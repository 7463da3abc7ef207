#include "widgets/ProjectBrowser.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

BrowserModelProxy::BrowserModelProxy(int id, GuiFeaturesManager* features, QObject* parent)
    : QObject(parent), m_id(id), m_features(features)
{
}

BrowserView::BrowserView(BrevixAppEngine* engine, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_list(new QListWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void BrowserView::setContext(int id, BrowserModelProxy* filter)
{
    m_context = id >= 0 && id <= NoContext ? id : NoContext;
    m_filter = m_context == NoContext ? nullptr : filter;
}

QScrollBar* BrowserView::verticalScrollBar() const { return m_list->verticalScrollBar(); }

BrowserButtonBar::BrowserButtonBar(BrevixAppEngine* engine, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_label(new QLabel(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    layout->addStretch(1);
}

void BrowserButtonBar::setContext(int id) { m_context = id >= 0 && id <= BrowserView::NoContext ? id : BrowserView::NoContext; }
