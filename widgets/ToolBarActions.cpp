#include "widgets/ToolBarActions.h"

#include "appengine/CloudConnection.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QIcon>

// ---- CloudLoginAction

CloudLoginAction::CloudLoginAction(CloudConnection* connection, QObject* parent)
    : QAction(parent)
    , m_connection(connection)
{
    if (m_connection) {
        QObject::connect(m_connection, &CloudConnection::connectedChanged, this, [this](bool) { refresh(); });
        QObject::connect(m_connection, &CloudConnection::connectedToSiteChanged, this, [this](bool) { refresh(); });
    }
    refresh();
}

CloudLoginAction::~CloudLoginAction() = default;

void CloudLoginAction::refresh()
{
    const bool loggedIn = m_connection && m_connection->isLoggedIn();
    m_iconPath = loggedIn ? QStringLiteral("vlmr:/icons/cloud_online.svg") : QStringLiteral("vlmr:/icons/cloud_offline.svg");
    setIcon(QIcon(m_iconPath));
    setToolTip(loggedIn ? QCoreApplication::translate("QAction", "Connected to Remote Site")
                        : QCoreApplication::translate("QAction", "Not connected to Remote Site"));
    setVisible(m_connection && m_connection->hasSite());
}

// ---- SaveNotificationAction

SaveNotificationAction::SaveNotificationAction(QObject* parent)
    : QWidgetAction(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the notice must stay its full second.
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(ShownMs);
    QObject::connect(m_timer, &QTimer::timeout, this, [this] { setVisible(false); });
    setVisible(false);
}

SaveNotificationAction::~SaveNotificationAction() = default;

void SaveNotificationAction::showSaved()
{
    m_timer->start();
    setVisible(true);
}

QWidget* SaveNotificationAction::createWidget(QWidget* parent)
{
    return new QLabel(QStringLiteral("Saved"), parent);
}

// ---- ActionGroupLabel

ActionGroupLabel::ActionGroupLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    updatePalette();
    setContentsMargins(10, 0, 10, 0);
}

ActionGroupLabel::~ActionGroupLabel() = default;

void ActionGroupLabel::updatePalette()
{
    QPalette p = palette();
    const QColor text = p.color(p.currentColorGroup(), QPalette::Text);
    p.setBrush(QPalette::All, QPalette::ButtonText, QBrush(text));
    // Setting an equal palette raises no further palette change, so this does not recurse.
    setPalette(p);
}

bool ActionGroupLabel::event(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange) {
        updatePalette();
        return true;
    }
    return QLabel::event(event);
}
