#pragma once
// The widgets around the project's colour tags (array 59, at most 100):
//   ColourTagFilterSelectionWidget - a wrapped row of colour buttons, one per tag plus one for
//                                    "no tag", toggled to build a filter;
//   ColourTagPicker                - a combo box choosing the tag of the edited objects, with a
//                                    "Manage..." button that opens the tag manager in a popover;
//   ColourTagManagementWidget      - the tag manager: the tags, "New", "Delete" and an embedded
//                                    colour picker whose edits become undoable colour changes,
//                                    merged into one undo step while they follow each other
//                                    within five seconds;
//   ColourTagItemViewDelegate      - draws the manager's list items.
// All of them show the application's colour tag model through their own sorting proxy.

#include "archive/ObjectBase.h"
#include "editor/GatedEditor.h"
#include "nimbet_widgets/views/ShrinkWrappedListView.h"

#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>

#include <memory>

class BrevixAppEngine;
class BrevixPopoverWidgetDelegate;
class ColourButtonDelegate;
class ColourPickerWidget;
class ColourTagModel;
class ColourTagSortFilterModel;
class QAction;
class QComboBox;
class QToolButton;

class ColourTagFilterSelectionWidget : public ShrinkWrappedListView {
public:
    explicit ColourTagFilterSelectionWidget(ColourTagModel* model, QWidget* parent = nullptr);
    ~ColourTagFilterSelectionWidget() override;

    // The index's tag id (role 257) when it is valid and belongs to this widget's model; -1 for
    // the no-tag item and for any other index.
    int colourTagId(const QModelIndex& index) const;
    ColourTagSortFilterModel* filterModel() const { return m_proxy; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ColourButtonDelegate* m_delegate;
    ColourTagSortFilterModel* m_proxy;
};

class ColourTagItemViewDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    ~ColourTagItemViewDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class ColourTagManagementWidget : public QWidget {
public:
    enum GatedProperty { Colour = 0 };
    struct GatedValue {
        qint32 colourTagId = -1;
        QVariant value; // an RGBData
    };
    using Editor = GatedEditor<GatedProperty, GatedValue>;

    // The widget has no parent: it is shown as popover content.
    explicit ColourTagManagementWidget(BrevixAppEngine* engine);
    explicit ColourTagManagementWidget(ColourTagModel* model);
    ~ColourTagManagementWidget() override;

    // Makes the tag's row current and selected; -1 clears the selection.
    void selectColourTag(qint32 tagId);
    // The first selected row's tag id; -1 when nothing is selected.
    qint32 selectedColourTagId() const;
    void setupConnects();

    QAction* newAction() const { return m_new; }
    QAction* deleteAction() const { return m_delete; }
    ShrinkWrappedListView* listView() const { return m_list; }
    ColourPickerWidget* colourPicker() const { return m_picker; }
    ColourTagSortFilterModel* filterModel() const { return m_proxy; }
    // The edit gate between the picker and the undo stack (its timers drive the commits).
    Editor& gatedEditor() { return m_editor; }

private:
    void refreshPicker();
    void onColourChanged(const QVariant& colour);
    void commit(const GatedProperty& property, const GatedValue& value, quint32 sequence);

    QAction* m_new;
    QAction* m_delete;
    ColourTagSortFilterModel* m_proxy;
    ShrinkWrappedListView* m_list;
    ColourPickerWidget* m_picker;
    Editor m_editor;
};

class ColourTagPicker : public QWidget {
    Q_OBJECT
public:
    explicit ColourTagPicker(QWidget* parent = nullptr);
    ~ColourTagPicker() override;

    // Builds the combo box, the proxy and the "Manage..." button over the engine's colour tag
    // model, then connects them.
    void setup(BrevixAppEngine* engine);
    void setup(ColourTagModel* model);
    // Only the connections, for owners that built the widgets themselves.
    void setup(QComboBox* combo, QToolButton* manageButton, ColourTagModel* model);

    // Selects the tag's row (-1: the no-tag row), without emitting colourTagChanged.
    void setColourTagId(qint32 tagId);
    // State 2 selects the id's row, 0 the no-tag row, 1 (objects differ) leaves the combo empty.
    void setColourTag(qint32 tagId, int state);

    QComboBox* comboBox() const { return m_combo; }
    QToolButton* manageButton() const { return m_manage; }
    // The manager, once "Manage..." created it.
    ColourTagManagementWidget* manager() const { return m_manager.get(); }
    // Opens the manager in a popover below the button (what "Manage..." does).
    void showManager();

signals:
    void colourTagChanged(Archive::ObjectId colourTagId);

private:
    ColourTagModel* m_model = nullptr;
    QComboBox* m_combo = nullptr;
    QToolButton* m_manage = nullptr;
    ColourTagSortFilterModel* m_proxy = nullptr;
    std::unique_ptr<ColourTagManagementWidget> m_manager;
    std::unique_ptr<BrevixPopoverWidgetDelegate> m_popoverDelegate;
};
