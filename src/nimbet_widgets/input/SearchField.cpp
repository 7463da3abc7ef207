#include "nimbet_widgets/input/SearchField.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QStyle>

#include <algorithm>

namespace {
// Between the frame and the magnifier.
constexpr int IconGap = 3;
} // namespace

SearchField::SearchField(QWidget* parent) : QLineEdit(parent)
{
    setPlaceholderText(tr("Search"));
    setClearButtonEnabled(true);
    loadIcon();
}

int SearchField::frameWidth() const
{
    return style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
}

void SearchField::loadIcon()
{
    m_icon = QPixmap(QStringLiteral("nimbet:/nimbet_widgets/icons/search.svg"));
    setTextMargins(frameWidth() + m_icon.width() + IconGap, 0, 0, 0);
}

bool SearchField::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        selectAll();
        break;
    case QEvent::ShortcutOverride: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            // An empty field lets Escape reach the window (a dialog closes).
            if (!text().isEmpty()) {
                event->accept();
                return true;
            }
        } else if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            event->accept();
            return true;
        } else if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
            // The application's undo shortcuts win over the line edit's own.
            event->ignore();
            return false;
        }
        break;
    }
    case QEvent::LanguageChange:
        setPlaceholderText(tr("Search"));
        break;
    case QEvent::StyleChange:
        loadIcon();
        break;
    default:
        break;
    }
    return QLineEdit::event(event);
}

void SearchField::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        if (text().isEmpty())
            event->ignore(); // on to the window: a dialog closes
        else
            clear();
        break;
    case Qt::Key_Up:
        emit upPressed();
        break;
    case Qt::Key_Down:
        emit downPressed();
        break;
    default:
        QLineEdit::keyPressEvent(event);
        break;
    }
}

QSize SearchField::minimumSizeHint() const
{
    QSize hint = QLineEdit::minimumSizeHint();
    hint.setWidth(std::max(hint.width(), m_icon.width() + 2 * frameWidth()));
    hint.setHeight(std::max(hint.height(), m_icon.height() + 2 * frameWidth()));
    return hint;
}

void SearchField::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    if (m_icon.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(frameWidth() + IconGap, (height() - m_icon.height()) / 2, m_icon);
}
