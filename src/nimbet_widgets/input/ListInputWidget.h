#pragma once
// Edits a list of short single-line entries: an input line with an add button inside it above the
// list, each entry drawn with a remove icon at its right end. What an entry is, and how entries are
// judged, added, changed and removed, is decided by a ListInputDelegate the application derives
// for each kind of list; the entries live in the delegate's model.

#include <QtCore/QPointer>
#include <QtGui/QPixmap>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>

#include <functional>

class QAction;
class QLineEdit;
class ShrinkWrappedListView;

class ListInputDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ListInputDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // The model holding the entries.
    virtual QAbstractItemModel* model() const = 0;
    // The input line, also the editor of an entry.
    virtual QLineEdit* createInput(QWidget* parent) const;
    // Calls the reaction, in the receiver's context, whenever the input's content changes.
    virtual void connectInputChanged(QLineEdit* input, QObject* receiver, std::function<void()> reaction) const;
    virtual bool isInputAcceptable(QLineEdit* input) const = 0;
    // Adds the input's content and resets the input; whether it added.
    virtual bool addFromInput(QLineEdit* input) = 0;
    virtual bool removeItem(const QModelIndex& index) = 0;
    // Writes an edited entry back; whether it did.
    virtual bool setItemFromInput(QLineEdit* editor, const QModelIndex& index) const = 0;
    // Empties the input when the widget hides.
    virtual void resetInput(QLineEdit* input) const;

signals:
    void itemRemoved();

private:
    QPixmap m_removeIcon;
};

class ListInputWidget : public QWidget {
    Q_OBJECT
public:
    // The delegate is not owned.
    explicit ListInputWidget(ListInputDelegate* delegate, QWidget* parent = nullptr);

    QLineEdit* input() const { return m_input; }
    QAction* addAction() const { return m_addAction; }
    ShrinkWrappedListView* listView() const { return m_list; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void addFromInput();

    QPointer<ListInputDelegate> m_delegate;
    QAction* m_addAction;
    QLineEdit* m_input;
    ShrinkWrappedListView* m_list;
};
