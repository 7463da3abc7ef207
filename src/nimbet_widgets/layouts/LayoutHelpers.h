#pragma once
// Free functions for building and rebuilding layouts: emptying a layout, the form look of
// two-column grids (label in column 0, field in column 1), lining up the label columns of several
// grids, margins, and the sizes a layout will actually give a widget.

#include <QtCore/QSize>

#include <vector>

class QGridLayout;
class QLayout;
class QWidget;

// Empties the layout: nested layouts are emptied and destroyed, widgets hidden, detached and
// deleted at the next event-loop turn.
void clearLayout(QLayout* layout);
// Right-aligns (and vertically centres) the labels in column 0 that do not span both columns.
void alignFormLabelsRight(QGridLayout* grid);
// Left-aligns the non-expanding fields of column 1 and gives column 1 the stretch.
void alignFormFields(QGridLayout* grid);
// An expanding spacer in a new row under the form.
void addFormStretchRow(QGridLayout* grid);
// Gives every grid's column 0 the widest first label (at least startWidth) as its minimum width
// and returns that width, so later grids can be lined up with these.
int alignFormLabels(const std::vector<QGridLayout*>& grids, int startWidth = 0);
void setUniformMargins(QWidget* widget, int margin);
void setUniformMargins(QLayout* layout, int margin);
void removeMargins(QLayout* layout);
// A hidden widget keeps its place in the layout.
void retainSizeWhenHidden(QWidget* widget);
// The smallest and largest size a layout will give the widget, from its hints, limits and policy.
QSize effectiveMinimumSize(const QWidget* widget);
QSize effectiveMaximumSize(const QWidget* widget);
