#include "nimbet_widgets/script/FindTextToolBar.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

FindTextToolBar::FindTextToolBar(QWidget* parent)
    : QToolBar(parent)
{
    m_field = new QComboBox(this);
    m_field->setEditable(true);
    m_field->setInsertPolicy(QComboBox::NoInsert);
    m_field->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    m_field->setObjectName(QStringLiteral("findComboBox"));
    m_field->lineEdit()->setObjectName(QStringLiteral("findLineEdit"));
    connect(m_field, &QComboBox::activated, this, [this] { textChanged(); });
    connect(m_field, &QComboBox::currentTextChanged, this, [this] { textChanged(); });
    addWidget(m_field);
    setFocusProxy(m_field);

    const auto addToggle = [this](const QString& text, const QString& toolTip) {
        QAction* action = addAction(text);
        action->setCheckable(true);
        action->setToolTip(toolTip);
        connect(action, &QAction::toggled, this, [this] { optionToggled(); });
        return action;
    };
    m_matchCase = addToggle(tr("Aa"), tr("Match case"));
    m_wholeWord = addToggle(tr("|Abc|"), tr("Match whole word"));
    m_regularExpression = addToggle(tr(".*"), tr("Use regular expressions"));

    m_find = addAction(tr("Find"));
    connect(m_find, &QAction::triggered, this, [this] { emit find(text(), flags()); });
    m_findPrevious = addAction(tr("Find Previous"));
    connect(m_findPrevious, &QAction::triggered, this, [this] { emit find(text(), flags() | Backward); });
}

FindTextToolBar::~FindTextToolBar() = default;

FindTextToolBar::Flags FindTextToolBar::flags() const
{
    Flags result;
    if (m_matchCase->isChecked())
        result |= MatchCase;
    if (m_wholeWord->isChecked())
        result |= WholeWord;
    if (m_regularExpression->isChecked())
        result |= RegularExpression;
    return result;
}

QString FindTextToolBar::text() const
{
    return m_field->currentText();
}

void FindTextToolBar::setText(const QString& text)
{
    m_field->setEditText(text);
    m_field->setFocus(Qt::OtherFocusReason);
    m_field->lineEdit()->selectAll();
}

void FindTextToolBar::setNotFound(bool notFound)
{
    if (!notFound) {
        m_field->setPalette(QPalette());
        return;
    }
    QPalette palette;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setBrush(group, QPalette::Text, QBrush(Qt::red, Qt::SolidPattern));
    m_field->setPalette(palette);
}

void FindTextToolBar::showPopup()
{
    m_field->showPopup();
}

void FindTextToolBar::textChanged()
{
    if (findAsYouType)
        emit find(text(), flags() | Incremental);
}

void FindTextToolBar::optionToggled()
{
    emit find(text(), flags() | Incremental);
}

void FindTextToolBar::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (modifiers == Qt::NoModifier) {
            m_find->trigger();
            event->accept();
            return;
        }
        if (modifiers == Qt::ShiftModifier) {
            m_findPrevious->trigger();
            event->accept();
            return;
        }
    }
    event->ignore(); // left to the widgets around the bar
}

void FindTextToolBar::showEvent(QShowEvent* event)
{
    QToolBar::showEvent(event);
    m_field->setFocus(Qt::OtherFocusReason);
    m_field->lineEdit()->selectAll();
}
