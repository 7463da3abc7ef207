#pragma once
// The one-line text of a real-time trigger's or condition's moments: common shapes (one time of
// day or hourly, on one date, on weekdays, on one weekday or every day) in a compact form,
// anything else in the mask's general form.

#include <QtCore/QString>

class DateTimeMask;

// «07:30:00 every day», «Hourly at 15m 00s on weekdays», «09:00:00 on Saturday», or the time
// and "on" with the date in the system locale's short format.
QString scheduleText(const DateTimeMask& mask);
