// Feeds arbitrary bytes to the binary stream reader as a stream file: the header checks, then
// objects read through the class registry as the array files are.

#include "FuzzClasses.h"
#include "archive/BinaryStream.h"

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
    return 0;
}
