// The custom-property rows of the property panels offscreen: rows follow the model's names, values
// are shown without being sent back, and only a finished edit reaches the model.

#include "widgets/CustomPropertiesPropertyModel.h"
#include "widgets/ObjectCustomPropertiesWidget.h"

#include "nimbet_widgets/display/ElidedLabel.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

namespace {

// Records every setValue and otherwise behaves as the simple model.
class RecordingModel : public SimpleCustomPropertiesPropertyModel {
public:
    void setValue(const QString& name, const QString& value) override
    {
        calls << name + u'=' + value;
        SimpleCustomPropertiesPropertyModel::setValue(name, value);
    }
    QStringList calls;
};

QStringList rowNames(const ObjectCustomPropertiesWidget& widget)
{
    QStringList names;
    for (int i = 0; i < widget.rowCount(); ++i)
        names << widget.rowName(i);
    return names;
}

TEST(CustomPropertiesRows, RowsFollowTheNames)
{
    QWidget panel;
    auto* rows = new ObjectCustomPropertiesWidget(&panel);
    RecordingModel model;
    panel.show();
    EXPECT_FALSE(rows->isVisible());
    rows->setModel(&model);

    model.setNames({QStringLiteral("Room"), QStringLiteral("Floor"), QStringLiteral("Circuit")});
    EXPECT_EQ(rowNames(*rows), (QStringList{"Room", "Floor", "Circuit"}));
    EXPECT_TRUE(rows->isVisible());
    EXPECT_EQ(rows->rowEditor(1)->objectName(), QStringLiteral("custom.Floor"));
    EXPECT_EQ(rows->rowLabel(0)->alignment(), Qt::AlignRight | Qt::AlignVCenter);

    // A rename keeps the editor (and its text) of that row.
    QLineEdit* second = rows->rowEditor(1);
    second->setText(QStringLiteral("2nd"));
    emit model.namesChanged({QStringLiteral("Room"), QStringLiteral("Level"), QStringLiteral("Circuit")});
    EXPECT_EQ(rows->rowEditor(1), second);
    EXPECT_EQ(rows->rowName(1), QStringLiteral("Level"));
    EXPECT_EQ(second->text(), QStringLiteral("2nd"));

    model.setNames({});
    EXPECT_EQ(rows->rowCount(), 0);
    EXPECT_FALSE(rows->isVisible());
    EXPECT_TRUE(model.calls.isEmpty());
}

TEST(CustomPropertiesRows, ValuesAreShownNotSentBack)
{
    ObjectCustomPropertiesWidget rows;
    RecordingModel model;
    rows.setModel(&model);
    model.setNames({QStringLiteral("Room"), QStringLiteral("Floor")});
    emit model.valueChanged(QStringLiteral("Floor"), QStringLiteral("3"));
    emit model.valueChanged(QStringLiteral("Nowhere"), QStringLiteral("x"));
    EXPECT_EQ(rows.rowEditor(1)->text(), QStringLiteral("3"));
    EXPECT_EQ(rows.rowEditor(0)->text(), QString());
    EXPECT_TRUE(model.calls.isEmpty());

    // Unbinding empties the editors and keeps the rows; the old model no longer reaches them.
    rows.setModel(nullptr);
    EXPECT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.rowEditor(1)->text(), QString());
    emit model.valueChanged(QStringLiteral("Floor"), QStringLiteral("4"));
    EXPECT_EQ(rows.rowEditor(1)->text(), QString());

    // Binding again fills the existing rows from the model.
    model.setValue(QStringLiteral("Room"), QStringLiteral("Foyer"));
    model.calls.clear();
    rows.setModel(&model);
    EXPECT_EQ(rows.rowEditor(0)->text(), QStringLiteral("Foyer"));
    EXPECT_TRUE(model.calls.isEmpty());
}

TEST(CustomPropertiesRows, OnlyAFinishedEditCommits)
{
    ObjectCustomPropertiesWidget rows;
    RecordingModel model;
    rows.setModel(&model);
    model.setNames({QStringLiteral("Room"), QStringLiteral("Floor")});
    rows.show();
    rows.focusLastEditor(Qt::OtherFocusReason);
    QApplication::setActiveWindow(&rows);
    QTest::keyClicks(rows.rowEditor(1), QStringLiteral("12"));
    EXPECT_TRUE(model.calls.isEmpty());
    QTest::keyClick(rows.rowEditor(1), Qt::Key_Return);
    EXPECT_EQ(model.calls, QStringList{QStringLiteral("Floor=12")});
    EXPECT_TRUE(rows.lastEditorHasFocus());
    EXPECT_FALSE(rows.firstEditorHasFocus());
}

} // namespace
