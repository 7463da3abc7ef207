#pragma once
// Paints the items of a list as colour buttons: the item's colour (role 258, an RGBData), or the
// palette's button colour for the item standing for "no colour" (object id -1 in role 257).
// While the view has a selection, unselected items get a thicker border so that they look smaller.

#include <QtCore/QPointer>
#include <QtWidgets/QStyledItemDelegate>

#include <memory>

class ColourButton;
class QAbstractItemView;

class ColourButtonDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int ObjectIdRole = 257;
    static constexpr int ColourRole = 258;

    explicit ColourButtonDelegate(QAbstractItemView* view);
    ~ColourButtonDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The off-screen button, as the last paint left it.
    ColourButton* button() const { return m_button.get(); }

private:
    QPointer<QAbstractItemView> m_view;
    std::unique_ptr<ColourButton> m_button;
};
