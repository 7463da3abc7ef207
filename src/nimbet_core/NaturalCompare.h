#pragma once
// Natural-order comparison of texts (name2 sorts before name10), and the compact text form of a
// set of 16-bit numbers ("1-5, 7") with its parser.

#include <QtCore/QString>

#include <set>
#include <utility>
#include <vector>

enum NaturalCompareMode : int {
    NaturalCaseInsensitive = 0,
    NaturalCaseSensitive = 1,
    NaturalCaseInsensitiveThenCase = 2,
};

// -1, 0 or 1. A mode above 2 compares case-sensitively.
int naturalCompareWithMode(const QString& a, const QString& b, int mode);
int naturalCompare(const QString& a, const QString& b);
int naturalCompareNoCase(const QString& a, const QString& b);
int naturalCompareNoCaseFirst(const QString& a, const QString& b);

using NumberRange = std::pair<quint16, quint16>; // low, high
using NumberRangeList = std::vector<NumberRange>;
using NumberSet = std::set<quint16>;

// Reads "1-5, 7"; stops at the first bad part with *ok false, keeping the ranges before it.
NumberRangeList parseNumberRanges(const QString& text, bool* ok = nullptr);
NumberSet expandNumberRanges(const NumberRangeList& ranges);
QString numberRangesText(const NumberSet& numbers);
