#pragma once
// The top-level windows of the main program, and (from widgets/WidgetGeometry.h) the two helpers
// that remember where windows and dialogs were: position, size and maximised state under
// "Geometry/<name>/" in the version-scoped settings. The main GUI object (BrevixGUI) builds the
// windows around this class.

#include "widgets/WidgetGeometry.h"

#include <QtCore/QRect>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QWidget>

class ProgressOverlayWidget;
class VersionedSettings;

class BrevixWindow : public QWidget {
public:
    // A top-level window owned by the parent (none for the primary window).
    explicit BrevixWindow(QWidget* parent);

    void showProgress(int value, int total);
    void setProgressText(const QString& title, const QString& detail);
    ProgressOverlayWidget* overlay() const { return m_overlay; }

    // Only local files are opened: other URLs are passed over; the first local file is taken.
    static QString droppedProjectFile(const QList<QUrl>& urls);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    ProgressOverlayWidget* m_overlay;
};

// The window's toolbar: changes its size at once when an action is added, removed or shown.
class MainToolbar : public QToolBar {
public:
    explicit MainToolbar(QWidget* parent = nullptr);

protected:
    void actionEvent(QActionEvent* event) override;
};
