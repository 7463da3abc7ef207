#pragma once
// Display texts for durations: the clock form the views show ("01:02:03.45") and the unit form
// of descriptive texts ("1h 2m 5.68s"), plus helpers on durations counted in hundredths of a
// second. Everything here is a pure function of its arguments.

#include <QtCore/QString>

namespace Time {

// Clock form. precision is the number of fraction digits (1-3), or the frame rate when
// asFrames is set; compact leaves out leading fields that are zero.
QString millisecsToText(int ms, unsigned int precision, bool asFrames, bool compact);

// Unit form with days, hours, minutes and seconds, rounded to precision (0-2) decimals of a
// second; trailing zero digits are never written.
QString millisecsToExactText(int ms, unsigned int precision);

} // namespace Time

// Centisecond helpers (one hour is 360000 centiseconds).
int _hMSDToCentisecs(unsigned int hours, unsigned int minutes, unsigned int seconds,
                     unsigned int tenths);
void _centisecsToHMSD(int cs, unsigned int& hours, unsigned int& minutes, unsigned int& seconds,
                      unsigned int& tenths);
QString _centisecsToString(int cs);
// Reads "1h 2m 3" (seconds as a bare number at the end); at most one day; 0 when the text does
// not match.
int _stringToCentisecs(QString text);
