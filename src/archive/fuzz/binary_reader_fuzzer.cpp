// Feeds arbitrary bytes to the binary stream reader as a stream file (the header checks, then
// objects read through the class registry as the array files are) and as a memory payload.

#include "FuzzClasses.h"
#include "archive/BinaryStream.h"

#include <QtCore/QBuffer>
#include <QtCore/QTemporaryFile>

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ArchiveFuzz::registerClasses();
    static QTemporaryFile* file = [] {
        auto* f = new QTemporaryFile;
        if (!f->open())
            std::abort();
        return f;
    }();
    file->resize(0);
    file->seek(0);
    file->write(reinterpret_cast<const char*>(data), qint64(size));
    file->flush();

    try {
        BinaryInStream in;
        QByteArray header;
        in.open(file->fileName(), 780, &header);
        ArchiveFuzz::readObjects(in);
    } catch (const std::exception&) {
    }

    // The same bytes as an in-memory payload (the clipboard's way): no header, and the data
    // stream's own default format.
    try {
        QBuffer buffer;
        buffer.setData(reinterpret_cast<const char*>(data), qsizetype(size));
        buffer.open(QIODevice::ReadOnly);
        BinaryInStream in;
        in.setDevice(&buffer);
        in.setVersion(0xFFFF);
        ArchiveFuzz::readObjects(in);
    } catch (const std::exception&) {
    }
    return 0;
}
