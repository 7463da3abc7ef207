#include "ModelTestSupport.h"

#include "testsupport/Golden.h"

#include <QtCore/QBuffer>

namespace ModelTest {

std::string failureText(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no exception";
}

QByteArray emitted(quint16 version, const std::function<void(OutStream&)>& body)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    BinaryOutStream out(version);
    out.setDevice(&buffer);
    body(out);
    return bytes;
}

Stored::Stored(Form form, quint16 version, const std::function<void(OutStream&)>& body)
    : m_form(form)
    , m_version(version)
{
    if (form == Form::Binary) {
        m_bytes = emitted(version, body);
        return;
    }
    m_dir = std::make_shared<TestSupport::TempDir>();
    m_path = m_dir->filePath(QStringLiteral("stored.moltt"));
    TextOutStream out(version);
    out.open(m_path);
    body(out);
    out.close();
}

void Stored::read(const std::function<void(InStream&)>& body, const QList<QVariant>& context) const
{
    auto withContext = [&](InStream& in) {
        for (int i = 0; i < context.size(); ++i)
            in.setContextValue(i, context.at(i));
        body(in);
        in.checkRead();
    };
    if (m_form == Form::Binary) {
        QBuffer buffer;
        buffer.setData(m_bytes);
        buffer.open(QIODevice::ReadOnly);
        BinaryInStream in;
        in.setDevice(&buffer);
        in.setVersion(m_version);
        withContext(in);
        EXPECT_TRUE(buffer.atEnd()) << (buffer.size() - buffer.pos()) << " bytes left unread";
        return;
    }
    TextInStream in;
    in.open(m_path, 0xFFFF);
    EXPECT_EQ(in.version(), m_version);
    withContext(in);
}

std::unique_ptr<Archive::ObjectBase> Stored::readSlot(const QList<QVariant>& context) const
{
    std::unique_ptr<Archive::ObjectBase> made;
    read(
        [&](InStream& in) {
            const int id = in.peekTag();
            made.reset(Archive::createObject(quint32(id)));
            in.openTag(id);
            made->read(in);
            in.closeTag(id);
        },
        context);
    return made;
}

QByteArray Stored::data() const
{
    if (m_form == Form::Binary)
        return m_bytes;
    const QByteArray text = TestSupport::readAll(m_path);
    const qsizetype start = text.indexOf("<ArchiveStream");
    const qsizetype body = text.indexOf('\n', start) + 1;
    const qsizetype end = text.lastIndexOf("</ArchiveStream>");
    return text.mid(body, end - body);
}

} // namespace ModelTest
