#include "orchelin/BrevixWindow.h"

#include "appengine/BrevixPreferences.h"
#include "appengine/NimbetApp.h"
#include "nimbet_core/VersionedSettings.h"
#include "orchelin/BrevixApp.h"
#include "widgets/ProgressOverlayWidget.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QShortcut>
#include <QtWidgets/QLayout>

BrevixWindow::BrevixWindow(QWidget* parent) : QWidget(parent, Qt::Window), m_overlay(new ProgressOverlayWidget(this))
{
    setAcceptDrops(true);
    m_overlay->setCancelVisible(false);
    // The shortcuts of the project commands work in every window.
    for (QAction* action : {NimbetApp::saveAction(), NimbetApp::saveAsNewAction(), NimbetApp::closeAction(),
                            NimbetApp::quitAction()})
        if (action)
            addAction(action);
    if (BrevixApp::developerMode()) {
        auto* theme = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_T), this);
        connect(theme, &QShortcut::activated, this, [] {
            BrevixPreferences* preferences = BrevixPreferences::instance();
            const bool dark = preferences->value(BrevixPreferences::Theme).toString() == QLatin1String("dark");
            preferences->setValue(BrevixPreferences::Theme, dark ? QStringLiteral("light") : QStringLiteral("dark"));
        });
    }
}

void BrevixWindow::showProgress(int value, int total) { m_overlay->setProgress(value, total); }

void BrevixWindow::setProgressText(const QString& title, const QString& detail) { m_overlay->setText(title, detail); }

QString BrevixWindow::droppedProjectFile(const QList<QUrl>& urls)
{
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return QString();
    return urls.first().toLocalFile();
}

void BrevixWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void BrevixWindow::dragMoveEvent(QDragMoveEvent* event) { event->accept(); }

void BrevixWindow::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasUrls())
        return;
    const QString path = droppedProjectFile(event->mimeData()->urls());
    event->acceptProposedAction();
    // Opened from the event loop: the open may ask questions, which must not run inside the drop.
    auto* app = qobject_cast<NimbetApp*>(QCoreApplication::instance());
    if (!path.isEmpty() && app)
        QMetaObject::invokeMethod(app, [app, path] { app->openProjectFile(path); }, Qt::QueuedConnection);
}

MainToolbar::MainToolbar(QWidget* parent) : QToolBar(parent) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred); }

void MainToolbar::actionEvent(QActionEvent* event)
{
    QToolBar::actionEvent(event);
    if (layout())
        QCoreApplication::sendPostedEvents(layout());
    QCoreApplication::sendPostedEvents(this);
}
