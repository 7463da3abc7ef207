#pragma once
// Reads theme files: unpacks the archive's entries into a private temporary folder and reads the
// theme document, either as a summary (name and splash pictures, for listing) or in full into a
// theme, checking it against the format and the skin property catalogue. Images are renumbered
// in document order and every skin is completed with the catalogue keys it lacks. The first error
// stops the read; errorString() then gives its message.
//
// The theme's images point into the reader's temporary folder: a caller that keeps the theme
// moves the images into the project (importThemeImages) or keeps the reader alive.
//
// The archive is untrusted. Only entries with plain names (no folder separators, no "..", not
// absolute) are unpacked, and nothing is written or deleted outside the reader's own folder; the
// archive is read within limits of entries and bytes, so a decompression bomb is refused.
// Readers live on the GUI thread.

#include "nimbet_core/io/FileArchive.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QXmlStreamReader>
#include <QtGui/QImage>

#include <memory>
#include <set>

class InterfaceSkin;
class InterfaceTheme;
class QFile;
class SkinProperty;

struct ThemeSummary {
    QString name;
    QString path; // set once the file is open
    QImage landscapeSplash;
    QImage portraitSplash;
};

class InterfaceThemeReader : public QXmlStreamReader {
public:
    InterfaceThemeReader();
    ~InterfaceThemeReader();
    InterfaceThemeReader(const InterfaceThemeReader&) = delete;
    InterfaceThemeReader& operator=(const InterfaceThemeReader&) = delete;

    // Unpacks the file and opens its theme document (the first entry whose suffix is "xml").
    bool open(const QString& path);
    bool readSummary(const QString& path, ThemeSummary& summary);
    // The caller gives an empty theme.
    bool read(const QString& path, InterfaceTheme& theme);
    void closeDocument();

    // Empty when the folder could not be made.
    QString temporaryFolderPath() const;
    const QStringList& entryNames() const { return m_entryNames; }
    int version() const { return m_version; }

    // The readers alive.
    static int instanceCount();
    // The bounds within which a theme file is read.
    static FileArchive::Limits limits();
    // True for a name that can be unpacked into the reader's folder as it is.
    static bool isPlainEntryName(const QString& name);

private:
    enum class ImageKind { Splash, PageBackground, Icon, Control, Skin };

    bool readDocument(InterfaceTheme* theme, ThemeSummary* summary);
    void unpack();
    bool nextChild();
    // The extracted file of an entry the document names, or empty after raising the kind's error.
    QString entryFile(const QString& entry, ImageKind kind);
    void readThemeAttributes();
    void readSummaryContent(ThemeSummary& summary);
    void readThemeContent(InterfaceTheme& theme);
    int readOrientation() const;
    void readImageList(InterfaceTheme& theme, ImageKind kind);
    void readDefaultItemProperties(InterfaceTheme& theme);
    bool readDefaultItemProperty(QString& name, QVariant& value);
    QVariant readGradient();
    QVariant readTextStyle();
    void readSkinSet(InterfaceTheme& theme);
    void readSkin(InterfaceTheme& theme, InterfaceSkin& skin);
    std::unique_ptr<SkinProperty> readSkinProperty(InterfaceTheme& theme, int itemType);
    void readTransition(InterfaceSkin& skin);

    QString m_archivePath;
    QStringList m_entryNames;
    std::unique_ptr<QTemporaryDir> m_temporaryFolder;
    std::unique_ptr<QFile> m_document;
    int m_version = 0;
    // The entries unpacked by the current open.
    std::set<QString> m_unpacked;
};
