#include "nimbet_widgets/input/ListInputWidget.h"

#include "nimbet_widgets/views/ShrinkWrappedListView.h"
#include "painting/DpiScaled.h"

#include <QtGui/QAction>
#include <QtGui/QFontMetricsF>
#include <QtGui/QIcon>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {
int iconSize()
{
    return dpiScaled(16);
}

int iconMargin()
{
    return dpiScaled(3);
}

// Text drawn from this far inside the entry's left edge.
constexpr int TextIndent = 5;
} // namespace

ListInputDelegate::ListInputDelegate(QObject* parent)
    : QStyledItemDelegate(parent),
      m_removeIcon(QIcon(QStringLiteral("vlmr:/icons/remove.svg"))
                       .pixmap(QSize(iconSize(), iconSize()), QIcon::Normal, QIcon::Off))
{
}

void ListInputDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant display = index.data(Qt::DisplayRole);
    if (!display.canConvert<QString>())
        return;
    const int s = iconSize();
    const int m = iconMargin();
    const QRect& r = option.rect;
    const QRect textRect(QPoint(r.left() + TextIndent, r.top()), QPoint(r.right() - m - s, r.bottom()));
    const QString text =
        QFontMetrics(option.font).elidedText(display.toString(), Qt::ElideMiddle, std::max(0, textRect.width()));
    painter->save();
    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->drawPixmap(r.width() - s - m, r.top() + m, m_removeIcon);
    painter->restore();
}

QSize ListInputDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int s = iconSize();
    const int m = iconMargin();
    const double advance = QFontMetricsF(option.font).horizontalAdvance(index.data(Qt::DisplayRole).toString());
    return {int(advance + s + 2 * m), s + 2 * m};
}

QWidget* ListInputDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    return createInput(parent);
}

void ListInputDelegate::setModelData(QWidget* editor, QAbstractItemModel* itemModel, const QModelIndex& index) const
{
    if (itemModel != model())
        return;
    if (auto* input = qobject_cast<QLineEdit*>(editor))
        setItemFromInput(input, index);
}

bool ListInputDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    const int s = iconSize();
    const int m = iconMargin();
    const QRect hit(option.rect.width() - s - m, option.rect.top(), s + m, s + m);
    const QPointF position = static_cast<QMouseEvent*>(event)->position();
    if (!hit.contains(QPoint(int(std::round(position.x())), int(std::round(position.y())))))
        return false;
    const bool removed = removeItem(index);
    if (removed)
        emit itemRemoved();
    return removed;
}

QLineEdit* ListInputDelegate::createInput(QWidget* parent) const
{
    return new QLineEdit(parent);
}

void ListInputDelegate::connectInputChanged(QLineEdit* input, QObject* receiver, std::function<void()> reaction) const
{
    connect(input, &QLineEdit::textChanged, receiver, [reaction = std::move(reaction)] { reaction(); });
}

void ListInputDelegate::resetInput(QLineEdit*) const {}

ListInputWidget::ListInputWidget(ListInputDelegate* delegate, QWidget* parent)
    : QWidget(parent), m_delegate(delegate),
      m_addAction(new QAction(QIcon(QStringLiteral("vlmr:/icons/add.svg")), QString(), this)),
      m_input(delegate->createInput(this)), m_list(new ShrinkWrappedListView(this))
{
    m_addAction->setEnabled(false);
    m_input->addAction(m_addAction, QLineEdit::TrailingPosition);
    m_input->setFocus();

    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setItemDelegate(delegate);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    m_list->setModel(delegate->model());

    delegate->connectInputChanged(m_input, this, [this] {
        if (m_delegate)
            m_addAction->setEnabled(m_delegate->isInputAcceptable(m_input));
    });
    connect(m_input, &QLineEdit::returnPressed, this, &ListInputWidget::addFromInput);
    connect(m_addAction, &QAction::triggered, this, &ListInputWidget::addFromInput);
    connect(delegate, &ListInputDelegate::itemRemoved, m_input, [this] { m_input->setFocus(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_input);
    layout->addWidget(m_list);
    const int margin = std::max(0, style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this));
    setContentsMargins(margin, margin, margin, margin);
    setTabOrder(m_input, m_list);
    setFocusPolicy(Qt::TabFocus);
    setFocusProxy(m_input);
}

void ListInputWidget::addFromInput()
{
    if (m_delegate && m_delegate->isInputAcceptable(m_input))
        m_delegate->addFromInput(m_input);
}

void ListInputWidget::hideEvent(QHideEvent* event)
{
    if (m_delegate)
        m_delegate->resetInput(m_input);
    QWidget::hideEvent(event);
}
