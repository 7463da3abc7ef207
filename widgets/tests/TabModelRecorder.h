#pragma once
// Test helpers of the tab model tests: every signal of a model as one text, and the tab texts.

#include "widgets/BrevixTabBarModel.h"

#include <QtCore/QStringList>

#include <utility>

namespace TabTest {

// Every signal of a model as one text, in order.
class Recorder {
public:
    explicit Recorder(BrevixTabBarModel& model)
    {
        QObject::connect(&model, &BrevixTabBarModel::currentChanged, [this](int i) { log << QStringLiteral("current %1").arg(i); });
        QObject::connect(&model, &BrevixTabBarModel::tabCountChanged, [this] { log << QStringLiteral("count"); });
        QObject::connect(&model, &BrevixTabBarModel::tabMoved,
                         [this](int f, int t) { log << QStringLiteral("moved %1 %2").arg(f).arg(t); });
        QObject::connect(&model, &BrevixTabBarModel::tabTextChanged,
                         [this](int i, const QString& s) { log << QStringLiteral("text %1 %2").arg(i).arg(s); });
    }
    QStringList take() { return std::exchange(log, {}); }
    QStringList log;
};

inline QString texts(const BrevixTabBarModel& model)
{
    QString s;
    for (int i = 0; i < model.count(); ++i)
        s += model.tabText(i);
    return s;
}

} // namespace TabTest
