#include "nimbet_widgets/input/ShrinkWrappedTextEdit.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QFontMetrics>
#include <QtGui/QTextDocument>

#include <algorithm>

namespace {
constexpr int DefaultContentHeight = 50;
}

ShrinkWrappedTextEdit::ShrinkWrappedTextEdit(QWidget* parent) : QTextEdit(parent)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &ShrinkWrappedTextEdit::updateSizeHint);
    // A hint from the start, so a layout never sees the invalid one before the first layout pass.
    updateSizeHint();
}

void ShrinkWrappedTextEdit::setMinimumLines(unsigned int lines)
{
    if (lines == m_minimumLines)
        return;
    m_minimumLines = lines;
    if (m_maximumLines != 0 && m_maximumLines < lines)
        m_maximumLines = lines;
    updateSizeHint();
}

void ShrinkWrappedTextEdit::setMaximumLines(unsigned int lines)
{
    if (lines == m_maximumLines)
        return;
    m_maximumLines = lines;
    if (lines != 0 && m_minimumLines > lines)
        m_minimumLines = lines;
    updateSizeHint();
}

void ShrinkWrappedTextEdit::updateSizeHint()
{
    qint64 content = DefaultContentHeight;
    if (const QTextDocument* doc = document()) {
        const qint64 lineSpacing = QFontMetrics(currentFont()).lineSpacing();
        const qint64 minimum = m_minimumLines != 0 ? qint64(m_minimumLines) * lineSpacing : DefaultContentHeight;
        const qint64 documentHeight = qint64(doc->size().height());
        const qint64 margins = qint64(2 * doc->documentMargin());
        content = minimum >= documentHeight ? minimum : documentHeight - margins;
        if (m_maximumLines != 0)
            content = std::min(content, qint64(m_maximumLines) * lineSpacing);
        content += margins;
    }
    const QSize hint(DefaultContentHeight, int(std::min<qint64>(content + 2 * frameWidth(), QWIDGETSIZE_MAX)));
    if (hint != m_cachedSizeHint) {
        m_cachedSizeHint = hint;
        updateGeometry();
    }
}
