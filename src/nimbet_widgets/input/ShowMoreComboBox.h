#pragma once
// A combo box whose drop-down first lists only the primary items (chosen by a test function the
// owner supplies), with a "More..." button under the list that expands it to all items. Every
// time the drop-down closes it falls back to the short list.

#include <QtCore/QSortFilterProxyModel>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>

class QToolButton;
class QVBoxLayout;
class ShrinkWrappedListView;

class ShowMoreComboBoxFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    // True for a primary row (an index of the source model).
    using FilterFunction = bool (*)(const QModelIndex& sourceIndex);

    explicit ShowMoreComboBoxFilterModel(QObject* parent = nullptr);

    void setFilterFunction(FilterFunction function);
    FilterFunction filterFunction() const { return m_filterFunction; }
    void setShowAll(bool showAll);
    bool showAll() const { return m_showAll; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    FilterFunction m_filterFunction = nullptr;
    bool m_showAll = false;
};

class ShowMoreComboBoxPopup : public QFrame {
    Q_OBJECT
public:
    explicit ShowMoreComboBoxPopup(QComboBox* comboBox);

    void setModel(ShowMoreComboBoxFilterModel* model);
    void setCurrentSourceIndex(const QModelIndex& sourceIndex, QAbstractItemView::ScrollHint hint);
    void updatePopupGeometry();

    ShrinkWrappedListView* listView() const { return m_listView; }
    QToolButton* moreButton() const { return m_moreButton; }

signals:
    // An index of the combo box's own model.
    void itemSelected(const QModelIndex& index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showAll();

    ShrinkWrappedListView* m_listView;
    QVBoxLayout* m_layout;
    QToolButton* m_moreButton;
    ShowMoreComboBoxFilterModel* m_model = nullptr;
    QComboBox* m_comboBox;
};

class ShowMoreComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ShowMoreComboBox(QWidget* parent = nullptr);

    void setFilterFunction(ShowMoreComboBoxFilterModel::FilterFunction function);
    ShowMoreComboBoxFilterModel* filterModel() const { return m_filterModel; }
    ShowMoreComboBoxPopup* popup() const { return m_popup; }

    void showPopup() override;
    void hidePopup() override;

protected:
    virtual ShowMoreComboBoxPopup* createPopup();

private:
    void onItemSelected(const QModelIndex& index);

    ShowMoreComboBoxFilterModel* m_filterModel;
    ShowMoreComboBoxPopup* m_popup = nullptr;
};
