// Every class of the output model is made by the registry under its id, clones itself, and
// reads damaged streams (cut short or random) at a range of versions without crashing, hanging
// or allocating without bound: a read either finishes, and then writes what reads back, or
// throws.

#include "model/ArchiveTypes.h"

#include "model/tests/ModelTestSupport.h"

#include <QtCore/QBuffer>

#include <gtest/gtest.h>

#include <random>

namespace {

const quint32 OutputIds[] = {111, 189, 200, 336, 380, 447, 448, 500, 654, 670, 674, 692, 710};

TEST(OutputContract, EveryClassIsBuiltAndClones)
{
    for (const quint32 id : OutputIds) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(Model::isTypeBuilt(id));
        std::unique_ptr<Archive::ObjectBase> made(Archive::createObject(id));
        ASSERT_TRUE(made);
        EXPECT_EQ(made->typeId(), id);
        std::unique_ptr<Archive::ObjectBase> copy(made->clone());
        EXPECT_EQ(copy->typeId(), id);
        // A new object writes what reads back to the same bytes.
        const QByteArray bytes = ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { made->write(out); });
        const ModelTest::Stored stored(ModelTest::Form::Binary, CurrentStreamVersion,
                                       [&](OutStream& out) { out.writeRawData(bytes.constData(), bytes.size()); });
        std::unique_ptr<Archive::ObjectBase> again(Archive::createObject(id));
        stored.read([&](InStream& in) { again->read(in); });
        EXPECT_EQ(ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { again->write(out); }), bytes);
    }
}

TEST(OutputContract, DamagedStreamsFailCleanly)
{
    const quint16 versions[] = {0, 61, 99, 137, 185, 299, 603, 657, 690, 699, 712, 760, 780};
    for (const quint32 id : OutputIds) {
        SCOPED_TRACE(id);
        for (const quint16 version : versions) {
            std::mt19937 random(id * 65536u + version);
            for (int round = 0; round < 24; ++round) {
                QByteArray bytes(int(random() % 96), '\0');
                for (char& b : bytes)
                    b = char(random() & 0xFF);
                if (round % 3 == 0 && bytes.size() > 8)
                    bytes[0] = bytes[1] = bytes[2] = bytes[5] = bytes[6] = 0;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::ReadOnly);
                BinaryInStream in;
                in.setDevice(&buffer);
                in.setVersion(version);
                std::unique_ptr<Archive::ObjectBase> object(Archive::createObject(id));
                try {
                    object->read(in);
                    in.checkRead();
                } catch (const std::exception&) {
                    continue;
                }
                QByteArray written = ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { object->write(out); });
                std::unique_ptr<Archive::ObjectBase> again(Archive::createObject(id));
                const std::string failure = ModelTest::failureText([&] {
                    QBuffer back(&written);
                    back.open(QIODevice::ReadOnly);
                    BinaryInStream reread;
                    reread.setDevice(&back);
                    reread.setVersion(CurrentStreamVersion);
                    again->read(reread);
                    reread.checkRead();
                    if (!back.atEnd())
                        throw std::runtime_error("bytes left unread");
                });
                EXPECT_EQ(failure, "no exception") << "version " << version << " bytes " << bytes.toHex().toStdString();
            }
        }
    }
}

} // namespace
