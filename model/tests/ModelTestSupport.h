#pragma once
// Support for the model's tests: values written at a chosen stream version in either stream
// form (what an older program stored), and round trips of objects through the real streams and
// the real class registry.
//
//     const ModelTest::Stored old(Form::Binary, 30, [](OutStream& out) {
//         out.openTag(ClassCode::Set, true);
//         out << quint32(1) << quint32(0xC0A80001);
//         out.closeTag(ClassCode::Set);
//     });
//     const auto addresses = old.readFields<DirectConnectAddresses>();

#include "archive/BinaryStream.h"
#include "archive/TextStream.h"
#include "model/StreamSupport.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace ModelTest {

enum class Form { Binary, Xml };
inline const Form BothForms[] = {Form::Binary, Form::Xml};

inline std::string formName(Form form)
{
    return form == Form::Binary ? "binary" : "XML";
}

inline void PrintTo(Form form, std::ostream* os)
{
    *os << formName(form);
}

// The text of the exception a call throws, "no exception" when none.
std::string failureText(const std::function<void()>& call);

class Stored {
public:
    // Runs body against a writer of the form at the version and keeps what it wrote.
    Stored(Form form, quint16 version, const std::function<void(OutStream&)>& body);

    // Runs body against a reader of the stored data at the same version, with the given context
    // values at indexes 0, 1, ... A binary reader must have consumed everything.
    void read(const std::function<void(InStream&)>& body, const QList<QVariant>& context = {}) const;

    // The fields of a T read by T::read (no frame around them) into a default-constructed T.
    template <class T>
    T readFields(const QList<QVariant>& context = {}) const
    {
        T value{};
        read([&](InStream& in) { value.read(in); }, context);
        return value;
    }

    // An object made by the registry from the stored frame and read, as an array slot reads it.
    std::unique_ptr<Archive::ObjectBase> readSlot(const QList<QVariant>& context = {}) const;

    Form form() const { return m_form; }
    quint16 version() const { return m_version; }
    // The binary bytes, or the XML text without its header lines.
    QByteArray data() const;

private:
    Form m_form;
    quint16 m_version;
    QByteArray m_bytes;
    std::shared_ptr<TestSupport::TempDir> m_dir;
    QString m_path;
};

// Binary bytes of typed values written at a version.
QByteArray emitted(quint16 version, const std::function<void(OutStream&)>& body);

// The object written as an array slot writes it (framed by its dynamic id) and read back
// through the registry; fails the test when the made object is not a T.
template <class T>
std::unique_ptr<T> roundTrip(const T& object, Form form, quint16 version = CurrentStreamVersion)
{
    const Stored stored(form, version, [&](OutStream& out) { Model::writeObject(out, &object); });
    std::unique_ptr<Archive::ObjectBase> made = stored.readSlot();
    T* typed = dynamic_cast<T*>(made.get());
    EXPECT_NE(typed, nullptr) << "made id " << (made ? made->typeId() : 0);
    if (typed == nullptr)
        return nullptr;
    made.release();
    return std::unique_ptr<T>(typed);
}

// A value record written as a framed record and read back into a default record.
template <class T>
T recordRoundTrip(const T& record, Form form, quint16 version = CurrentStreamVersion)
{
    const Stored stored(form, version, [&](OutStream& out) { Model::writeRecord(out, record); });
    T read{};
    stored.read([&](InStream& in) { Model::readRecord(in, read); });
    return read;
}

} // namespace ModelTest
