#include "widgets/AbstractEditableList.h"

#include "nimbet_widgets/views/ShrinkWrappedListView.h"
#include "painting/DpiScaled.h"

#include <QtGui/QAction>
#include <QtGui/QFontMetricsF>
#include <QtGui/QIcon>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QValidator>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {
constexpr int TextIndent = 5;

int iconSpan()
{
    return dpiScaled(EditableListDelegate::IconSize + EditableListDelegate::IconMargin);
}
} // namespace

EditableListDelegate::EditableListDelegate(QObject* parent)
    : QStyledItemDelegate(parent),
      m_deleteIcon(QIcon(QStringLiteral("vlmr:/icons/remove.svg"))
                       .pixmap(QSize(dpiScaled(IconSize), dpiScaled(IconSize)), QIcon::Normal, QIcon::Off))
{
}

QRect EditableListDelegate::deleteRect(const QRect& row)
{
    const int span = iconSpan();
    return {row.right() + 1 - span, row.top(), span, span};
}

void EditableListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant display = index.data(Qt::DisplayRole);
    if (!display.isValid() || !display.canConvert<QString>())
        return;
    const QRect& r = option.rect;
    const QRect textRect(QPoint(r.left() + dpiScaled(TextIndent), r.top()), QPoint(r.right() - iconSpan(), r.bottom()));
    painter->save();
    painter->setPen(option.palette.color(option.palette.currentColorGroup(), QPalette::Text));
    const QString text =
        painter->fontMetrics().elidedText(display.toString(), Qt::ElideMiddle, std::max(0, textRect.width()));
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->drawPixmap(QPoint(r.right() + 1 - iconSpan(), r.top() + dpiScaled(IconMargin)), m_deleteIcon);
    painter->restore();
}

QSize EditableListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const double advance = QFontMetricsF(option.font).horizontalAdvance(index.data(Qt::DisplayRole).toString());
    return {int(advance) + dpiScaled(IconSize + 2 * IconMargin), dpiScaled(IconSize + 2 * IconMargin)};
}

void EditableListDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    auto* lineEdit = qobject_cast<QLineEdit*>(editor);
    if (!lineEdit || lineEdit->text().isEmpty())
        return;
    emit const_cast<EditableListDelegate*>(this)->textChanged(index, lineEdit->text());
}

bool EditableListDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                       const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    const QPointF position = static_cast<QMouseEvent*>(event)->position();
    if (!deleteRect(option.rect).contains(QPoint(int(std::round(position.x())), int(std::round(position.y())))))
        return false;
    emit deleteButtonPressed(index);
    return true;
}

AbstractEditableList::AbstractEditableList(QWidget* parent)
    : QWidget(parent), m_addAction(new QAction(QIcon(QStringLiteral("vlmr:/icons/add.svg")), QString(), this)),
      m_lineEdit(new QLineEdit(this)), m_list(new ShrinkWrappedListView(this)), m_delegate(new EditableListDelegate(m_list))
{
    m_addAction->setEnabled(false);
    m_lineEdit->addAction(m_addAction, QLineEdit::TrailingPosition);
    m_list->setItemDelegate(m_delegate);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_lineEdit);
    layout->addWidget(m_list);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    setFocusProxy(m_lineEdit);
    setTabOrder(m_lineEdit, m_list);

    connect(m_addAction, &QAction::triggered, this, &AbstractEditableList::add);
    connect(m_lineEdit, &QLineEdit::returnPressed, this, &AbstractEditableList::add);
    connect(m_lineEdit, &QLineEdit::textChanged, this, &AbstractEditableList::updateAddAction);
    connect(m_delegate, &EditableListDelegate::deleteButtonPressed, this,
            [this](const QModelIndex& index) { removeItem(index); });
    connect(m_delegate, &EditableListDelegate::textChanged, this,
            [this](const QModelIndex& index, const QString& text) { editItem(index, text); });
}

void AbstractEditableList::setModel(QAbstractItemModel* model) { m_list->setModel(model); }

void AbstractEditableList::setPlaceholderText(const QString& text) { m_lineEdit->setPlaceholderText(text); }

void AbstractEditableList::setValidator(const QValidator* validator)
{
    if (validator == m_validator)
        return;
    m_validator = validator;
    updateAddAction();
}

void AbstractEditableList::setItemsEditable(bool editable)
{
    m_list->setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                     : QAbstractItemView::NoEditTriggers);
}

bool AbstractEditableList::canAdd() const
{
    QString text = m_lineEdit->text();
    if (text.isEmpty())
        return false;
    if (!m_validator)
        return true;
    int position = 0;
    return m_validator->validate(text, position) == QValidator::Acceptable;
}

void AbstractEditableList::editItem(const QModelIndex&, const QString&) {}

void AbstractEditableList::add()
{
    const QString text = m_lineEdit->text();
    if (canAdd()) {
        addItem(text);
        m_lineEdit->clear();
    }
    m_lineEdit->setFocus(Qt::OtherFocusReason);
}

void AbstractEditableList::updateAddAction() { m_addAction->setEnabled(canAdd()); }
