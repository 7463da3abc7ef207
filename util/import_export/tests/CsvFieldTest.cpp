// Quoting one CSV field: which texts are quoted, how, and which characters never count.

#include "util/import_export/CsvField.h"

#include <gtest/gtest.h>

namespace {

struct CsvCase {
    const char16_t* text;
    bool edgeSpaces;
    const char16_t* expected;
};

TEST(CsvField, QuotesOnlyWhatAReaderWouldMisread)
{
    const CsvCase cases[] = {
        {u"", false, u""},
        {u"", true, u""},
        {u"Flag 1", true, u"Flag 1"},
        {u"a,b", false, u"\"a,b\""},
        {u"two\nlines", false, u"\"two\nlines\""},
        {u"return\rhere", false, u"\"return\rhere\""},
        {u"say \"hi\"", false, u"\"say \"\"hi\"\"\""},
        {u"\"", false, u"\"\"\"\""},
        {u"trailing ", false, u"trailing "},
        {u"trailing ", true, u"\"trailing \""},
        {u" leading", true, u"\" leading\""},
        {u" ", true, u"\" \""},
        {u"in side", true, u"in side"},
        {u"tab\there", true, u"tab\there"},
        {u"\ttab edges\t", true, u"\ttab edges\t"},
        // A comma-like character above U+00FF is only a character.
        {u"a\u201Ab\uFF0Cc", false, u"a\u201Ab\uFF0Cc"},
        {u"caf\u00E9, bar", false, u"\"caf\u00E9, bar\""},
    };
    for (const CsvCase& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(quoteCsvField(text, c.edgeSpaces), QString::fromUtf16(c.expected))
            << text.toStdString() << " edge spaces " << c.edgeSpaces;
    }
}

} // namespace
