#pragma once
// A line edit with an add button above a list whose rows carry a delete icon. The base class owns
// the widgets and the interaction; a subclass says what adding, removing and renaming an item
// means (usually by pushing undo commands).

#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>

#include <QtGui/QPixmap>

class QAbstractItemModel;
class QAction;
class QLineEdit;
class QValidator;
class ShrinkWrappedListView;

// Draws each row's text with the delete icon at its right end and reports presses on the icon.
// In-place edits are reported, never written into the model.
class EditableListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int IconSize = 16;
    static constexpr int IconMargin = 3;

    explicit EditableListDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // The 19 x 19 square at the row's top right that deletes the row.
    static QRect deleteRect(const QRect& row);

signals:
    void deleteButtonPressed(const QModelIndex& index);
    void textChanged(const QModelIndex& index, const QString& text);

private:
    QPixmap m_deleteIcon;
};

class AbstractEditableList : public QWidget {
    Q_OBJECT
public:
    explicit AbstractEditableList(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model);
    void setPlaceholderText(const QString& text);
    // Not owned.
    void setValidator(const QValidator* validator);
    void setItemsEditable(bool editable);
    // The text is not empty and, with a validator, acceptable as a whole.
    bool canAdd() const;

    QLineEdit* lineEdit() const { return m_lineEdit; }
    QAction* addAction() const { return m_addAction; }
    ShrinkWrappedListView* listView() const { return m_list; }
    EditableListDelegate* delegate() const { return m_delegate; }

protected:
    virtual void addItem(const QString& text) = 0;
    virtual void removeItem(const QModelIndex& index) = 0;
    // An in-place edit committed with a non-empty text; nothing by default.
    virtual void editItem(const QModelIndex& index, const QString& text);

private:
    void add();
    void updateAddAction();

    QAction* m_addAction;
    const QValidator* m_validator = nullptr;
    QLineEdit* m_lineEdit;
    ShrinkWrappedListView* m_list;
    EditableListDelegate* m_delegate;
};
