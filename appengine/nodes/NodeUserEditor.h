#pragma once
// The user accounts of a secured controller: the security-group rules, the text rules for user
// names and passwords, the editor that turns one edit of the configuration page into one request
// through the node's watcher, and the list model of the node's accounts.
//
// Groups: Status 1, Control 2, Admin 4; Admin implies Control, Control implies Status, and a bit
// implied by a higher set bit cannot be edited.

#include "common/comms/NetMessage.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QFlags>
#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <vector>

class NodeWatcher;

using SecurityGroups = QFlags<SecurityGroup>;
Q_DECLARE_OPERATORS_FOR_FLAGS(SecurityGroups)

namespace SecurityGroupRules {
constexpr int Status = 1;
constexpr int Control = 2;
constexpr int Admin = 4;
constexpr int All = Status | Control | Admin;
constexpr int MaxAccounts = 16;
constexpr int MaxUserNameBytes = 28;
constexpr int MinPasswordLength = 6;
// Adds the bits the set bits imply.
int withImplied(int groups);
} // namespace SecurityGroupRules

// 0 valid, 1 too long (more than 28 bytes in UTF-8), 2 empty.
int isValidUserName(const QString& name);
// At least 6 characters (UTF-16 code units).
bool isValidPassword(const QString& password);

class NodeUserEditor : public QObject {
    Q_OBJECT

public:
    enum Mode { NoEdit = 0, AddUser = 1, EditUser = 2, EditGuest = 3 };
    enum DeleteResult { Deleted = 0, LastAdmin = 2, LoggedInAccount = 3 };

    explicit NodeUserEditor(NodeWatcher* watcher, QObject* parent = nullptr);

    NodeWatcher* watcher() const { return m_watcher; }
    int mode() const { return m_mode; }
    const QString& editedName() const { return m_editedName; }
    int groups() const { return m_groups; }
    int editableGroups() const { return m_editable; }

    // The texts the page's two edits hold (the validators' contents).
    void setTypedName(const QString& name) { m_typedName = name; }
    void setTypedPassword(const QString& password) { m_typedPassword = password; }
    const QString& typedName() const { return m_typedName; }
    // The name-edit rule: isValidUserName, and 3 when another account already has the name.
    int validateTypedName() const;

    // 0 started, 1 refused (the node already has 16 accounts).
    int beginAddUser();
    void beginEditUser(const QString& name);
    void beginEditGuest();
    void setGroup(int bit, bool on);
    // Sends the edit; true when the node took it. The edit ends either way.
    bool apply();
    void cancel();
    // 0 sent, 2 the last Admin while other accounts remain, 3 the logged-in account while others remain.
    int deleteUser(const QString& name);

signals:
    void editStarted();

private:
    void clearEdit();

    QPointer<NodeWatcher> m_watcher;
    int m_mode = NoEdit;
    QString m_typedName;
    QString m_currentName; // the account's name on the node while it is edited
    QString m_typedPassword;
    QString m_editedName;
    int m_groups = 0;
    int m_editable = 0;
};

// The cached accounts of a watched node, one row per account in name order: display role the
// name, role 257 the groups (SecurityGroups).
class NodeUserDatabaseModel : public QAbstractListModel {
    Q_OBJECT

public:
    static constexpr int GroupsRole = Qt::UserRole + 1;

    NodeUserDatabaseModel(NodeWatcher* watcher, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct Row {
        QString name;
        int groups = 0;
    };
    void rebuild();

    QPointer<NodeWatcher> m_watcher;
    std::vector<Row> m_rows;
};

Q_DECLARE_METATYPE(SecurityGroups)
