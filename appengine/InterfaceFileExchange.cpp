#include "appengine/InterfaceFileExchange.h"

#include "nimbet_core/VersionedSettings.h"
#include "archive/ArchiveAccess.h"
#include "interface/InterfaceConfiguration.h"
#include "util/interface/InterfaceStreamer.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QFileDialog>

#include <algorithm>
#include <exception>

ImportInterfaceConfigurationCommand::ImportInterfaceConfigurationCommand(const QString& path,
                                                                         const QString& workingFolderPath,
                                                                         QUndoCommand* parent)
    : SnapshotArchiveCommand(QStringLiteral("Import Interface"), parent)
    , m_path(path)
    , m_workingFolderPath(workingFolderPath)
{
}

void ImportInterfaceConfigurationCommand::edit()
{
    // The next interface number: one more than the highest the project has.
    quint32 number = 0;
    Archive::ObjectIterator<InterfaceConfiguration> it(Archive::getArrayInContext(InterfaceConfigurationArrayId));
    while (it.next())
        number = std::max(number, it.current()->getUserNumber());
    auto* configuration = new InterfaceConfiguration;
    configuration->setUserNumber(number + 1);
    Archive::ObjectPtr object(configuration);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(InterfaceConfigurationArrayId, id, object);
    InterfaceStreamer(m_workingFolderPath).read(m_path, *configuration);
    m_result = id;
}

bool exportInterfaceFile(const QString& path, quint32 interfaceId)
{
    QString error;
    const Archive::ConstObjectPtr<InterfaceConfiguration> configuration(
        Archive::getObject(InterfaceConfigurationArrayId, interfaceId));
    if (!configuration) {
        error = QStringLiteral("The interface no longer exists");
    } else {
        try {
            InterfaceStreamer().write(path, *configuration);
        } catch (const std::exception& e) {
            error = QString::fromLocal8Bit(e.what());
        }
    }
    if (error.isNull())
        return true;
    ArchiveCommand::presentError(QStringLiteral("Export error"), QStringLiteral("The interface could not be exported to:"),
                                 QDir::toNativeSeparators(path), error);
    return false;
}

QString chooseInterfaceExportFile(QWidget* parent)
{
    VersionedSettings* settings = VersionedSettings::instance();
    const QString folder = settings ? settings->value(QLatin1String(InterfaceFiles::ExportFolderKey)).toString() : QString();
    const QString filter = QStringLiteral("%1 (*.%2)").arg(QLatin1String(InterfaceFiles::FilterName),
                                                            QLatin1String(InterfaceFiles::Extension));
    QString path = QFileDialog::getSaveFileName(parent, QLatin1String(InterfaceFiles::ExportTitle), folder, filter);
    if (path.isEmpty())
        return path;
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + QLatin1String(InterfaceFiles::Extension);
    if (settings)
        settings->setValue(QLatin1String(InterfaceFiles::ExportFolderKey), QFileInfo(path).absolutePath());
    return path;
}

quint32 importInterfaceFile(const QString& path, const QString& workingFolderPath)
{
    auto* command = new ImportInterfaceConfigurationCommand(path, workingFolderPath);
    if (!UndoController::instance().push(command))
        return 0xFFFFFFFFu;
    return command->result();
}
