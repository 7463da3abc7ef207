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
#include <QtCore/QString>

#include <map>
#include <vector>

class QIODevice;

class KinetPowerSupplyLibrary : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr const char* DefaultList = ":/kinet/power_supplies.txt";

    enum Role {
        PortCountRole = Qt::UserRole + 1,
        ProtocolVersionRole,
        ChromasicRole,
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
    // The fields of one line (comma separated, double quotes, backslash escapes, trimmed).
    static QStringList splitFields(const QString& line);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const std::vector<Type>& types() const { return m_types; }
    // The row of the type with that serial number or name; -1 when none.
    int rowOfSerial(quint16 serial) const;
    int rowOfName(const QString& name) const;
    const std::map<quint16, int>& serials() const { return m_serials; }

    // A project's own type, when no type of that normalised name is known; false otherwise.
    bool addProjectType(const Type& type);
    // Removes the types added for the project.
    void removeProjectTypes();
    int projectTypeCount() const { return int(m_types.size()) - m_libraryCount; }

private:
    void read(QIODevice& device);
    void readLine(const QString& line);

    std::vector<Type> m_types;
    std::map<quint16, int> m_serials;
    std::map<QString, int> m_names;
    int m_libraryCount = 0;
};
