#include "model/WebInterfaceProperties.h"

#include "model/LegacyStreamedData.h"
#include "model/StreamSupport.h"

MODEL_REGISTER_CLASS(WebInterfaceProperties)

namespace {

// The id of the frame around each older web-interface entry's data.
constexpr int OldEntryFrame = 456;

void noteOldEntries(const InStream& in, bool any)
{
    if (const std::shared_ptr<LegacyStreamedData> legacy = legacyStreamedData(in))
        legacy->webInterface = any;
}

} // namespace

void WebInterfaceProperties::read(InStream& in)
{
    const quint16 version = in.version();
    useLuaParser = false;
    if (version > 368) {
        in >> useLuaParser;
    } else {
        if (version >= 300) {
            quint32 entries = 0;
            Model::readCounted(in, ClassCode::Map, [&](InStream& i) {
                QString key;
                QByteArray data;
                quint8 kind = 0;
                i >> key;
                i.openTag(OldEntryFrame);
                i >> data >> kind;
                i.closeTag(OldEntryFrame);
                ++entries;
            });
            quint8 trailing = 0;
            in >> trailing;
            noteOldEntries(in, entries != 0);
        } else if (version >= 8) {
            quint8 count = 0;
            in >> count;
            noteOldEntries(in, count != 0);
            for (quint8 i = 0; i < count; ++i) {
                QString key;
                in >> key;
                if (version > 16) {
                    QByteArray data;
                    in >> data;
                } else {
                    QString data;
                    in >> data;
                }
                quint8 kind = 0;
                in >> kind;
                in.checkRead();
            }
        }
        if (version >= 21)
            in >> useLuaParser;
    }
    in >> customParser;
    if (version <= 69) {
        QByteArray dropped;
        in >> dropped;
    }
}

void WebInterfaceProperties::write(OutStream& out) const
{
    out << useLuaParser << customParser;
}
