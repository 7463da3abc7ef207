// Feeds arbitrary text to the XML stream reader as a stream file: the header lines, then objects
// read through the class registry as the array files are.

#include "FuzzClasses.h"
#include "archive/TextStream.h"

#include <QtCore/QTemporaryFile>

#include <cstdint>
#include <cstdlib>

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
        TextInStream in;
        QByteArray header;
        in.open(file->fileName(), 780, &header);
        ArchiveFuzz::readObjects(in);
    } catch (const std::exception&) {
    }
    return 0;
}
