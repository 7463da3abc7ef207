#pragma once
// Keeps the list of all places where a search text occurs in a text document, recomputed
// whenever the document changes, and announces every new list with resultsChanged.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

class TextDocumentStringHighlighter : public QObject {
    Q_OBJECT

public:
    explicit TextDocumentStringHighlighter(QObject* parent = nullptr);
    ~TextDocumentStringHighlighter() override;

    QTextDocument* document() const { return m_document; }
    // Binds the highlighter to a document; the list is recomputed at its next change.
    void setDocument(QTextDocument* document);

    QString text() const { return m_text; }
    QTextDocument::FindFlags options() const { return m_options; }
    // A new text starts a new search; the same text with other options changes nothing.
    void setSearch(const QString& text, QTextDocument::FindFlags options);

    // One cursor per match, each selecting the matched text, in document order.
    const QList<QTextCursor>& results() const { return m_results; }

public slots:
    void update();

signals:
    void resultsChanged();

private:
    void findInRawText(QTextDocument::FindFlags options);

    QString m_text;
    QTextDocument::FindFlags m_options;
    QPointer<QTextDocument> m_document;
    QList<QTextCursor> m_results;
};
