#pragma once
// The KiNET power-supply types the program knows: one row per type (name, port count, protocol
// version, chromasic flag), read from a text list (the compiled-in ":/kinet/power_supplies.txt"),
// with each type's serial numbers and its normalised name leading to its row. Types a project
// brings along can be added for as long as that project is open.
//
// List format, one type per line: "name", port count, protocol version, chromasic (0/1), then
// serial numbers "0xHHHH" or ranges "0xHHHH-0xHHHH". Lines starting with "//" are comments;
// malformed lines and later lines repeating a normalised name are skipped.

#include <QtCore/QAbstractListModel>
#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QString>

#include <map>
#include <vector>

class QIODevice;

class KinetPowerSupplyLibrary : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr const char* DefaultList = ":/kinet/power_supplies.txt";

    enum Role {
        NameRole = Qt::UserRole + 1, // 257
        PortCountRole,               // 258, uint
        ProtocolVersionRole,         // 259, int
        ChromasicRole,               // 260, bool
    };

    struct Type {
        QString name;
        quint32 portCount = 0;
        quint8 protocolVersion = 0;
        bool chromasic = false;
        friend bool operator==(const Type&, const Type&) = default;
    };

    // Reads the list at the path; a file that does not open leaves the library empty.
    explicit KinetPowerSupplyLibrary(const QString& path = QLatin1String(DefaultList), QObject* parent = nullptr);

    // Lower case, with everything but a-z and 0-9 removed.
    static QString normalisedName(const QString& name);
    // The fields of one line (comma separated, double quotes, backslash escapes of a double
    // quote, a backslash or n for a line feed; each field trimmed). False for a line with any
    // other escape or a backslash at its end.
    static bool splitFields(const QString& line, QStringList& fields);

    // Drops every row and reads the list again; its rows become the built-in rows.
    void load(QIODevice& device);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const std::vector<Type>& types() const { return m_types; }
    // The row of the type with that serial number or name; -1 when none.
    int rowOfSerial(quint16 serial) const;
    int rowOfName(const QString& name) const;
    // The same as model indexes (column 0); invalid when none.
    QModelIndex indexOf(const QString& name) const;
    QModelIndex indexOfSerial(quint16 serial) const;
    const std::map<quint16, int>& serials() const { return m_serials; }

    // A project's own type, when no type of that normalised name is known; false otherwise.
    // Added types get no serial numbers.
    bool addType(const Type& type);
    // The types of the KiNET power supplies of a project database (array 21), in its order.
    void addProjectTypes(int databaseId = 0);
    // Removes the types added for the project.
    void removeProjectTypes();
    int projectTypeCount() const { return int(m_types.size()) - m_libraryCount; }

private:
    void readLine(const QString& line);

    std::vector<Type> m_types;
    std::map<quint16, int> m_serials;
    std::map<QString, int> m_names;
    int m_libraryCount = 0;
};

// The library sorted by name in natural order ("7.5V" before "12V").
class KinetPowerSupplyLibrarySortProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit KinetPowerSupplyLibrarySortProxy(QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};
