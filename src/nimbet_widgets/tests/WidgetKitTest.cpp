#include "nimbet_widgets/FontFamilyDialog.h"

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
    EXPECT_EQ(dialog.selectedFamily(), QStringLiteral("Alpha"));
    dialog.comboBox()->setCurrentIndex(1);
    EXPECT_EQ(dialog.selectedFamily(), QStringLiteral("Alpha Mono"));

    QStringList buttons;
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        buttons << button->text();
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("OK")}));
}
