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

void TextDocumentStringHighlighter::update()
{
    m_results.clear();
    if (m_document && !m_text.isEmpty()) {
        // The list runs from the document's start in document order, whichever way the last
        // search went.
        const QTextDocument::FindFlags options = m_options & ~QTextDocument::FindBackward;
        QTextCursor match = m_document->find(m_text, 0, options);
        while (!match.isNull()) {
            m_results.append(match);
            match = m_document->find(m_text, match, options);
        }
    }
    emit resultsChanged();
}
