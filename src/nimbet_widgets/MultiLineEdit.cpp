#include "nimbet_widgets/MultiLineEdit.h"

#include <QtGui/QKeyEvent>

MultiLineEdit::MultiLineEdit(const QString& text, QWidget* parent)
    : QPlainTextEdit(text, parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, &MultiLineEdit::onTextChanged);
    setWordWrapMode(QTextOption::WrapAnywhere);
    setFrameShape(QFrame::Box);
    document()->setDocumentMargin(0);
}

MultiLineEdit::MultiLineEdit(QWidget* parent)
    : MultiLineEdit(QString(), parent)
{
}

MultiLineEdit::~MultiLineEdit() = default;

void MultiLineEdit::onTextChanged()
{
    updateSize();
}

void MultiLineEdit::updateSize()
{
    if (autoResize && topLimit < bottomLimit)
        applySize();
}

QRect MultiLineEdit::textBoundingRect() const
{
    const int frame = frameWidth();
    const QRect area(QPoint(geometry().left(), topLimit), QPoint(geometry().right() - 2 * frame, bottomLimit - 2 * frame - 1));
    return fontMetrics().boundingRect(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, toPlainText());
}

void MultiLineEdit::applySize()
{
    const int frame = frameWidth();
    const int textHeight = textBoundingRect().height();
    const int height = qMin(textHeight + 3 * frame, bottomLimit - topLimit);
    QRect rect = geometry();
    if (anchorTop < topLimit) {
        rect = QRect(rect.left(), topLimit, rect.width(), height);
    } else if (anchorTop > bottomLimit || textHeight >= bottomLimit - anchorTop) {
        rect = QRect(rect.left(), bottomLimit - height + 1, rect.width(), height); // last row at the limit
    } else {
        rect = QRect(rect.left(), anchorTop, rect.width(), height);
    }
    setGeometry(rect);
}

void MultiLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return) {
        emit editingFinished();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MultiLineEdit::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    emit editingFinished();
}

void MultiLineEdit::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    updateSize();
}
