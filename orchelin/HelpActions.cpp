#include "orchelin/HelpActions.h"

#include "nimbet_core/Branding.h"
#include "appengine/BrevixAppEngine.h"
#include "appengine/NimbetApp.h"
#include "nimbet_core/VersionedSettings.h"
#include "nimbet_widgets/RememberedFileDialog.h"
#include "widgets/FeedbackWidget.h"
#include "widgets/ToolBarActions.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>

namespace HelpActions {

namespace {

QPointer<QAction> gReports;
QPointer<QAction> gSendFeedback;
QPointer<QAction> gSaveNotification;
QPointer<QAction> gRebuildProgress;

QString translate(const char* text) { return QCoreApplication::translate("BrevixApp", text); }

} // namespace

void createHelpActions(NimbetApp& application, BrevixAppEngine& engine)
{
    if (QAction* help = NimbetApp::helpAction()) {
        help->setShortcut(QKeySequence());
        help->setToolTip(translate("Help"));
    }
    gReports = new QAction(translate("Reports"), &application);
    gReports->setObjectName(QStringLiteral("reports"));
    gReports->setEnabled(false);
    QObject::connect(gReports, &QAction::triggered, &application, [&engine] { engine.showReports(); });

    gSendFeedback = new QAction(translate("Send Feedback"), &application);
    gSendFeedback->setObjectName(QStringLiteral("sendFeedback"));
    QObject::connect(gSendFeedback, &QAction::triggered, &application, [] { showFeedbackDialog(); });

    auto* saved = new SaveNotificationAction(&application);
    saved->setText(translate("Saved"));
    saved->setObjectName(QStringLiteral("saveNotification"));
    gSaveNotification = saved;
    QObject::connect(&application, &NimbetApp::saveOperationCompleted, saved, [saved] { saved->showSaved(); });

    gRebuildProgress = new QAction(translate("Rebuilding"), &application);
    gRebuildProgress->setObjectName(QStringLiteral("rebuildProgress"));
    gRebuildProgress->setVisible(false);
}

QAction* reportsAction() { return gReports; }
QAction* sendFeedbackAction() { return gSendFeedback; }
QAction* saveNotificationAction() { return gSaveNotification; }
QAction* rebuildProgressAction() { return gRebuildProgress; }

QString bundleResourcePath(const QString& file)
{
    const QString folder = QCoreApplication::applicationDirPath();
    const QString installed = folder + QStringLiteral("/../Resources/") + file;
    if (QFileInfo::exists(installed))
        return QFileInfo(installed).absoluteFilePath();
    return QFileInfo(folder + QStringLiteral("/../../../../") + file).absoluteFilePath();
}

QString readmePath() { return bundleResourcePath(QStringLiteral("readme.html")); }
QString newFeaturesPath() { return bundleResourcePath(QStringLiteral("new_features/new_features.html")); }
QString helpIndexPath() { return bundleResourcePath(QStringLiteral("help/Default.htm")); }

QString feedbackRecipient()
{
    return VersionedSettings::instance()->value(QString(Branding::feedbackAddress.key), QString(Branding::feedbackAddress.defaultValue))
        .toString();
}

void showFeedbackDialog()
{
    FeedbackWidget dialog(Branding::fullProductName, feedbackRecipient(),
                          QStringLiteral("Feedback on %1").arg(Branding::applicationVersionName),
                          QString(), QApplication::activeWindow());
    if (!NimbetApp::isInteractive()) {
        NimbetApp::log(QStringLiteral("Send Feedback: the form needs a display"));
        return;
    }
    dialog.exec();
}

QString chooseLayoutBackgroundImage(QWidget* parent)
{
    const FileDialogMemory memory{QStringLiteral("File/LastLayoutBackground"), QStandardPaths::PicturesLocation, QString()};
    return getOpenFileNameRemembered(parent, memory, QString(), QCoreApplication::translate("QObject", "Select an image"),
                                     QCoreApplication::translate("QObject", "Image Files (*.png *.jpg *.jpeg *.bmp)"));
}

} // namespace HelpActions
