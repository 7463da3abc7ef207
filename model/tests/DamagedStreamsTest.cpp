// Every registered model class reads damaged streams (cut short, or random bytes) at a range of
// versions without crashing, hanging or allocating without bound: a read either finishes or
// throws. Each class's default object, and every object such a read filled, also goes through
// the XML form and comes back the same: both forms hold every stored type.

#include "model/ArchiveTypes.h"

#include "ModelTestSupport.h"

#include <QtCore/QBuffer>

#include <iostream>
#include <random>

namespace {

// Writes the object in the XML form (framed as an array slot, then a marker), reads it back
// through the registry and writes what was read again; the two texts, or the failure's text.
// The texts are compared rather than binary bytes because the XML form, like its stored files,
// does not tell a null text from an empty one; any value lost or changed shows in the text.
std::string xmlRoundTrip(const Archive::ObjectBase& object, QByteArray& written, QByteArray& rewritten)
{
    const auto store = [](const Archive::ObjectBase& o) {
        return ModelTest::Stored(ModelTest::Form::Xml, CurrentStreamVersion, [&](OutStream& out) {
            Model::writeObject(out, &o);
            out << quint32(0x5EA1);
        });
    };
    return ModelTest::failureText([&] {
        const ModelTest::Stored stored = store(object);
        written = stored.data();
        stored.read([&](InStream& in) {
            const int id = in.peekTag();
            std::unique_ptr<Archive::ObjectBase> made(Archive::createObject(quint32(id)));
            in.openTag(id);
            made->read(in);
            in.closeTag(id);
            quint32 marker = 0;
            in >> marker;
            in.checkRead();
            if (marker != 0x5EA1)
                throw std::runtime_error("the object was not read to its end");
            rewritten = store(*made).data();
        });
    });
}

// Texts that the binary form carries but the XML form refuses with a clear error rather than
// storing them changed: random bytes make them, a program does not.
bool refusedByTheXmlForm(const std::string& failure)
{
    return failure == "Unable to store a text that is not valid UTF-16"
           || failure.starts_with("Unable to store a date and time ")
           || failure.starts_with("Unable to store a variant of type ");
}

TEST(DamagedStreams, EveryClassReadsRandomAndCutShortBytesSafely)
{
    int classes = 0;
    int readsThatFinished = 0;
    int filledThroughXml = 0;
    const quint16 versions[] = {0, 22, 61, 102, 119, 176, 299, 300, 551, 609, 780, 781};
    for (const Model::TypeEntry& e : Model::typeEntries()) {
        if (e.abstract || !Model::isTypeBuilt(e.id))
            continue;
        SCOPED_TRACE(e.id);
        ++classes;
        {
            const std::unique_ptr<Archive::ObjectBase> plain(Archive::createObject(e.id));
            QByteArray written, rewritten;
            EXPECT_EQ(xmlRoundTrip(*plain, written, rewritten), "no exception") << "default object";
            // A read may complete what a fresh object leaves out (a timeline's first row, an
            // image's digest): what comes back through the XML form must be what comes back
            // through the binary form.
            std::unique_ptr<Archive::ObjectBase> binaryCopy(Archive::createObject(e.id));
            const std::string binaryFailure = ModelTest::failureText([&] {
                QByteArray bytes = ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { plain->write(out); });
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::ReadOnly);
                BinaryInStream in;
                in.setDevice(&buffer);
                in.setVersion(CurrentStreamVersion);
                binaryCopy->read(in);
                in.checkRead();
            });
            ASSERT_EQ(binaryFailure, "no exception") << "default object, binary form";
            QByteArray binaryWritten, binaryRewritten;
            EXPECT_EQ(xmlRoundTrip(*binaryCopy, binaryWritten, binaryRewritten), "no exception")
                << "default object read back";
            EXPECT_EQ(rewritten.toStdString(), binaryWritten.toStdString()) << "default object";
            EXPECT_EQ(binaryRewritten.toStdString(), binaryWritten.toStdString()) << "default object read back";
        }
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
                if (failure != "no exception")
                    continue;

                // The same object through the XML form.
                QByteArray xmlWritten, xmlRewritten;
                const std::string xmlFailure = xmlRoundTrip(*object, xmlWritten, xmlRewritten);
                if (refusedByTheXmlForm(xmlFailure))
                    continue;
                EXPECT_EQ(xmlFailure, "no exception") << "XML, version " << version << " bytes " << bytes.toHex().toStdString();
                EXPECT_EQ(xmlRewritten.toStdString(), xmlWritten.toStdString())
                    << "XML, version " << version << " bytes " << bytes.toHex().toStdString();
                ++filledThroughXml;
            }
        }
    }
    // The inputs reach past the first fields of many classes.
    EXPECT_GT(readsThatFinished, classes * 5) << classes << " classes";
    EXPECT_GT(filledThroughXml, readsThatFinished * 3 / 4);
    std::cout << classes << " classes, " << readsThatFinished << " reads finished, " << filledThroughXml
              << " of them through the XML form\n";
}

} // namespace
