#pragma once
// The log lines of show control: trigger matches, conditions and actions (category 5) and the
// script API (category 6), at priority 130 + 8 × category + level through the core logger.
// Names and texts inserted into a line have every '%' doubled first (escapePercent).

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

void logMessage(int category, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The UTF-8 of the text with every '%' doubled.
QByteArray escapePercent(const QString& text);
