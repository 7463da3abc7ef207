// Node keys: their stored forms by version, the refused alternative, and what they say about
// the node they name.

#include "output/NodeKeyRecord.h"

#include "model/tests/ModelTestSupport.h"
#include "testsupport/Golden.h"
#include "model/vask/VaskProject.h"

#include <QtCore/QDebug>

#include <gtest/gtest.h>

namespace {

using ModelTest::Form;
using ModelTest::Stored;

NodeKey readKey(const Stored& stored)
{
    return stored.readFields<NodeKeyRecord>().key;
}

TEST(NodeKey, StoredFormsByVersion)
{
    for (const Form form : ModelTest::BothForms) {
        SCOPED_TRACE(ModelTest::formName(form));
        const Stored old(form, 760, [](OutStream& out) { out << quint8(7) << QStringLiteral("ABC"); });
        EXPECT_EQ(readKey(old), NodeKey::controller(7, QStringLiteral("ABC")));

        for (const NodeKey& key : {NodeKey(), NodeKey::controller(114, QStringLiteral("S-1")),
                                   NodeKey::device(3, QStringLiteral("X")), NodeKey::device(0xFFFF, {})}) {
            const NodeKeyRecord read = ModelTest::recordRoundTrip(NodeKeyRecord{key}, form);
            EXPECT_EQ(read.key, key);
            EXPECT_EQ(read.key.type().index(), key.type().index());
        }
    }
    EXPECT_BYTES_EQ(ModelTest::emitted(CurrentStreamVersion,
                                       [](OutStream& out) { NodeKeyRecord{NodeKey::device(3, QStringLiteral("X"))}.write(out); }),
                    TestSupport::hexBytes("01 0003 00000002 0058"));
    EXPECT_BYTES_EQ(ModelTest::emitted(CurrentStreamVersion,
                                       [](OutStream& out) { NodeKeyRecord{NodeKey::controller(7, QStringLiteral("A"))}.write(out); }),
                    TestSupport::hexBytes("00 07 00000002 0041"));
}

TEST(NodeKey, AnUnknownAlternativeIsAStreamError)
{
    const Stored bad(Form::Binary, CurrentStreamVersion, [](OutStream& out) { out << quint8(2) << quint16(3) << QStringLiteral("X"); });
    EXPECT_EQ(ModelTest::failureText([&] { readKey(bad); }), "Unhandled NodeKey::TypeVariant variant index");
    const Stored cut(Form::Binary, CurrentStreamVersion, [](OutStream& out) { out << quint8(1) << quint8(3); });
    EXPECT_NE(ModelTest::failureText([&] { readKey(cut); }), "no exception");
}

TEST(NodeKey, WhatAKeySaysAboutItsNode)
{
    EXPECT_TRUE(NodeKey().isNull());
    EXPECT_FALSE(NodeKey().hasDeviceType());
    EXPECT_FALSE(NodeKey::controller(255, QStringLiteral("S")).isNull());
    EXPECT_TRUE(NodeKey::device(0xFFFF).isNull());
    EXPECT_TRUE(NodeKey::device(0).hasDeviceType());

    struct Case {
        NodeKey key;
        bool shown;
        bool secondGroup;
        bool known;
    };
    const Case cases[] = {
        {NodeKey::controller(1), true, false, true},   {NodeKey::controller(7), false, true, true},
        {NodeKey::controller(10), false, true, true},  {NodeKey::controller(9), true, false, true},
        {NodeKey::controller(112), false, true, false}, {NodeKey::controller(114), true, true, false},
        {NodeKey::controller(119), true, false, false}, {NodeKey::controller(120), false, false, false},
        {NodeKey::device(3), true, false, true},        {NodeKey::device(6), true, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key.getTypeName().toStdString());
        EXPECT_EQ(k.key.isShownInNetworkView(), k.shown);
        EXPECT_EQ(k.key.isSecondGroupModel(), k.secondGroup);
        EXPECT_EQ(k.key.isControllerOrKnownDevice(), k.known);
    }

    const NodeKey pixel = NodeKey::device(1, QStringLiteral("PX9"));
    EXPECT_EQ(pixel.getTypeName(0), QStringLiteral("PixLite A4-S Mk3"));
    EXPECT_EQ(pixel.getTypeName(1), QStringLiteral("A4-S Mk3"));
    EXPECT_EQ(pixel.getDisplayName(1), QStringLiteral("A4-S Mk3 (PX9)"));
    EXPECT_EQ(pixel.getManufacturerName(), QStringLiteral("Advatek"));
    EXPECT_EQ(NodeKey::device(9).getTypeName(), QStringLiteral("???"));
    EXPECT_EQ(NodeKey::device(9).getManufacturerName(), QStringLiteral("???"));

    const NodeKey kvd = NodeKey::controller(1, QStringLiteral("K-1"));
    EXPECT_EQ(kvd.getDisplayName(0), kvd.getTypeName(0) + QStringLiteral(" (K-1)"));
    EXPECT_EQ(kvd.getTypeName(255), QStringLiteral("Controller"));
    EXPECT_EQ(NodeKey::controller(104).getTypeName(255), QStringLiteral("Device"));
    EXPECT_EQ(NodeKey::controller(200).getManufacturerName(), QStringLiteral("Unknown Manufacturer"));
    EXPECT_FALSE(kvd.getManufacturerName().isEmpty());
}

TEST(NodeKey, PasswordsStoredUnderNodeKeysNeverShowInClear)
{
    Vask::PasswordStore store;
    store.setCredentials(NodeKey::controller(1, QStringLiteral("K-1")), {QStringLiteral("admin"), QStringLiteral("s3cret!")});
    QString text;
    QDebug(&text) << store;
    EXPECT_FALSE(text.contains(QStringLiteral("s3cret!"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("K-1")));
    QString keyText;
    QDebug(&keyText) << NodeKey::device(3, QStringLiteral("X"));
    EXPECT_EQ(keyText.trimmed(), QStringLiteral("NodeKey(1:3, \"X\")"));
}

} // namespace
