#pragma once
// Makes the fonts of touch interfaces available to the program's own rendering of interfaces:
// the fonts that come with the program, the interface fonts of the open project and font files
// the user picks for an interface. They are registered with Qt's application font database; the
// project's and the picked fonts are removed again when the project closes.
//
// One library exists per process (create, then instance); it runs on the GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <set>

class QWidget;

class InterfaceFontLibrary : public QObject {
    Q_OBJECT
public:
    // Font files larger than this are not read: no font a touch panel shows comes near it.
    static constexpr qint64 MaxFontFileBytes = 128 * 1024 * 1024;

    // Makes the library and registers every font of the folder, for the life of the process. A
    // second call does nothing.
    static void create(const QString& folder);
    // The library; ends the process when create was never called.
    static InterfaceFontLibrary& instance();

    // Registers the interface fonts of the current project whose family is not known yet.
    void registerProjectFonts();
    // Removes the fonts of the project and the picked files.
    void unregisterProjectFonts();

    // Lets the user pick a font file; true when path and family both hold text afterwards.
    bool chooseFontFile(QString& path, QString& family);

    // The two questions chooseFontFile asks: which file (empty when cancelled), and which family
    // of a file with several (false when cancelled).
    struct Choosers {
        std::function<QString(QWidget* parent)> file;
        std::function<bool(QWidget* parent, const QString& path, const QStringList& families, QString* family)> family;
    };
    static Choosers dialogChoosers();
    bool chooseFontFile(QString& path, QString& family, const Choosers& choosers);

    // The application font ids registered for the project and picked files.
    const std::set<int>& registeredFontIds() const { return m_fontIds; }

    // Registers one font file with the application font database: only a regular file no larger
    // than MaxFontFileBytes is read. The font id, or -1 when the file is unreadable or no font.
    static int addFontFile(const QString& path);

private:
    explicit InterfaceFontLibrary(const QString& folder);

    std::set<int> m_fontIds;
};
