#pragma once
// The Help menu's own actions (Reports, Send Feedback) and the two status actions of the window
// toolbars (save notification, frame-array rebuild progress), the paths of the documentation
// pages shipped with the program, the feedback form and the layout background chooser.

#include <QtCore/QString>

class BrevixAppEngine;
class NimbetApp;
class QAction;
class QWidget;

namespace HelpActions {

// Creates the actions once, as children of the application (run by initialiseApplication).
void createHelpActions(NimbetApp& application, BrevixAppEngine& engine);
QAction* reportsAction();
QAction* sendFeedbackAction();
QAction* saveNotificationAction();
QAction* rebuildProgressAction();

// The absolute path of a page under the program's resources: the resource folder's file when it
// exists, else the development layout's.
QString bundleResourcePath(const QString& file);
QString readmePath();
QString newFeaturesPath();
QString helpIndexPath();

// The feedback form, modal over the active window.
void showFeedbackDialog();
// The recipient of the feedback mail (a setting).
QString feedbackRecipient();

// An image for a layout background; empty when cancelled.
QString chooseLayoutBackgroundImage(QWidget* parent);

} // namespace HelpActions
