#pragma once
// The theme file: a gzip-compressed GNU tar archive ("wnt") holding one entry per theme image and,
// last, the theme document, an XML document named after the theme with ".xml". This unit holds
// the document's vocabulary, the document writer and the writer of whole theme files; the reader
// is InterfaceThemeReader.
//
// Entries, in order: "landscape_splash_image", "portrait_splash_image", "image_<k>" per page
// background image, "icon_<k>" per icon, "control_image_<k>" per control image, "skin_image_<k>"
// per skin image some skin property uses (ascending keys), then "<theme name>.xml".
//
// A written file always reads back: the document names only the images the archive holds (a
// splash image or a map image whose file cannot be read is left out of both), an image skin
// property whose value is an image path of the program's own (the clock's built-in faces) is left
// out so that the reader completes it from the default skin or the catalogue, and the document's
// entry name is made safe from the theme name.

#include "nimbet_core/Branding.h"
#include "interface/InterfaceTypes.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <map>

class Gradient;
class InterfaceTheme;
class QIODevice;
class QXmlStreamWriter;

// The extension of theme files, without the dot.
inline const QString THEME_FILE_EXTENSION = Branding::themeExtension;
// The root element of the theme document and its namespace.
inline const QString INTERFACE_THEME_TAG = QStringLiteral("Theme");
inline const QString INTERFACE_THEME_NAMESPACE = QStringLiteral("urn:orchelin:interface-theme");
// The document version the writer writes.
inline constexpr int InterfaceThemeDocumentVersion = 1;

// The easing curve names of skin transitions, both ways: "Linear" 0 ... "OutInBounce" 40, the
// numbers of QEasingCurve::Type. Built once, read-only afterwards.
struct EasingTypeNames {
    std::map<int, QString> byNumber;
    std::map<QString, int> byName;
    // -1 for a name that is not in the table (compared case-sensitively).
    int number(const QString& name) const;
    // Empty for a number outside the table.
    QString name(int number) const;
};
const EasingTypeNames& easingTypeNames();

// "Normal", "Outline", "Raised", "Sunken" to their values; 4 (no style) for any other text.
Interface::TextStyle textStyleFromName(const QString& name);

// Automatic formatting with an indent of 4 spaces.
void createThemeXmlWriter(QXmlStreamWriter& writer);
// The whole document into the device, which must be open for writing.
void writeThemeXml(QXmlStreamWriter& writer, QIODevice* device, const InterfaceTheme& theme);
// The children of the root element.
void writeThemeContent(QXmlStreamWriter& writer, const InterfaceTheme& theme);
void writeGradient(QXmlStreamWriter& writer, const Gradient& gradient);
void writeTextStyle(QXmlStreamWriter& writer, Interface::TextStyle style);

// The theme name made safe as a file name: no folder separators, no control characters, no
// runs of dots, no leading dot or space; "Theme" when nothing is left.
QString themeFileBaseName(const QString& themeName);
// The entry name of the theme document: themeFileBaseName + ".xml".
QString themeDocumentEntryName(const QString& themeName);

// Writes the theme file atomically (a temporary file beside the target, renamed over it). The
// images are read from their lookups' paths. Images whose files cannot be read are left out and
// listed in skipped (by entry name). False, with a reason in errorText and the target unchanged,
// when the file cannot be written.
bool writeThemeFile(const QString& filePath, const InterfaceTheme& theme, QString* errorText = nullptr,
                    QStringList* skipped = nullptr);
