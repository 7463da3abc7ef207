#include "nimbet_widgets/script/TextDocumentStringHighlighter.h"

TextDocumentStringHighlighter::TextDocumentStringHighlighter(QObject* parent)
    : QObject(parent)
{
}

TextDocumentStringHighlighter::~TextDocumentStringHighlighter() = default;

void TextDocumentStringHighlighter::setDocument(QTextDocument* document)
{
    if (document == m_document)
        return;
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    if (m_document)
        connect(m_document, &QTextDocument::contentsChanged, this, &TextDocumentStringHighlighter::update);
}

void TextDocumentStringHighlighter::setSearch(const QString& text, QTextDocument::FindFlags options)
{
    if (text == m_text)
        return;
    m_text = text;
    m_options = options;
    if (m_document && !m_text.isEmpty()) {
        update();
    } else if (!m_results.isEmpty()) {
        m_results.clear();
        emit resultsChanged();
    }
}

// The same matches as the document's own search, from one copy of the whole text instead of one
// per line: the list is recomputed after every keystroke.
void TextDocumentStringHighlighter::findInRawText(QTextDocument::FindFlags options)
{
    const QString text = m_document->toRawText();
    const Qt::CaseSensitivity sensitivity = options.testFlag(QTextDocument::FindCaseSensitively) ? Qt::CaseSensitive
                                                                                                 : Qt::CaseInsensitive;
    const bool wholeWords = options.testFlag(QTextDocument::FindWholeWords);
    const qsizetype length = m_text.size();
    qsizetype index = text.indexOf(m_text, 0, sensitivity);
    while (index >= 0) {
        const qsizetype end = index + length;
        if (wholeWords && ((index > 0 && text.at(index - 1).isLetterOrNumber())
                           || (end < text.size() && text.at(end).isLetterOrNumber()))) {
            index = text.indexOf(m_text, index + 1, sensitivity);
            continue;
        }
        QTextCursor match(m_document);
        match.setPosition(int(index));
        match.setPosition(int(end), QTextCursor::KeepAnchor);
        m_results.append(match);
        index = text.indexOf(m_text, end, sensitivity);
    }
}

void TextDocumentStringHighlighter::update()
{
    m_results.clear();
    if (m_document && !m_text.isEmpty()) {
        // The list runs from the document's start in document order, whichever way the last
        // search went.
        const QTextDocument::FindFlags options = m_options & ~QTextDocument::FindBackward;
        if (m_text.contains(QChar::ParagraphSeparator) || m_text.contains(QChar::LineSeparator)
            || m_text.contains(QLatin1Char('\n'))) {
            QTextCursor match = m_document->find(m_text, 0, options);
            while (!match.isNull()) {
                m_results.append(match);
                match = m_document->find(m_text, match, options);
            }
        } else {
            findInRawText(options);
        }
    }
    emit resultsChanged();
}
