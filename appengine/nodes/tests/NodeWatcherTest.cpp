// The node watcher and the user-account editor against the controller emulator on loopback.

#include "../../../common/comms/tests/NodeTestFixture.h"

#include "appengine/nodes/NodeUserEditor.h"
#include "appengine/nodes/NodeWatcher.h"

#include <QtCore/QLocale>
#include <QtCore/QTimeZone>

using namespace NodeTest;

namespace {

class NodeWatching : public LoopbackNodes {
protected:
    // A discovered, ready node with its status received.
    Emulator::EmulatedNode* readyNode(const QString& serial)
    {
        Emulator::EmulatedNode* node = addNode(1, serial);
        EXPECT_TRUE(discoverReady(node));
        return node;
    }

    struct UserAccountView {
        int present = -1;
    };
    static UserAccountView lastUserAccount(Emulator::EmulatedNode* node)
    {
        const QByteArray bytes = node->lastReceived(NetMessage::USER_ACCOUNT);
        UserAccountView v;
        if (bytes.size() > 13)
            v.present = uint8_t(bytes[13]);
        return v;
    }

    // Makes the node send its status and waits until the controller holds the users it sent.
    void pushStatus(Emulator::EmulatedNode* node)
    {
        node->sendNodeStatus();
        const NodeKey key = keyOf(node);
        EXPECT_TRUE(waitUntil([&] {
            const NodeState s = controller->getNodeState(key);
            if (s.statusTime == 0 || s.status.users.size() != node->users().size())
                return false;
            for (const auto& [name, user] : node->users())
                if (!s.status.users.count(name) || uint32_t(s.status.users.at(name)) != user.groups)
                    return false;
            return true;
        }));
    }
};

TEST_F(NodeWatching, FollowsOneKeyAndResetsWhenItsNodeIsLost)
{
    Emulator::EmulatedNode* node = readyNode(QStringLiteral("300001"));
    Emulator::EmulatedNode* other = readyNode(QStringLiteral("300002"));
    node->setUser(QStringLiteral("admin"), QStringLiteral("secret1"), 7);
    node->setUser(QStringLiteral("viewer"), QStringLiteral("secret2"), 1);
    pushStatus(node);

    NodeWatcher watcher(controller.get());
    auto keyChanges = countSignal(&watcher, &NodeWatcher::nodeKeyChanged);
    auto changes = countSignal(&watcher, &NodeWatcher::nodeChanged);
    EXPECT_EQ(watcher.networkSettings().logLevel, 2);
    EXPECT_EQ(watcher.userCount(), 0);

    watcher.setNodeKey(keyOf(node));
    EXPECT_EQ(*keyChanges, 1);
    EXPECT_EQ(*changes, 1);
    watcher.setNodeKey(keyOf(node));
    EXPECT_EQ(*keyChanges, 1) << "the same key again emits nothing";
    EXPECT_EQ(*changes, 1);

    EXPECT_EQ(watcher.userCount(), 2);
    EXPECT_EQ(watcher.adminCount(), 1);
    EXPECT_TRUE(watcher.isAdmin(QStringLiteral("admin")));
    EXPECT_EQ(watcher.userGroups(QStringLiteral("viewer")), 1);
    EXPECT_EQ(watcher.userGroups(QStringLiteral("nobody")), 0);
    EXPECT_TRUE(watcher.isOnline());
    EXPECT_TRUE(watcher.isConnected());
    EXPECT_TRUE(watcher.isSecurityInitialised());
    EXPECT_EQ(watcher.networkSettings().flags & NodeWatcher::WorkstationSettingsBit, NodeWatcher::WorkstationSettingsBit);
    EXPECT_EQ(watcher.networkSettings().address, Loopback);

    // Signals about another node leave this watcher alone.
    const int before = *changes;
    emit controller->nodeAuthenticated(keyOf(other));
    emit controller->nodeConfigChanged(keyOf(other));
    EXPECT_EQ(*changes, before);
    emit controller->nodeAuthenticated(keyOf(node));
    EXPECT_EQ(*changes, before + 1) << "authentication of the watched node is passed on";

    // The node goes without a cloud listing: the copies go back to their reset state.
    const NodeKey key = keyOf(node);
    emulator->removeNode(node);
    clock += 60'000;
    controller->checkNodes();
    ASSERT_TRUE(waitUntil([&] { return !controller->getNodeState(key).hasReachableAddress(); }));
    ASSERT_TRUE(waitUntil([&] { return watcher.userCount() == 0; }));
    EXPECT_FALSE(watcher.isOnline());
    EXPECT_EQ(watcher.networkSettings().logLevel, 2);
    EXPECT_EQ(watcher.networkSettings().httpPort, 80);
    EXPECT_EQ(watcher.networkSettings().httpsPort, 443);
    EXPECT_EQ(watcher.networkSettings().address, 0u);
    EXPECT_EQ(watcher.variant(), 0);
}

TEST_F(NodeWatching, NetworkSettingsEditSendsOnlyChanges)
{
    Emulator::EmulatedNode* node = readyNode(QStringLiteral("300010"));
    NodeWatcher watcher(controller.get());
    watcher.setNodeKey(keyOf(node));
    auto changes = countSignal(&watcher, &NodeWatcher::nodeChanged);

    EXPECT_TRUE(watcher.applyNetworkSettings()) << "no edit open";
    watcher.editNetworkSettings();
    EXPECT_FALSE(watcher.hasNetworkChanges());
    EXPECT_TRUE(watcher.applyNetworkSettings());
    EXPECT_EQ(node->receivedCount(NetMessage::NETWORK_CONFIG), 0) << "an unchanged edit sends nothing";

    watcher.pendingNetworkSettings().httpPort = 8080;
    EXPECT_TRUE(watcher.hasNetworkChanges());
    EXPECT_TRUE(watcher.applyNetworkSettings());
    EXPECT_EQ(node->receivedCount(NetMessage::NETWORK_CONFIG), 1);
    EXPECT_EQ(watcher.networkSettings().httpPort, 8080);
    EXPECT_FALSE(watcher.isEditingNetworkSettings());
    EXPECT_EQ(*changes, 1);

    // A refusal keeps the edit open.
    node->faults().requestRefusal = 5;
    watcher.editNetworkSettings();
    watcher.pendingNetworkSettings().dns1 = 0x08080808;
    EXPECT_FALSE(watcher.applyNetworkSettings());
    EXPECT_TRUE(watcher.isEditingNetworkSettings());
    EXPECT_TRUE(watcher.hasNetworkChanges());
    watcher.discardNetworkSettings();
    EXPECT_FALSE(watcher.hasNetworkChanges());

    // Security already initialised: nothing is sent.
    const int auths = node->receivedCount(NetMessage::AUTHENTICATION);
    EXPECT_FALSE(watcher.initialiseSecurity(QStringLiteral("admin"), QStringLiteral("secret1")));
    EXPECT_EQ(node->receivedCount(NetMessage::AUTHENTICATION), auths);
}

TEST_F(NodeWatching, ClockEstimateAndTexts)
{
    Emulator::EmulatedNode* node = readyNode(QStringLiteral("300020"));
    node->setClock(1'700'000'000, -300);
    pushStatus(node);
    const NodeKey key = keyOf(node);
    ASSERT_TRUE(waitUntil([&] { return controller->getNodeState(key).status.clock == 1'700'000'000; }));
    NodeWatcher watcher(controller.get());
    watcher.setNodeKey(key);

    clock += 90'700; // the reading is 90.7 s old
    EXPECT_EQ(watcher.controllerTime().toSecsSinceEpoch(), 1'700'000'090);
    EXPECT_EQ(watcher.controllerLocalTime().toSecsSinceEpoch(), 1'700'000'090 - 300 * 60);
    EXPECT_TRUE(watcher.clockText().endsWith(QStringLiteral(" (GMT-5)")));

    watcher.setWorkstationClock([] { return QDateTime::fromSecsSinceEpoch(1'700'000'100, QTimeZone::utc()); });
    EXPECT_TRUE(watcher.isClockInSync(10));
    EXPECT_FALSE(watcher.isClockInSync(9));

    const struct {
        int minutes;
        const char* text;
    } zones[] = {{0, "GMT"}, {-300, "GMT-5"}, {330, "GMT+5.5"}, {60, "GMT+1"}, {-570, "GMT-9.5"}};
    for (const auto& z : zones)
        EXPECT_EQ(NodeWatcher::zoneText(z.minutes), QLatin1String(z.text)) << z.minutes;
    const QString text = NodeWatcher::formatClock(QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc()), 0);
    EXPECT_TRUE(text.endsWith(QStringLiteral(" (GMT)"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("UTC")));
}

TEST(UserAccountRules, NamesAndPasswords)
{
    const struct {
        QString name;
        int rule;
    } names[] = {
        {QString(28, QLatin1Char('a')), 0},
        {QString(29, QLatin1Char('a')), 1},
        {QString(10, QChar(0x00E9)), 0}, // ten two-byte characters: 20 bytes
        {QString(14, QChar(0x00E9)), 0}, // 28 bytes
        {QString(15, QChar(0x00E9)), 1}, // 30 bytes
        {QString(), 2},
    };
    for (const auto& n : names)
        EXPECT_EQ(isValidUserName(n.name), n.rule) << n.name.toStdString();
    EXPECT_FALSE(isValidPassword(QStringLiteral("12345")));
    EXPECT_TRUE(isValidPassword(QStringLiteral("123456")));
}

TEST(UserAccountRules, GroupImplicationWhileEditing)
{
    NodeUserEditor editor(nullptr);
    // An account with Status only.
    editor.beginEditGuest();
    EXPECT_EQ(editor.groups(), 0);
    EXPECT_EQ(editor.editableGroups(), 1 | 2) << "Admin is never offered for the guest";
    editor.setGroup(4, true);
    EXPECT_EQ(editor.groups(), 0);

    NodeUserEditor edit(nullptr);
    edit.beginEditUser(QStringLiteral("someone"));
    EXPECT_EQ(edit.editableGroups(), 7);
    edit.setGroup(1, true);
    EXPECT_EQ(edit.groups(), 1);
    edit.setGroup(4, true);
    EXPECT_EQ(edit.groups(), 7);
    EXPECT_EQ(edit.editableGroups(), 4) << "Control and Status are implied by Admin";
    edit.setGroup(4, false);
    EXPECT_EQ(edit.groups(), 3);
    EXPECT_EQ(edit.editableGroups(), 4 | 2);
    edit.setGroup(1, false);
    EXPECT_EQ(edit.groups(), 3) << "Status is not editable while Control is set";
    edit.setGroup(2, false);
    EXPECT_EQ(edit.groups(), 1);
    EXPECT_EQ(edit.editableGroups(), 7);
}

TEST_F(NodeWatching, AccountsAgainstTheEmulator)
{
    Emulator::EmulatedNode* node = readyNode(QStringLiteral("300030"));
    const NodeKey key = keyOf(node);
    NodeWatcher watcher(controller.get());
    watcher.setNodeKey(key);
    NodeUserEditor editor(&watcher);
    NodeUserDatabaseModel model(&watcher);
    auto started = countSignal(&editor, &NodeUserEditor::editStarted);

    // The first account is forced to Admin whatever the page toggles.
    ASSERT_EQ(editor.beginAddUser(), 0);
    EXPECT_EQ(*started, 1);
    EXPECT_EQ(editor.groups(), 7);
    EXPECT_EQ(editor.editableGroups(), 2);
    editor.setGroup(4, false);
    editor.setGroup(2, false);
    EXPECT_EQ(editor.groups(), 7);
    editor.setTypedName(QStringLiteral("first"));
    editor.setTypedPassword(QStringLiteral("12345"));
    EXPECT_FALSE(editor.apply()) << "a 5-character password is refused";
    EXPECT_TRUE(node->users().empty());
    editor.beginAddUser();
    editor.setTypedName(QString(29, QLatin1Char('n')));
    editor.setTypedPassword(QStringLiteral("123456"));
    EXPECT_FALSE(editor.apply()) << "a 29-byte name is refused";
    editor.beginAddUser();
    editor.setTypedName(QString(28, QLatin1Char('n')));
    editor.setTypedPassword(QStringLiteral("123456"));
    EXPECT_TRUE(editor.apply());
    ASSERT_EQ(node->users().size(), 1u);
    EXPECT_EQ(node->users().begin()->second.groups, 7u);
    EXPECT_EQ(editor.mode(), NodeUserEditor::NoEdit);

    // A second account starts as Status + Control.
    pushStatus(node);
    ASSERT_EQ(watcher.userCount(), 1);
    ASSERT_EQ(editor.beginAddUser(), 0);
    EXPECT_EQ(editor.groups(), 3);
    EXPECT_EQ(editor.editableGroups(), 6);
    editor.setTypedName(QStringLiteral("tech"));
    editor.setTypedPassword(QStringLiteral("abcdef"));
    EXPECT_EQ(editor.validateTypedName(), 0);
    ASSERT_TRUE(editor.apply());
    pushStatus(node);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(1), Qt::DisplayRole).toString(), QStringLiteral("tech"));
    EXPECT_EQ(model.data(model.index(1), NodeUserDatabaseModel::GroupsRole).value<SecurityGroups>(),
              SecurityGroups(SecurityGroup::Status | SecurityGroup::Control));
    EXPECT_FALSE(model.data(model.index(1), Qt::DecorationRole).isValid());

    // Adding "tech" stored it as this workstation's login for the node (security is off).
    EXPECT_TRUE(watcher.isLoggedInUser(QStringLiteral("tech")));

    // Renaming to the same name and keeping the password sends neither; the logged-in account
    // keeps its Admin bit as it is.
    editor.beginEditUser(QStringLiteral("tech"));
    EXPECT_EQ(editor.editableGroups(), 2) << "Status implied by Control, Admin locked for the login";
    editor.setTypedName(QStringLiteral("n"));
    EXPECT_EQ(editor.validateTypedName(), 0);
    editor.setTypedName(QString(28, QLatin1Char('n')));
    EXPECT_EQ(editor.validateTypedName(), 3) << "another account has that name";
    editor.setTypedName(QStringLiteral("tech"));
    editor.setGroup(4, true);
    EXPECT_EQ(editor.groups(), 3);
    ASSERT_TRUE(editor.apply());
    const UserAccountView sent = lastUserAccount(node);
    EXPECT_EQ(sent.present, 2) << "groups only: no new name, no password";
    EXPECT_EQ(node->users().at(QStringLiteral("tech")).groups, 3u);
    EXPECT_EQ(node->users().at(QStringLiteral("tech")).digest, node->passwordDigest(QStringLiteral("abcdef")));

    // A third account, Status only.
    ASSERT_EQ(editor.beginAddUser(), 0);
    editor.setGroup(2, false);
    EXPECT_EQ(editor.groups(), 1);
    editor.setTypedName(QStringLiteral("viewer"));
    editor.setTypedPassword(QStringLiteral("vvvvvv"));
    ASSERT_TRUE(editor.apply());
    pushStatus(node);
    EXPECT_EQ(node->users().at(QStringLiteral("viewer")).groups, 1u);

    const QString admin(28, QLatin1Char('n'));
    EXPECT_EQ(watcher.adminCount(), 1);
    const int requests = node->receivedCount(NetMessage::USER_ACCOUNT);
    EXPECT_EQ(editor.deleteUser(admin), NodeUserEditor::LastAdmin);
    // Adding "viewer" made it the stored login in turn.
    EXPECT_EQ(editor.deleteUser(QStringLiteral("viewer")), NodeUserEditor::LoggedInAccount);
    EXPECT_EQ(node->receivedCount(NetMessage::USER_ACCOUNT), requests) << "refused deletes send nothing";
    EXPECT_EQ(editor.deleteUser(QStringLiteral("tech")), NodeUserEditor::Deleted);
    EXPECT_EQ(node->receivedCount(NetMessage::USER_ACCOUNT), requests + 1);
    EXPECT_EQ(node->users().count(QStringLiteral("tech")), 0u);
}

TEST_F(NodeWatching, AddingRefusedAtSixteenAccounts)
{
    Emulator::EmulatedNode* node = readyNode(QStringLiteral("300040"));
    for (int i = 0; i < 16; ++i)
        node->setUser(QStringLiteral("user%1").arg(i), QStringLiteral("secret"), i == 0 ? 7 : 1);
    pushStatus(node);
    NodeWatcher watcher(controller.get());
    watcher.setNodeKey(keyOf(node));
    NodeUserEditor editor(&watcher);
    auto started = countSignal(&editor, &NodeUserEditor::editStarted);
    EXPECT_EQ(editor.beginAddUser(), 1);
    EXPECT_EQ(*started, 0);
    EXPECT_EQ(editor.mode(), NodeUserEditor::NoEdit);

    // The guest: groups with their implication, never Admin.
    ASSERT_EQ(watcher.setGuestGroups(2), 0);
    pushStatus(node);
    ASSERT_TRUE(waitUntil([&] {
        watcher.setNodeKey(NodeKey());
        watcher.setNodeKey(keyOf(node));
        return watcher.guestGroups() == 2;
    }));
    editor.beginEditGuest();
    EXPECT_EQ(editor.groups(), 3);
    EXPECT_EQ(editor.editableGroups(), 2);
}

} // namespace
