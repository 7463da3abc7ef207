#include "widgets/ColourButtonDelegate.h"

#include "nimbet_widgets/colour/ColourButton.h"

#include <QtCore/QItemSelectionModel>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QAbstractItemView>

ColourButtonDelegate::ColourButtonDelegate(QAbstractItemView* view)
    : QStyledItemDelegate(view), m_view(view), m_button(std::make_unique<ColourButton>())
{
    m_button->setCheckable(true);
    // Never shown: give it its preferred size, the size it is rendered at.
    m_button->resize(m_button->sizeHint());
}

ColourButtonDelegate::~ColourButtonDelegate() = default;

void ColourButtonDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    RGBData colour; // the mixed value unless the item gives a colour
    if (index.data(ObjectIdRole).toInt() == -1) {
        const QColor button = option.palette.color(QPalette::Button);
        if (button.isValid())
            colour = RGBData(quint8(button.red()), quint8(button.green()), quint8(button.blue()));
    } else {
        const QVariant value = index.data(ColourRole);
        if (value.metaType() == QMetaType::fromType<RGBData>())
            colour = value.value<RGBData>();
    }
    const bool selected = option.state & QStyle::State_Selected;
    const QItemSelectionModel* selection = m_view ? m_view->selectionModel() : nullptr;
    const bool viewHasSelection = selection && selection->hasSelection();

    m_button->setColour(colour);
    m_button->setChecked(selected);
    m_button->setBorderWidth(selected || !viewHasSelection ? 4 : 7);
    m_button->ensurePolished();
    QPixmap pixmap(m_button->size());
    pixmap.fill(Qt::transparent);
    m_button->render(&pixmap, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter->drawPixmap(option.rect, pixmap);
}

QSize ColourButtonDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return m_button->sizeHint();
}
