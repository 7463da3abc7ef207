// Feeds arbitrary bytes to the readers of interface themes and skin sets, in the current form and
// in the old form that files theme images with a project load's legacy collector.

#include "archive/BinaryStream.h"
#include "interface/InterfaceTheme.h"
#include "model/LegacyStreamedData.h"

#include <QtCore/QBuffer>

#include <cstdint>

namespace {

template <class Read>
void readAll(const uint8_t* data, size_t size, quint16 version, Read read)
{
    try {
        QBuffer buffer;
        buffer.setData(reinterpret_cast<const char*>(data), qsizetype(size));
        buffer.open(QIODevice::ReadOnly);
        BinaryInStream in;
        in.setDevice(&buffer);
        in.setVersion(version);
        in.setContextValue(0, QVariant(quint32(4)));
        in.setContextValue(2, legacyStreamedDataValue(std::make_shared<LegacyStreamedData>()));
        read(in);
    } catch (const std::exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (quint16 version : {quint16(CurrentStreamVersion), quint16(694)}) {
        readAll(data, size, version, [](InStream& in) {
            InterfaceTheme theme;
            theme.read(in);
            // Whatever was read must be usable.
            for (const auto& [type, set] : theme.skinSets())
                theme.getDefaultSkin(type);
            theme.nextIconKey();
        });
    }
    readAll(data, size, CurrentStreamVersion, [](InStream& in) {
        InterfaceSkinSet set;
        set.read(in);
    });
    return 0;
}
