#pragma once
// Small helpers shared by the application's windows, views and style (and the recovery tool):
// keeping restored windows on a screen, blending colours, tool tips naming the shortcut, loading
// font files, and making a spin box's special-value text easy to overwrite.

#include <QtCore/QObject>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QKeySequence>

#include "nimbet_widgets/ToolTips.h"

class QAbstractSpinBox;
class QAction;
class QLayout;
class QLineEdit;
class QWidget;

// Leaves rect alone when it meets the available area of any screen; else centres it (same size)
// on the primary screen's available area.
void ensureRectOnScreen(QRect& rect);
// Shrinks rect to the available area of the widget's screen (the primary one for null) where it is
// larger, then centres it there.
void centreRectOnScreen(QRect& rect, const QWidget* widget);
// The colour a fraction t of the way from a to b; an invalid end fades the other in or out.
QColor blendColours(const QColor& a, const QColor& b, double t);
void setLayoutItemAlignment(QLayout* layout, QWidget* widget, Qt::Alignment alignment);
void loadApplicationFont(const QString& path);
void setWidgetPointSize(QWidget* widget, qreal pointSize);
void installSpecialValueTextSelector(QAbstractSpinBox* spinBox);

// The shortcuts of views with tabbed panes for their slots nextTab() and previousTab(). Alt+Tab
// belongs to the window manager on this platform, so the tabs switch with Ctrl+Tab.
const QKeySequence& nextTabKeySequence();
const QKeySequence& previousTabKeySequence();

// Selects all of a spin box's editor text on a click while the editor shows the special-value
// text, so that typing replaces it.
class SpecialValueTextSelector : public QObject {
public:
    explicit SpecialValueTextSelector(QAbstractSpinBox* spinBox);
    bool eventFilter(QObject* watched, QEvent* event) override;
    QLineEdit* lineEdit() const { return m_lineEdit; }

private:
    QAbstractSpinBox* m_spinBox;
    QLineEdit* m_lineEdit = nullptr;
};
