#pragma once
// The content of a popover in which the user picks one entry of a list, usually the type of a
// thing to create. The caller supplies any item model, whether a search field filters it and the
// data role whose value `activated` reports, opens the widget in a popover and listens to its
// signals. A press on an entry, or Return on the current entry, closes the popover first and
// then reports the entry, so that receivers may open the next popover at once.

#include <QtCore/QModelIndex>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>

class QAbstractItemModel;
class QSortFilterProxyModel;
class SearchField;
class ShrinkWrappedListView;

// Paints the row under the mouse with the highlight brush.
class TypePickerDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    ~TypePickerDelegate() override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

class TypePickerPopover : public QWidget {
    Q_OBJECT
public:
    // The widget has no parent: the popover showing it takes it.
    TypePickerPopover(QAbstractItemModel* model, bool searchable, int valueRole);
    ~TypePickerPopover() override;

    SearchField* searchField() const { return m_search; }
    ShrinkWrappedListView* listView() const { return m_list; }
    // The list's model: the text filter when searchable, else the caller's model.
    QAbstractItemModel* listModel() const;
    int valueRole() const { return m_valueRole; }

signals:
    // The value-role data of the activated row as an int (0 when it does not convert).
    void activated(int value);
    // The activated index of the list's model.
    void indexActivated(const QModelIndex& index);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void activate(const QModelIndex& index);
    void activateCurrent();
    // Moves the current row one up (or down); without a current row, to the last (first) row.
    void step(bool up);

    SearchField* m_search = nullptr;
    ShrinkWrappedListView* m_list = nullptr;
    QSortFilterProxyModel* m_filter = nullptr;
    int m_valueRole;
};
