#pragma once
// The one exception type of the object archive: an error code from a fixed table plus the
// database, array and object the failure concerns.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <stdexcept>

namespace Archive {

class archive_exception : public std::runtime_error {
public:
    // Arguments in the order code, object id, array id, database id; -1 (all bits set) where
    // none applies.
    archive_exception(int code, quint32 objectId = quint32(-1), quint32 arrayId = quint32(-1),
                      qint32 databaseId = -1);

    int code() const { return m_code; }
    qint32 databaseId() const { return m_databaseId; }
    quint32 arrayId() const { return m_arrayId; }
    quint32 objectId() const { return m_objectId; }

    // "Archive error C (ObjId O, ArrayId A, dbId D)", the ids printed unsigned, at most 127
    // characters. Rebuilt at every call; valid until the next call or the end of the exception.
    const char* what() const noexcept override;

private:
    int m_code;
    qint32 m_databaseId;
    quint32 m_arrayId;
    quint32 m_objectId;
    mutable char m_text[128] = {};
};

// The text of an error code; "Unknown error" for a code outside the table. Translated in the
// "QObject" context.
QString errorText(int code);

} // namespace Archive
