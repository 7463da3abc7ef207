#pragma once
// A combo box whose drop-down is a search field above its items, filtered as the user types, for
// long item lists.

#include <QtWidgets/QComboBox>

class SearchField;
class ShrinkWrappedListView;
class QSortFilterProxyModel;

// The pop-up of a SearchableComboBox: a search field above the combo box's items, filtered as the
// user types.
class SearchableComboBoxPopup : public QWidget {
    Q_OBJECT
public:
    explicit SearchableComboBoxPopup(QComboBox* comboBox);

    void setShrinkWrapList(bool shrinkWrap);
    void setListSpacing(int spacing);

    SearchField* searchField() const { return m_searchField; }
    ShrinkWrappedListView* listView() const { return m_listView; }
    QSortFilterProxyModel* filterModel() const { return m_filter; }

signals:
    // An index of the combo box's own model.
    void itemSelected(const QModelIndex& index);

public slots:
    void setFilterText(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void chooseCurrent(bool requireSelectable);

    SearchField* m_searchField;
    ShrinkWrappedListView* m_listView;
    QSortFilterProxyModel* m_filter;
    QComboBox* m_comboBox;
};

class SearchableComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit SearchableComboBox(QWidget* parent = nullptr);

    // Both take effect when the pop-up is created, at the first opening.
    void setShrinkWrapPopupList(bool shrinkWrap) { m_shrinkWrapPopupList = shrinkWrap; }
    void setPopupListSpacing(int spacing) { m_popupListSpacing = spacing; }
    SearchableComboBoxPopup* popup() const { return m_popup; }

    void showPopup() override;
    void hidePopup() override;

public slots:
    void itemSelected(const QModelIndex& index);

private:
    SearchableComboBoxPopup* m_popup = nullptr;
    bool m_shrinkWrapPopupList = false;
    int m_popupListSpacing = 0;
};
