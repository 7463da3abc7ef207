#include "appengine/nodes/NodeUserEditor.h"

#include "appengine/nodes/NodeWatcher.h"

using namespace SecurityGroupRules;

int SecurityGroupRules::withImplied(int groups)
{
    if (groups & Admin)
        groups |= Control;
    if (groups & Control)
        groups |= Status;
    return groups;
}

int isValidUserName(const QString& name)
{
    if (name.isEmpty())
        return 2;
    return name.toUtf8().size() > MaxUserNameBytes ? 1 : 0;
}

bool isValidPassword(const QString& password) { return password.size() >= MinPasswordLength; }

// ---- NodeUserEditor ----------------------------------------------------------------------------

NodeUserEditor::NodeUserEditor(NodeWatcher* watcher, QObject* parent)
    : QObject(parent)
    , m_watcher(watcher)
{
}

int NodeUserEditor::validateTypedName() const
{
    if (const int rule = isValidUserName(m_typedName))
        return rule;
    if (m_watcher && m_typedName != m_currentName && m_watcher->userExists(m_typedName))
        return 3;
    return 0;
}

void NodeUserEditor::clearEdit()
{
    m_editedName.clear();
    m_groups = 0;
    m_editable = 0;
    m_mode = NoEdit;
}

int NodeUserEditor::beginAddUser()
{
    clearEdit();
    const int count = m_watcher ? m_watcher->userCount() : 0;
    if (count >= MaxAccounts)
        return 1;
    m_typedName.clear();
    m_typedPassword.clear();
    m_currentName.clear();
    if (count == 0) {
        // Without accounts the node's security is off: the first account must be able to
        // administer it, or nobody could.
        m_groups = Status | Control | Admin;
        m_editable = Control;
    } else {
        m_groups = Status | Control;
        m_editable = Control | Admin;
    }
    m_mode = AddUser;
    emit editStarted();
    return 0;
}

void NodeUserEditor::beginEditUser(const QString& name)
{
    clearEdit();
    m_editedName = name;
    m_typedName = name;
    m_currentName = name;
    m_typedPassword.clear();
    const bool admin = m_watcher && m_watcher->isAdmin(name);
    m_groups = withImplied(m_watcher ? m_watcher->userGroups(name) : 0);
    m_editable = admin ? (Status | Admin) : All;
    if (m_groups & Control)
        m_editable &= ~Status;
    if (m_watcher && m_watcher->isLoggedInUser(name))
        m_editable &= ~Admin; // this workstation must not lock itself out
    m_mode = EditUser;
    emit editStarted();
}

void NodeUserEditor::beginEditGuest()
{
    clearEdit();
    m_groups = withImplied(m_watcher ? m_watcher->guestGroups() : 0);
    if (m_groups & Admin)
        m_editable = 0;
    else if (m_groups & Control)
        m_editable = Control;
    else
        m_editable = Status | Control;
    m_mode = EditGuest;
    emit editStarted();
}

void NodeUserEditor::setGroup(int bit, bool on)
{
    if (!(bit & m_editable))
        return;
    const int a = on ? (m_groups | bit) : (m_groups & ~bit);
    const int d = (a & Admin) ? (a | Control) : a;
    if (a & (Control | Admin))
        m_groups = (d & Control) ? (d | Status) : d;
    else
        m_groups = a;
    int editable = m_editable & Admin;
    if (!(a & Admin))
        editable |= Control;
    if (!(d & Control))
        editable |= Status;
    m_editable = editable;
}

bool NodeUserEditor::apply()
{
    const int mode = m_mode;
    const QString edited = m_editedName;
    const int groups = m_groups;
    const QString name = m_typedName;
    const QString password = m_typedPassword;
    clearEdit();
    if (!m_watcher)
        return false;
    int result = 1;
    switch (mode) {
    case EditGuest:
        result = m_watcher->setGuestGroups(groups & ~Admin);
        break;
    case EditUser:
        // A name the node would have to cut, or a password below the rule, is never sent.
        if (isValidUserName(name) != 0 || (!password.isEmpty() && !isValidPassword(password)))
            return false;
        result = m_watcher->modifyUser(edited, name == edited ? std::nullopt : std::optional<QString>(name), groups,
                                       password.isEmpty() ? std::nullopt : std::optional<QString>(password));
        break;
    case AddUser:
        if (isValidUserName(name) != 0 || !isValidPassword(password))
            return false;
        result = m_watcher->addUser(name, groups, password);
        break;
    default:
        return false;
    }
    return result == 0;
}

void NodeUserEditor::cancel() { clearEdit(); }

int NodeUserEditor::deleteUser(const QString& name)
{
    if (!m_watcher)
        return Deleted;
    const int n = m_watcher->userCount();
    if (m_watcher->isAdmin(name) && m_watcher->adminCount() == 1 && n > 1)
        return LastAdmin;
    if (m_watcher->isLoggedInUser(name) && n > 1)
        return LoggedInAccount;
    m_watcher->deleteUser(name);
    return Deleted;
}

// ---- NodeUserDatabaseModel ---------------------------------------------------------------------

NodeUserDatabaseModel::NodeUserDatabaseModel(NodeWatcher* watcher, QObject* parent)
    : QAbstractListModel(parent)
    , m_watcher(watcher)
{
    static const int registered = [] {
        qRegisterMetaType<SecurityGroups>();
        return qRegisterMetaType<SecurityGroups>("SecurityGroups");
    }();
    Q_UNUSED(registered);
    rebuild();
    if (watcher)
        connect(watcher, &NodeWatcher::nodeChanged, this, [this] {
            beginResetModel();
            rebuild();
            endResetModel();
        });
}

void NodeUserDatabaseModel::rebuild()
{
    m_rows.clear();
    if (!m_watcher)
        return;
    for (const auto& [name, groups] : m_watcher->users())
        m_rows.push_back(Row{name, groups});
}

int NodeUserDatabaseModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant NodeUserDatabaseModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_rows.size()))
        return {};
    const Row& row = m_rows[size_t(index.row())];
    if (role == Qt::DisplayRole)
        return row.name;
    if (role == GroupsRole)
        return QVariant::fromValue(SecurityGroups(row.groups));
    return {};
}
