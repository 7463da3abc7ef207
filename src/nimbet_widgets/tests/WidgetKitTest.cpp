#include "nimbet_widgets/FontFamilyDialog.h"
#include "nimbet_widgets/RememberedFileDialog.h"

#include "testsupport/QtPrinters.h"
#include "testsupport/TempDir.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

TEST(FontFamilyDialog, OffersTheFamiliesOfTheFile)
{
    FontFamilyDialog dialog(QStringLiteral("/fonts/two.ttc"), {QStringLiteral("Alpha"), QStringLiteral("Alpha Mono")});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Font Family Picker"));
    EXPECT_EQ(dialog.label()->text(),
              QStringLiteral("The file /fonts/two.ttc contains multiple font families.\n\nPlease pick a font family."));
    ASSERT_EQ(dialog.comboBox()->count(), 2);
    EXPECT_EQ(dialog.chosenFamily(), QStringLiteral("Alpha"));
    dialog.comboBox()->setCurrentIndex(1);
    EXPECT_EQ(dialog.chosenFamily(), QStringLiteral("Alpha Mono"));

    QStringList buttons;
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        buttons << button->text();
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("OK")}));
}

TEST(RememberedFileDialog, StartsInTheRememberedFolderOrTheStandardOne)
{
    TestSupport::TempDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
    QCoreApplication::setOrganizationName(QStringLiteral("OrchelinTests"));
    QCoreApplication::setApplicationName(QStringLiteral("WidgetKit"));
    const QString key = QStringLiteral("File/LastTestFile");
    QSettings().remove(key);

    // Nothing remembered: the standard location plus the sub-folder, made when missing.
    const QString sub = QFileInfo(dir.path()).fileName() + QStringLiteral("/Interface/Fonts");
    const FileDialogMemory memory{key, QStandardPaths::TempLocation, sub};
    const QString start = rememberedFolder(memory);
    EXPECT_EQ(start, QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QLatin1Char('/') + sub);
    EXPECT_TRUE(QFileInfo(start).isDir());

    // A chosen file's folder is remembered; a cancelled dialog changes nothing.
    const QString chosen = dir.write(QStringLiteral("picked/font.ttf"), "x");
    rememberChosenFile(key, chosen);
    EXPECT_EQ(rememberedFolder(memory), dir.filePath(QStringLiteral("picked")));
    rememberChosenFile(key, QString());
    EXPECT_EQ(rememberedFolder(memory), dir.filePath(QStringLiteral("picked")));
    QSettings().remove(key);
}
