#include "archive/ArchiveException.h"

#include <QtCore/QCoreApplication>

#include <cstdio>
#include <map>

namespace Archive {

archive_exception::archive_exception(int code, quint32 objectId, quint32 arrayId, qint32 databaseId)
    : std::runtime_error(std::string())
    , m_code(code)
    , m_databaseId(databaseId)
    , m_arrayId(arrayId)
    , m_objectId(objectId)
{
}

const char* archive_exception::what() const noexcept
{
    std::snprintf(m_text, sizeof m_text, "Archive error %d (ObjId %u, ArrayId %u, dbId %u)", m_code,
                  unsigned(m_objectId), unsigned(m_arrayId), unsigned(m_databaseId));
    return m_text;
}

namespace {

const std::map<int, QString>& errorTable()
{
    static const std::map<int, QString> table = [] {
        static const char* const texts[] = {
            QT_TRANSLATE_NOOP("QObject", "Internal error"),
            QT_TRANSLATE_NOOP("QObject", "Commit failure"),
            QT_TRANSLATE_NOOP("QObject", "Database already present"),
            QT_TRANSLATE_NOOP("QObject", "Database not present"),
            QT_TRANSLATE_NOOP("QObject", "Database not initialised"),
            QT_TRANSLATE_NOOP("QObject", "File open error"),
            QT_TRANSLATE_NOOP("QObject", "Unknown array"),
            QT_TRANSLATE_NOOP("QObject", "File save error"),
            QT_TRANSLATE_NOOP("QObject", "Array not present"),
            QT_TRANSLATE_NOOP("QObject", "Array load error"),
            QT_TRANSLATE_NOOP("QObject", "Recover ID failed"),
            QT_TRANSLATE_NOOP("QObject", "Swap error"),
            QT_TRANSLATE_NOOP("QObject", "Find error"),
            QT_TRANSLATE_NOOP("QObject", "Edit transaction already started"),
            QT_TRANSLATE_NOOP("QObject", "Edit transaction not started"),
            QT_TRANSLATE_NOOP("QObject", "Edit transaction calling transponders"),
            QT_TRANSLATE_NOOP("QObject", "ID allocation failed on add"),
            QT_TRANSLATE_NOOP("QObject", "Added object already exists"),
            QT_TRANSLATE_NOOP("QObject", "Sequence number mismatch on add"),
            QT_TRANSLATE_NOOP("QObject", "Removed invalid object"),
            QT_TRANSLATE_NOOP("QObject", "Sequence number mismatch on remove"),
            QT_TRANSLATE_NOOP("QObject", "Restored object has pending edits"),
            QT_TRANSLATE_NOOP("QObject", "Restored object already exists"),
            QT_TRANSLATE_NOOP("QObject", "Restored invalid object"),
            QT_TRANSLATE_NOOP("QObject", "ID allocation failed on restore"),
            QT_TRANSLATE_NOOP("QObject", "Replaced object has pending edits"),
            QT_TRANSLATE_NOOP("QObject", "Replaced invalid object"),
            QT_TRANSLATE_NOOP("QObject", "Sequence number mismatch on replace"),
            QT_TRANSLATE_NOOP("QObject", "Directory number already used"),
            QT_TRANSLATE_NOOP("QObject", "Restored invalid object"),
            QT_TRANSLATE_NOOP("QObject", "Directory number already used"),
            QT_TRANSLATE_NOOP("QObject", "Directory number not used"),
            QT_TRANSLATE_NOOP("QObject", "Archive object not already present"),
            QT_TRANSLATE_NOOP("QObject", "Not recording edits"),
        };
        std::map<int, QString> t;
        int code = 0;
        for (const char* text : texts)
            t.emplace(code++, QCoreApplication::translate("QObject", text));
        return t;
    }();
    return table;
}

} // namespace

QString errorText(int code)
{
    const auto& table = errorTable();
    const auto it = table.find(code);
    if (it == table.end())
        return QCoreApplication::translate("QObject", "Unknown error");
    return it->second;
}

} // namespace Archive
