// Saves a project over and over until it is killed, as a program that dies while saving would.
// Arguments: the root of the working folders, the project file. The file must exist (a header of
// "TEST" and a 16-byte identity, then the folder's files as gzip-compressed tar). Each round
// rewrites "data/content.txt" as "version N" with a megabyte of noise beside it, and prints
// "saving N" before and "saved N" after the save.
#include "nimbet_core/WorkingFolder.h"
#include "nimbet_core/io/FileArchive.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>

#include <cstdio>

namespace {

class SavedProject : public WorkingFolder {
public:
    explicit SavedProject(QString root)
        : WorkingFolder(false, 6)
        , m_root(std::move(root))
    {
    }

    QUuid id;

    QUuid uuid() const override { return id; }
    QString rootFolder() const override { return m_root; }
    bool confirmBreakLock() override { return true; }
    bool writeHeader(QIODevice* device) override
    {
        return device->write("TEST") == 4 && device->write(id.toRfc4122()) == 16;
    }
    int readHeader(QIODevice* device, QString& error) override
    {
        const QByteArray bytes = device->read(20);
        if (bytes.size() < 20)
            return -2;
        if (!bytes.startsWith("TEST")) {
            error = QStringLiteral("not a test file");
            return -1;
        }
        id = QUuid::fromRfc4122(bytes.mid(4));
        return 20;
    }
    bool writeContents(QIODevice* device, int64_t& estimate, ProgressHandler*) override
    {
        FileArchive archive;
        if (!archive.open(FileArchive::Write, device, FileArchive::TarGzip))
            return false;
        const QFileInfoList entries =
            QDir(folderPath()).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& entry : entries) {
            if (entry.fileName() != QLatin1String(LockFileName) && !archive.addPath(entry.filePath()))
                return false;
        }
        estimate = archive.blockBytes();
        return archive.close();
    }

private:
    QString m_root;
};

bool writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString file = QString::fromLocal8Bit(argv[2]);
    SavedProject project(root);
    if (project.expand(file, nullptr) != WorkingFolder::Expanded) {
        std::printf("failed %s\n", project.errorString().toLocal8Bit().constData());
        return 1;
    }
    QByteArray noise(1 << 20, '\0');
    for (int round = 1;; ++round) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        if (!writeFile(project.folderPath() + QStringLiteral("/data/content.txt"), "version " + QByteArray::number(round))
            || !writeFile(project.folderPath() + QStringLiteral("/data/noise.bin"), noise))
            return 1;
        std::printf("saving %d\n", round);
        std::fflush(stdout);
        if (!project.save(file, nullptr)) {
            std::printf("failed %s\n", project.errorString().toLocal8Bit().constData());
            return 1;
        }
        std::printf("saved %d\n", round);
        std::fflush(stdout);
    }
}
