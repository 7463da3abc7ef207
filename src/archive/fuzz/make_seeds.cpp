// Writes the seed files of the stream-reader fuzz targets: make_seeds <binary folder> <xml folder>.

#include "FuzzClasses.h"
#include "archive/BinaryStream.h"
#include "archive/TextStream.h"

#include <QtCore/QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <binary seed folder> <xml seed folder>\n", argv[0]);
        return 2;
    }
    ArchiveFuzz::registerClasses();
    const QDir binary(QString::fromLocal8Bit(argv[1]));
    const QDir xml(QString::fromLocal8Bit(argv[2]));
    const QByteArray header("header data");
    {
        BinaryOutStream out(780);
        out.open(binary.filePath(QStringLiteral("sample.molt")), &header);
        ArchiveFuzz::writeSample(out, true);
        out.close();
    }
    {
        BinaryOutStream out(700);
        out.open(binary.filePath(QStringLiteral("empty.molt")));
        out.close();
    }
    {
        TextOutStream out(780);
        out.open(xml.filePath(QStringLiteral("sample.moltt")), &header);
        ArchiveFuzz::writeSample(out, false);
        out.close();
    }
    {
        TextOutStream out(700);
        out.open(xml.filePath(QStringLiteral("empty.moltt")));
        out.close();
    }
    return 0;
}
