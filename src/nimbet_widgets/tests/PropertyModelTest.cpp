#include "nimbet_widgets/property/AbstractPropertyModel.h"
#include "nimbet_widgets/property/DeprecatedPropertyModel.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <map>

namespace {

// A model of three properties held in a map; unknown ids have no value.
class MapModel : public AbstractPropertyModel {
public:
    std::map<int, QVariant> values{{0, 1}, {5, QStringLiteral("five")}};
    QVariant value(int id) const override
    {
        const auto found = values.find(id);
        return found == values.end() ? QVariant() : found->second;
    }
    bool setValue(int id, const QVariant& v) override
    {
        if (!values.count(id))
            return false;
        values[id] = v;
        emitValueChanged(id);
        return true;
    }
    QList<int> propertyIds() const override { return {0, 5}; }
};

// A proxy that shows its source's texts in upper case.
class ShoutingProxy : public AbstractProxyPropertyModel {
public:
    QVariant value(int id) const override
    {
        const QVariant v = AbstractProxyPropertyModel::value(id);
        return v.typeId() == QMetaType::QString ? QVariant(v.toString().toUpper()) : v;
    }
};

class SizedModel : public Deprecated::AbstractPropertyModel {
public:
    SizedModel()
    {
        resizeProperties(4);
        setHasValue(1, true);
        setEditable(1, true);
    }
    QVariant value(int id) const override { return hasValue(id) ? QVariant(id * 10) : QVariant(); }
    Flags flags(int id) const override { return isEditable(id) ? Flags(Editable) : Flags(); }
    bool setValue(int id, const QVariant&) override
    {
        if (!isEditable(id))
            return false;
        emitValueChanged(id);
        return true;
    }
};

class PlainDeprecated : public Deprecated::AbstractPropertyModel {};

} // namespace

TEST(AbstractPropertyModel, ProxyForwardsAndRereadsThroughItself)
{
    ShoutingProxy proxy;
    EXPECT_FALSE(proxy.value(5).isValid());
    EXPECT_EQ(proxy.flags(5), AbstractPropertyModel::Flags());
    EXPECT_FALSE(proxy.setValue(5, 1));
    EXPECT_FALSE(proxy.applyDelta(5, 1));
    EXPECT_EQ(AbstractPropertyModel().flags(5), AbstractPropertyModel::Flags(3));

    MapModel source;
    proxy.setSourceModel(&source);
    proxy.setSourceModel(&source); // connected once
    QSignalSpy values(&proxy, &AbstractPropertyModel::valueChanged);
    QSignalSpy flags(&proxy, &AbstractPropertyModel::flagsChanged);
    EXPECT_TRUE(proxy.setValue(5, QStringLiteral("x")));
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values.at(0).at(0).toInt(), 5);
    EXPECT_EQ(values.at(0).at(1).toString(), QStringLiteral("X"));
    source.emitFlagsChanged(0);
    ASSERT_EQ(flags.count(), 1);
    EXPECT_EQ(flags.at(0).at(1).value<AbstractPropertyModel::Flags>(), AbstractPropertyModel::Flags(3));
    EXPECT_FALSE(proxy.value(77).isValid()); // an unknown id has no value
    EXPECT_TRUE(proxy.propertyIds().isEmpty()); // its own list, not the source's

    proxy.setSourceModel(nullptr);
    source.setValue(0, 2);
    EXPECT_EQ(values.count(), 1);
    EXPECT_FALSE(proxy.value(0).isValid());
}

TEST(DeprecatedPropertyModel, BitSetsCountAndGuardProperties)
{
    PlainDeprecated plain;
    EXPECT_EQ(plain.propertyCount(), 0);
    EXPECT_EQ(plain.flags(0), Deprecated::AbstractPropertyModel::Flags(3));

    SizedModel source;
    EXPECT_EQ(source.propertyCount(), 4);
    EXPECT_EQ(source.value(1).toInt(), 10);
    EXPECT_FALSE(source.value(2).isValid());
    EXPECT_FALSE(source.value(-1).isValid());
    EXPECT_FALSE(source.value(1000).isValid());

    Deprecated::AbstractProxyPropertyModel proxy;
    EXPECT_EQ(proxy.flags(1), Deprecated::AbstractPropertyModel::Flags());
    proxy.setSourceModel(&source);
    proxy.setSourceModel(&source);
    EXPECT_EQ(proxy.propertyCount(), 0);
    QSignalSpy values(&proxy, &Deprecated::AbstractPropertyModel::valueChanged);
    QSignalSpy flags(&proxy, &Deprecated::AbstractPropertyModel::flagsChanged);
    EXPECT_TRUE(proxy.setValue(1, 0));
    EXPECT_FALSE(proxy.setValue(2, 0));
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values.at(0).at(1).toInt(), 10);
    emit source.flagsChanged(1, Deprecated::AbstractPropertyModel::Flags());
    ASSERT_EQ(flags.count(), 1);
    EXPECT_EQ(flags.at(0).at(1).value<Deprecated::AbstractPropertyModel::Flags>(),
              Deprecated::AbstractPropertyModel::Flags(Deprecated::AbstractPropertyModel::Editable));
}
