#include "appengine/InterfaceFontLibrary.h"

#include "archive/ArchiveAccess.h"
#include "interface/InterfacePage.h"
#include "nimbet_core/Logging.h"
#include "nimbet_widgets/FontFamilyDialog.h"
#include "nimbet_widgets/RememberedFileDialog.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QFontDatabase>
#include <QtWidgets/QApplication>

namespace {
InterfaceFontLibrary* s_instance = nullptr;
}

void InterfaceFontLibrary::create(const QString& folder)
{
    if (s_instance == nullptr)
        s_instance = new InterfaceFontLibrary(folder);
}

InterfaceFontLibrary& InterfaceFontLibrary::instance()
{
    InterfaceFontLibrary* instance = s_instance;
    if (instance == nullptr)
        ::_gFatalError("Assert: 'instance' is FALSE", __LINE__, "appengine/interface_font_library");
    return *instance;
}

InterfaceFontLibrary::InterfaceFontLibrary(const QString& folder)
{
    // The program's own fonts stay registered for the life of the process; they are not recorded.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries)
        addFontFile(entry.absoluteFilePath());
}

int InterfaceFontLibrary::addFontFile(const QString& path)
{
    // A project names its font files, so the name may lead anywhere: to a folder, a device or a
    // file far larger than any font. Only a bounded regular file is read.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() > MaxFontFileBytes)
        return -1;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = file.read(MaxFontFileBytes + 1);
    if (data.isEmpty() || data.size() > MaxFontFileBytes)
        return -1;
    return QFontDatabase::addApplicationFontFromData(data);
}

void InterfaceFontLibrary::registerProjectFonts()
{
    Archive::ObjectArray* array = Archive::findArray(InterfaceFontArrayId);
    if (array == nullptr)
        return;
    Archive::ObjectIterator<InterfaceFont> fonts(Archive::ArrayPtr(array, false));
    while (fonts.next()) {
        const Archive::ConstObjectPtr<InterfaceFont> font = fonts.current();
        if (QFontDatabase::hasFamily(font->getFamily()))
            continue;
        const int id = addFontFile(font->getPath());
        if (id != -1)
            m_fontIds.insert(id);
    }
}

void InterfaceFontLibrary::unregisterProjectFonts()
{
    for (int id : m_fontIds)
        QFontDatabase::removeApplicationFont(id);
    m_fontIds.clear();
}

InterfaceFontLibrary::Choosers InterfaceFontLibrary::dialogChoosers()
{
    Choosers choosers;
    choosers.file = [](QWidget* parent) {
        return getOpenFileNameRemembered(parent, FileDialogMemory{QStringLiteral("File/LastInterfaceFont")}, QString(),
                                         tr("Choose a font file"), tr("Fonts (*.ttf *.ttc *.otf *.otc)"));
    };
    choosers.family = [](QWidget* parent, const QString& path, const QStringList& families, QString* family) {
        FontFamilyDialog dialog(path, families, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        *family = dialog.selectedFamily();
        return true;
    };
    return choosers;
}

bool InterfaceFontLibrary::chooseFontFile(QString& path, QString& family)
{
    return chooseFontFile(path, family, dialogChoosers());
}

bool InterfaceFontLibrary::chooseFontFile(QString& path, QString& family, const Choosers& choosers)
{
    QWidget* parent = QApplication::activeWindow();
    const QString chosen = choosers.file(parent);
    const int id = addFontFile(chosen);
    // A cancelled dialog or a file that is no font chooses nothing, whatever the caller held.
    if (id == -1)
        return false;
    path = chosen;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.size() == 1) {
        family = families.first();
    } else if (families.size() > 1) {
        QString picked;
        if (choosers.family(parent, chosen, families, &picked))
            family = picked;
    }
    // Removed again with the project's fonts.
    m_fontIds.insert(id);
    return !path.isEmpty() && !family.isEmpty();
}
