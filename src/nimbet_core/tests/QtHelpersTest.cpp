#include "nimbet_core/LengthUnit.h"
#include "nimbet_core/SignalMapper.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Nimbet::LengthUnit;

TEST(LengthUnit, Vocabulary)
{
    struct Case { int unit; const char* name; QString symbol; double mmPerUnit; int decimals; };
    const Case cases[] = {
        {0, "None", QString(), 1, 0},
        {1, "Millimeters", QStringLiteral("mm"), 1, 0},
        {2, "Centimeters", QStringLiteral("cm"), 10, 1},
        {3, "Meters", QStringLiteral("m"), 1000, 3},
        {4, "Feet", QStringLiteral("ft"), 304.8, 2},
        {5, "Inches", QString(QChar(0x2033)), 25.4, 0},
        {6, "", QString(), 0, 0},
    };
    for (const Case& c : cases) {
        const auto unit = LengthUnit(c.unit);
        EXPECT_EQ(Nimbet::lengthUnitName(unit), QString::fromLatin1(c.name));
        EXPECT_EQ(Nimbet::lengthUnitSymbol(unit), c.symbol);
        EXPECT_DOUBLE_EQ(Nimbet::lengthToMillimeters(unit, 2.0), 2.0 * c.mmPerUnit) << c.unit;
        if (c.mmPerUnit != 0)
            EXPECT_NEAR(Nimbet::lengthFromMillimeters(unit, 2.0 * c.mmPerUnit), 2.0, 1e-12) << c.unit;
        else
            EXPECT_EQ(Nimbet::lengthFromMillimeters(unit, 5.0), 0.0);
        EXPECT_EQ(Nimbet::lengthUnitDecimals(unit), c.decimals);
    }
    EXPECT_NEAR(Nimbet::lengthFromMillimeters(LengthUnit::Feet, 1000), 3.2808, 1e-4);
    EXPECT_DOUBLE_EQ(Nimbet::lengthToMillimeters(LengthUnit::Inches, 1), 25.4);
}

TEST(LengthUnit, DefaultStrategy)
{
    Nimbet::DefaultLengthStrategy strategy(LengthUnit::Meters);
    int changes = 0;
    QObject::connect(&strategy, &Nimbet::LengthStrategy::unitChanged, [&] { ++changes; });
    EXPECT_FALSE(strategy.setUnit(LengthUnit::Meters));
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(strategy.setUnit(LengthUnit::Feet));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(strategy.unit(), LengthUnit::Feet);
    EXPECT_EQ(strategy.decimals(), 2);
    EXPECT_EQ(strategy.unitSymbol(), QStringLiteral("ft"));
}

TEST(SignalMapper, MapsSendersToValues)
{
    SignalMapper mapper;
    QList<QVariant> seen;
    QObject::connect(&mapper, &SignalMapper::mapped, [&](const QVariant& v) { seen.append(v); });
    auto first = std::make_unique<QObject>();
    auto second = std::make_unique<QObject>();
    for (QObject* button : {first.get(), second.get()})
        QObject::connect(button, &QObject::objectNameChanged, &mapper, qOverload<>(&SignalMapper::map));
    mapper.setMapping(first.get(), 1);
    mapper.setMapping(second.get(), 2);
    mapper.setMapping(second.get(), 3); // the first mapping stays

    second->setObjectName(QStringLiteral("clicked"));
    EXPECT_EQ(seen, QList<QVariant>{2});

    QObject* gone = second.get();
    second.reset();
    mapper.map(gone);
    EXPECT_EQ(seen, QList<QVariant>{2});

    mapper.map(first.get());
    EXPECT_EQ(seen, (QList<QVariant>{2, 1}));
    mapper.removeMapping(first.get());
    first->setObjectName(QStringLiteral("clicked"));
    EXPECT_EQ(seen.size(), 2);
}

TEST(ScopedConnection, DisconnectsWhenReplacedOrDestroyed)
{
    QObject source;
    int oldCalls = 0, newCalls = 0;
    auto holder = std::make_unique<ScopedConnection>(
        QObject::connect(&source, &QObject::objectNameChanged, [&] { ++oldCalls; }));
    source.setObjectName(QStringLiteral("a"));
    EXPECT_EQ(oldCalls, 1);

    *holder = QObject::connect(&source, &QObject::objectNameChanged, [&] { ++newCalls; });
    source.setObjectName(QStringLiteral("b"));
    EXPECT_EQ(oldCalls, 1);
    EXPECT_EQ(newCalls, 1);

    ScopedConnection& self = *holder;
    *holder = std::move(self);
    source.setObjectName(QStringLiteral("c"));
    EXPECT_EQ(newCalls, 2);

    ScopedConnection moved(std::move(*holder));
    holder.reset();
    source.setObjectName(QStringLiteral("d"));
    EXPECT_EQ(newCalls, 3);
    moved = ScopedConnection();
    source.setObjectName(QStringLiteral("e"));
    EXPECT_EQ(newCalls, 3);
}

} // namespace
