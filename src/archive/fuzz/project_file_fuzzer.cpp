// Feeds arbitrary bytes to the project file reader: the header, the build information, the
// migration manifest, and the archive after the header in each archive format, extracted into a
// scratch folder. A bad file must be refused, never crash, hang or write outside the folder.

#include "archive/project/ArchiveProject.h"
#include "archive/project/ProjectFileHeader.h"
#include "nimbet_core/io/FileArchive.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir scratch;
    if (!scratch.isValid())
        std::abort();
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);

    ProjectFileHeader header;
    QString error;
    const int length = header.read(&buffer, error);
    (void)BuildInfo::read(bytes);
    (void)MigrationManifest::read(bytes);

    const QString outer = scratch.filePath(QStringLiteral("outer"));
    const QString target = outer + QStringLiteral("/target");
    for (int format = FileArchive::TarGzip; format <= FileArchive::SevenZip; ++format) {
        QDir(outer).removeRecursively();
        QDir().mkpath(target);
        buffer.seek(length > 0 ? length : 0);
        FileArchive archive;
        if (archive.open(FileArchive::Read, &buffer, format))
            archive.extractAll(target);
        archive.close();
        // Nothing may appear beside the target folder.
        if (QDir(outer).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
            != QStringList{QStringLiteral("target")})
            std::abort();
    }
    return 0;
}
