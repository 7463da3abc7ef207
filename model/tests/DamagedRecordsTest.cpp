// Cut-off and corrupted streams of the project objects give a stream error, never a crash, a
// hang or an unbounded allocation.
#include "model/Composition.h"
#include "model/DaliTestSchedule.h"
#include "model/Layout.h"
#include "model/ProjectProperties.h"
#include "model/RemoteDevice.h"
#include "model/Tags.h"

#include "ModelTestSupport.h"
#include "archive/BinaryStream.h"

#include <QtCore/QBuffer>

#include <functional>
#include <memory>
#include <vector>

using ModelTest::Form;
using ModelTest::Stored;

namespace {

std::vector<std::unique_ptr<Archive::ObjectBase>> samples()
{
    std::vector<std::unique_ptr<Archive::ObjectBase>> objects;
    auto composition = std::make_unique<Composition>();
    composition->addContentTarget(2, QSize(8, 4), QPointF(1, 1));
    composition->getContentTarget(2)->mask.kind = OutputMask::ImageMask;
    composition->getContentTarget(2)->mask.image = Image(8, 4, Image::FormatGrey8);
    objects.push_back(std::move(composition));
    auto adjustment = std::make_unique<Adjustment>();
    adjustment->size = QSize(3, 3);
    adjustment->mask.kind = OutputMask::Parameters;
    objects.push_back(std::move(adjustment));
    auto layout = std::make_unique<Layout>();
    layout->properties().backgroundElements = {1, 2, 3};
    objects.push_back(std::move(layout));
    auto properties = std::make_unique<ProjectProperties>();
    properties->setSecurePassword(QStringLiteral("pw"));
    objects.push_back(std::move(properties));
    auto provenance = std::make_unique<ProjectProvenance>();
    provenance->addRevision({SoftwareVersion(1, 2, 3), QStringLiteral("r"), 780, QStringLiteral("p")});
    objects.push_back(std::move(provenance));
    for (quint8 type : {101, 104, 105, 106, 110, 112, 117}) {
        auto device = std::make_unique<RemoteDevice>(RDKey{type, 1});
        device->setSerialNumber(QStringLiteral("S"), 2);
        objects.push_back(std::move(device));
    }
    auto opening = std::make_unique<OpeningTimesTagSet>();
    opening->addPeriod(1, QTime(8, 0), 1, QTime(18, 0));
    opening->tags = {1, 2};
    objects.push_back(std::move(opening));
    auto days = std::make_unique<DaysOfWeekTag>();
    days->setDay(3, true);
    objects.push_back(std::move(days));
    auto complex = std::make_unique<ComplexScheduleTag>();
    complex->autoScheduleIds = {1, 2, 3};
    objects.push_back(std::move(complex));
    return objects;
}

// Reads the bytes as an array slot; true when the read went through.
bool readSlot(const QByteArray& bytes)
{
    const Stored stored(Form::Binary, CurrentStreamVersion,
                        [&](OutStream& out) { out.writeRawData(bytes.constData(), bytes.size()); });
    try {
        stored.readSlot();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

TEST(DamagedRecords, CutOffStreamsAreRefused)
{
    for (const auto& object : samples()) {
        SCOPED_TRACE(object->typeId());
        const QByteArray whole = ModelTest::emitted(CurrentStreamVersion,
                                                    [&](OutStream& out) { Model::writeObject(out, object.get()); });
        ASSERT_TRUE(readSlot(whole));
        for (qsizetype length = 0; length < whole.size(); ++length)
            EXPECT_FALSE(readSlot(whole.left(length))) << "cut at " << length;
    }
}

TEST(DamagedRecords, CorruptedBytesNeverCrash)
{
    // Every byte in turn set to 0xFF and to 0x7F: counts and sizes become huge, kinds unknown.
    for (const auto& object : samples()) {
        SCOPED_TRACE(object->typeId());
        const QByteArray whole = ModelTest::emitted(CurrentStreamVersion,
                                                    [&](OutStream& out) { Model::writeObject(out, object.get()); });
        for (qsizetype i = 2; i < whole.size(); ++i) {
            for (char value : {char(0xFF), char(0x7F)}) {
                QByteArray damaged = whole;
                damaged[i] = value;
                QBuffer buffer;
                buffer.setData(damaged);
                buffer.open(QIODevice::ReadOnly);
                BinaryInStream in;
                in.setDevice(&buffer);
                in.setVersion(CurrentStreamVersion);
                try {
                    const int id = in.peekTag();
                    std::unique_ptr<Archive::ObjectBase> made(Archive::createObject(quint32(id)));
                    in.openTag(id);
                    made->read(in);
                    in.closeTag(id);
                    in.checkRead();
                } catch (const std::exception&) {
                }
            }
        }
    }
}

} // namespace
