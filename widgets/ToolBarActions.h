#pragma once
// Small tool-bar pieces shared by the main windows and many views:
//   CloudLoginAction       - shows whether the user is logged in to the project's remote site;
//                            the main GUI object opens the cloud login dialog from it;
//   SaveNotificationAction - the notice "Saved", shown for one second after each save;
//   ActionGroupLabel       - the heading between groups of tool-bar actions and above lists.

#include <QtGui/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidgetAction>

class CloudConnection;
class QTimer;

class CloudLoginAction : public QAction {
public:
    // The connection is not owned and must outlive the action.
    CloudLoginAction(CloudConnection* connection, QObject* parent = nullptr);
    ~CloudLoginAction() override;

    // Online or offline icon and tool tip by the login state; visible exactly while the
    // project has a remote site.
    void refresh();
    // The resource path of the icon shown now.
    const QString& iconPath() const { return m_iconPath; }

private:
    CloudConnection* m_connection;
    QString m_iconPath;
};

class SaveNotificationAction : public QWidgetAction {
public:
    static constexpr int ShownMs = 1000;

    explicit SaveNotificationAction(QObject* parent = nullptr);
    ~SaveNotificationAction() override;

    // Shows the notice and (re)starts its timer: it stays until ShownMs after the last save.
    void showSaved();
    QTimer* timer() const { return m_timer; }

protected:
    QWidget* createWidget(QWidget* parent) override;

private:
    QTimer* m_timer;
};

class ActionGroupLabel : public QLabel {
public:
    explicit ActionGroupLabel(const QString& text, QWidget* parent = nullptr);
    ~ActionGroupLabel() override;

protected:
    bool event(QEvent* event) override;

private:
    // The button text takes the colour of the text, so that the heading reads as text even
    // where the tool bar paints it as a button.
    void updatePalette();
};
