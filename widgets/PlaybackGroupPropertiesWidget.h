#pragma once
// The panel beside the playback group list: the user name and user number of the one selected
// group. Every committed edit is one undo command on the undo controller (a name of its own
// step each; consecutive new numbers of one group merge into one step); a refused edit is
// dropped silently and the number box goes back to the group's number. The panel follows the
// archive only through the change signals and created-object events its owner hands it, and
// while hidden it only notes that a refresh is due.

#include <QtWidgets/QWidget>

#include <boost/dynamic_bitset.hpp>

class ObjectCreatedEvent;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class UserNumberSpinBox;

namespace Archive {
class ArrayChangeSignal;
}

namespace Ui {

// The panel's form: "Name" and "Number" in a grid.
class PlaybackGroupPropertiesWidget {
public:
    QGridLayout* commonLayout = nullptr;
    QLabel* nameLabel = nullptr;
    QLineEdit* nameEdit = nullptr;
    QLabel* numberLabel = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    UserNumberSpinBox* numberEdit = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

} // namespace Ui

class PlaybackGroupPropertiesWidget : public QWidget, private Ui::PlaybackGroupPropertiesWidget {
public:
    using GroupIds = boost::dynamic_bitset<unsigned long>;
    static constexpr quint32 ArrayId = 54;
    static constexpr std::size_t SelectionBits = 100;

    explicit PlaybackGroupPropertiesWidget(QWidget* parent = nullptr);
    ~PlaybackGroupPropertiesWidget() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The groups the panel shows: nothing happens for the same set, else the fields refresh.
    void setSelection(const GroupIds& groups);
    const GroupIds& selection() const { return m_selection; }
    // A commit of the playback group array: deleted selected groups leave the selection, and a
    // change of a selected group refreshes the fields. Ids beyond the panel's bits are not its.
    void onArrayChanged(const Archive::ArrayChangeSignal& signal);
    // A new group that is the one selected takes the keyboard focus into the name field.
    void onObjectCreated(ObjectCreatedEvent& event);
    // Reloads both fields from the archive (only notes it while hidden).
    void refresh();
    bool isRefreshPending() const { return m_refreshPending; }

    void commitName();
    void commitNumber();

    QLineEdit* nameField() const { return nameEdit; }
    UserNumberSpinBox* numberField() const { return numberEdit; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The selected group when exactly one is selected, else -1.
    qint64 singleGroup() const;
    void resetNumber(quint32 group);
    void takeFocus();

    GroupIds m_selection;
    bool m_refreshPending = false;
};
