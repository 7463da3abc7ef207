#include "util/import_export/CsvField.h"

QString quoteCsvField(const QString& text, bool quoteEdgeSpaces)
{
    bool quote = quoteEdgeSpaces && !text.isEmpty() && (text.front() == u' ' || text.back() == u' ');
    for (QChar c : text) {
        if (quote)
            break;
        const char16_t u = c.unicode();
        quote = u == u'\n' || u == u'\r' || u == u'"' || u == u',';
    }
    if (!quote)
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}
