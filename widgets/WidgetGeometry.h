#pragma once
// Where windows and dialogs were: position, size and maximised state under "Geometry/<name>/" in
// the version-scoped settings, restored when they open and saved when they close.

#include <QtCore/QRect>
#include <QtCore/QString>

class QWidget;
class VersionedSettings;

// The settings prefix of a geometry name: "Geometry/<name>/", or "Geometry/" for no name.
QString widgetGeometryPrefix(const QString& name);
// Places the widget where it was last saved under the name, else at the default rectangle (an
// invalid one: its size hint centred on the anchor's, parent's or primary screen).
void restoreWidgetGeometry(VersionedSettings& settings, QWidget* widget, const QString& name, const QRect& defaultRect,
                           const QWidget* anchor = nullptr);
void saveWidgetGeometry(VersionedSettings& settings, const QWidget* widget, const QString& name);
