// Every registered model class reads damaged streams (cut short, or random bytes) at a range of
// versions without crashing, hanging or allocating without bound: a read either finishes or
// throws.

#include "model/ArchiveTypes.h"

#include "ModelTestSupport.h"

#include <QtCore/QBuffer>

#include <iostream>
#include <random>

namespace {

TEST(DamagedStreams, EveryClassReadsRandomAndCutShortBytesSafely)
{
    int classes = 0;
    int readsThatFinished = 0;
    const quint16 versions[] = {0, 22, 61, 102, 119, 176, 299, 300, 551, 609, 780};
    for (const Model::TypeEntry& e : Model::typeEntries()) {
        if (e.abstract || !Model::isTypeBuilt(e.id))
            continue;
        SCOPED_TRACE(e.id);
        ++classes;
        for (const quint16 version : versions) {
            // Inputs of one class do not depend on which other classes exist.
            std::mt19937 random(e.id * 65536u + version);
            for (int round = 0; round < 12; ++round) {
                QByteArray bytes(int(random() % 48), '\0');
                for (char& b : bytes)
                    b = char(random() & 0xFF);
                // Some rounds start with small counts so that readers get past their first
                // fields.
                if (round % 3 == 0 && bytes.size() > 4)
                    bytes[0] = bytes[1] = bytes[2] = 0;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::ReadOnly);
                BinaryInStream in;
                in.setDevice(&buffer);
                in.setVersion(version);
                std::unique_ptr<Archive::ObjectBase> object(Archive::createObject(e.id));
                try {
                    object->read(in);
                    in.checkRead();
                } catch (const std::exception&) {
                    continue;
                }
                ++readsThatFinished;
                // What was read is written so that it reads back.
                QByteArray written;
                try {
                    written = ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { object->write(out); });
                } catch (const std::exception&) {
                    continue; // a class that cannot write what it read refuses clearly
                }
                std::unique_ptr<Archive::ObjectBase> again(Archive::createObject(e.id));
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
    // The inputs reach past the first fields of many classes.
    EXPECT_GT(readsThatFinished, classes * 5) << classes << " classes";
    std::cout << classes << " classes, " << readsThatFinished << " reads finished\n";
}

} // namespace
