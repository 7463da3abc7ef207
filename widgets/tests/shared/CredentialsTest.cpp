// Password and user-name validators and editors, and the controller login overlay against the
// controller emulator on loopback.

#include "SharedWidgetsFixture.h"

#include "../../../common/comms/tests/NodeTestFixture.h"

#include "appengine/nodes/NodeUserEditor.h"
#include "appengine/nodes/NodeWatcher.h"
#include "widgets/CredentialValidators.h"
#include "widgets/NodeLoginWidget.h"
#include "widgets/PasswordWidget.h"

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <memory>

using namespace NodeTest;

namespace {

using PFlags = PasswordEditValidator::Flags;
using UFlags = UsernameEditValidator::Flags;

} // namespace

// ---- Password rule and editor ---------------------------------------------------------------------

TEST(PasswordValidation, NothingIsReportedUntilTheFirstValidation)
{
    auto validator = std::make_shared<PasswordEditValidator>();
    QSignalSpy changes(validator.get(), &PasswordEditValidator::flagsChanged);
    validator->setPassword(QStringLiteral("abcde"));
    validator->setConfirmation(QStringLiteral("xyz"));
    EXPECT_EQ(validator->flags(), PFlags(PasswordEditValidator::HasText));
    EXPECT_EQ(changes.count(), 2);
    EXPECT_FALSE(validator->isAcceptable());

    validator->validate();
    EXPECT_EQ(validator->flags(), PFlags(PasswordEditValidator::HasText | PasswordEditValidator::Validated));
    validator->setPassword(QStringLiteral("abcdef"));
    EXPECT_TRUE(validator->flags().testFlag(PasswordEditValidator::MeetsRequirement));
    EXPECT_FALSE(validator->flags().testFlag(PasswordEditValidator::Matches));
    validator->setConfirmation(QStringLiteral("abcdef"));
    EXPECT_TRUE(validator->isAcceptable());

    validator->reset();
    EXPECT_EQ(validator->flags(), PFlags());
    EXPECT_TRUE(validator->password().isEmpty());
    EXPECT_EQ(changes.last().at(0).value<PFlags>(), PFlags());
}

TEST(PasswordValidation, ATailoredRuleReplacesTheDefault)
{
    struct Digits : PasswordEditValidator::Delegate {
        bool isValid(const QString& p) const override { return p.size() == 4; }
        QString requirementsText() const override { return QStringLiteral("Four characters."); }
    };
    PasswordEditValidator validator(std::make_shared<Digits>());
    EXPECT_EQ(validator.requirementsText(), QStringLiteral("Four characters."));
    validator.setPassword(QStringLiteral("1234"));
    validator.setConfirmation(QStringLiteral("1234"));
    validator.validate();
    EXPECT_TRUE(validator.isAcceptable());
    EXPECT_EQ(PasswordEditValidator().requirementsText(),
              QStringLiteral("The password must be at least 6 characters long."));
}

TEST(PasswordEditor, ErrorsShowAfterValidationAndFollowEveryKeystroke)
{
    auto validator = std::make_shared<PasswordEditValidator>();
    PasswordEditWidget editor(validator);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QTest::keyClicks(editor.passwordField()->lineEdit(), QStringLiteral("abcde"));
    QTest::keyClicks(editor.confirmationField()->lineEdit(), QStringLiteral("abcdx"));
    EXPECT_FALSE(editor.requirementErrorLabel()->isVisible());
    EXPECT_FALSE(editor.mismatchErrorLabel()->isVisible()) << "no error before validation";

    validator->validate();
    EXPECT_TRUE(editor.requirementErrorLabel()->isVisible());
    EXPECT_EQ(editor.requirementErrorLabel()->text(), QStringLiteral("The password doesn't meet the minimum requirements."));
    EXPECT_TRUE(editor.mismatchErrorLabel()->isVisible());
    EXPECT_EQ(editor.mismatchErrorLabel()->palette().color(QPalette::Inactive, QPalette::WindowText), QColor(Qt::red));

    QTest::keyClick(editor.passwordField()->lineEdit(), Qt::Key_F);
    EXPECT_FALSE(editor.requirementErrorLabel()->isVisible()) << "the sixth character clears the error at once";
    EXPECT_TRUE(editor.mismatchErrorLabel()->isVisible());

    editor.focusFirstInvalid();
    EXPECT_TRUE(editor.confirmationField()->lineEdit()->hasFocus());
    EXPECT_EQ(editor.confirmationField()->lineEdit()->selectedText(), QStringLiteral("abcdx"));

    editor.confirmationField()->lineEdit()->setText(QStringLiteral("abcdef"));
    EXPECT_FALSE(editor.mismatchErrorLabel()->isVisible());
    EXPECT_TRUE(validator->isAcceptable());

    editor.clearFields();
    EXPECT_TRUE(editor.passwordField()->lineEdit()->text().isEmpty());
    EXPECT_EQ(validator->password(), QStringLiteral("abcdef")) << "clearing the fields does not tell the validator";
}

TEST(PasswordField, FocusLossHidesAShownPasswordAndReturnStopsThere)
{
    QWidget window;
    auto* field = new PasswordWidget(&window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    field->setFocus();
    field->toggleAction()->setChecked(true);
    EXPECT_EQ(field->lineEdit()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(field->toggleAction()->text(), QStringLiteral("Hide password"));
    other->setFocus();
    QTRY_VERIFY(!field->isPasswordShown());
    EXPECT_EQ(field->lineEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field->toggleAction()->text(), QStringLiteral("Show password"));

    QSignalSpy returns(field, &PasswordWidget::returnPressed);
    QSignalSpy innerReturns(field->lineEdit(), &QLineEdit::returnPressed);
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    QTest::keyClick(field->lineEdit(), Qt::Key_Enter);
    EXPECT_EQ(returns.count(), 2);
    EXPECT_EQ(innerReturns.count(), 0) << "the key goes no further";
}

// ---- User name rule --------------------------------------------------------------------------------

TEST(UserNameValidation, LengthIsCountedInUtf8Bytes)
{
    UsernameEditValidator validator(nullptr);
    const struct {
        QString name;
        bool validFormat;
    } cases[] = {
        {QString(28, QLatin1Char('a')), true},
        {QString(29, QLatin1Char('a')), false},
        {QString(10, QChar(0x20AC)), false}, // ten three-byte characters: 30 bytes
        {QString(9, QChar(0x20AC)), true},   // 27 bytes
        {QString(15, QChar(0x00E9)), false}, // fifteen two-byte characters: 30 bytes
        {QString(), false},
    };
    for (const auto& c : cases) {
        validator.reset(QString());
        validator.setText(c.name);
        const UFlags flags = validator.validate();
        EXPECT_EQ(flags.testFlag(UsernameEditValidator::ValidFormat), c.validFormat) << c.name.toStdString();
        EXPECT_EQ(flags.testFlag(UsernameEditValidator::NotEmpty), !c.name.isEmpty());
        EXPECT_TRUE(flags.testFlag(UsernameEditValidator::Validated));
    }
}

TEST(UserNameValidation, BeforeValidationOnlyNotEmptyChangesButEveryChangeIsSignalled)
{
    UsernameEditValidator validator(nullptr);
    QSignalSpy changes(&validator, &UsernameEditValidator::flagsChanged);
    validator.reset(QString());
    validator.setText(QString(40, QLatin1Char('x')));
    EXPECT_EQ(validator.flags(), UFlags(UsernameEditValidator::NotEmpty));
    EXPECT_EQ(changes.count(), 2);
    EXPECT_TRUE(validator.needsValidation());
    validator.validateIfNeeded();
    EXPECT_EQ(changes.count(), 3);
    EXPECT_FALSE(validator.isValid());
    validator.validateIfNeeded();
    EXPECT_EQ(changes.count(), 3) << "nothing once validated";
    validator.setText(QStringLiteral("ok"));
    EXPECT_TRUE(validator.isValid()) << "validated texts are checked again at once";
}

TEST(UserNameEditor, ErrorTextFollowsTheFlags)
{
    auto validator = std::make_shared<UsernameEditValidator>(nullptr);
    UsernameEditWidget editor(validator);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    validator->reset(QString());
    EXPECT_FALSE(editor.errorLabel()->isVisible());
    validator->validateIfNeeded();
    EXPECT_TRUE(editor.errorLabel()->isVisible());
    EXPECT_EQ(editor.errorLabel()->text(), QStringLiteral("The username cannot be blank."));
    editor.field()->setText(QString(29, QLatin1Char('n')));
    EXPECT_EQ(editor.errorLabel()->text(), QStringLiteral("The username is too long."));
    editor.field()->setText(QStringLiteral("fine"));
    EXPECT_FALSE(editor.errorLabel()->isVisible());

    validator->reset(QStringLiteral("someone"));
    editor.loadFromValidator();
    EXPECT_EQ(editor.field()->text(), QStringLiteral("someone"));
}

// ---- Against the emulator ----------------------------------------------------------------------

namespace {

class LoginOverlay : public LoopbackNodes {
protected:
    void SetUp() override
    {
        LoopbackNodes::SetUp();
        view = std::make_unique<QWidget>();
        view->resize(600, 500);
        overlay = new NodeLoginWidget(controller.get(), view.get());
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    void TearDown() override
    {
        view.reset();
        LoopbackNodes::TearDown();
    }

    // A secured controller with an administrator "admin" / "secret1", held by the node controller.
    Emulator::EmulatedNode* securedNode(const QString& serial, const SoftwareVersion& firmware)
    {
        Emulator::EmulatedNode* node = addNode(1, serial, firmware);
        node->config().multicastKey = 0x5151;
        node->setUser(QStringLiteral("admin"), QStringLiteral("secret1"), 7);
        node->setUser(QStringLiteral("viewer"), QStringLiteral("secret2"), 1);
        controller->discovery()->sendQuery();
        const NodeKey key = keyOf(node);
        EXPECT_TRUE(waitUntil([&] { return controller->hasNode(key); }));
        return node;
    }

    void type(const QString& password)
    {
        overlay->passwordField()->lineEdit()->setText(password);
    }

    std::unique_ptr<QWidget> view;
    NodeLoginWidget* overlay = nullptr;
};

} // namespace

TEST_F(LoginOverlay, UserRowFollowsTheFirmwareVersion)
{
    const struct {
        SoftwareVersion firmware;
        bool userRow;
    } cases[] = {
        {{2, 8, 3, 0}, false},
        {{2, 9, 0, SoftwareVersion::Beta | 2}, false},
        {{2, 9, 0, SoftwareVersion::DebugBuild | 9}, false},
        {{2, 9, 0, SoftwareVersion::Beta | 3}, true},
        {{2, 9, 0, SoftwareVersion::ReleaseCandidate | 1}, true},
        {{2, 9, 0, 0}, true},
    };
    int serial = 400100;
    for (const auto& c : cases) {
        NodeState state;
        state.firmware = c.firmware;
        overlay->setNode(NodeKey::controller(1, QString::number(++serial)), state);
        EXPECT_EQ(overlay->isUserNameEditable(), c.userRow) << c.firmware.toStdString();
        EXPECT_EQ(overlay->userNameRow()->isHidden(), !c.userRow);
        EXPECT_TRUE(overlay->messageLabel()->text().isEmpty()) << "no address and no remote site: no message";
    }
}

TEST_F(LoginOverlay, OldFirmwareSendsAdminAndSuccessRunsTheCallbackThenAccepted)
{
    Emulator::EmulatedNode* node = securedNode(QStringLiteral("400001"), {2, 8, 3, 0});
    const NodeKey key = keyOf(node);
    overlay->setNode(key);
    EXPECT_FALSE(overlay->isUserNameEditable());
    EXPECT_TRUE(overlay->messageLabel()->text().startsWith(QStringLiteral("Security is enabled on ")));
    EXPECT_TRUE(overlay->messageLabel()->text().endsWith(QStringLiteral(" 400001")));

    std::vector<QString> order;
    overlay->setLoginCallback([&](const NodeKey& k, const QString& user, const QString& password) {
        EXPECT_EQ(k, key);
        EXPECT_EQ(user, QStringLiteral("admin"));
        EXPECT_EQ(password, QStringLiteral("secret1"));
        EXPECT_FALSE(overlay->isVisible());
        order.push_back(QStringLiteral("callback"));
    });
    QObject::connect(overlay, &NodeLoginWidget::accepted, [&] { order.push_back(QStringLiteral("accepted")); });
    overlay->show();
    EXPECT_EQ(overlay->size(), view->size());
    EXPECT_FALSE(overlay->okButton()->isEnabled());
    type(QStringLiteral("secret1"));
    EXPECT_TRUE(overlay->okButton()->isEnabled());
    overlay->okButton()->click();
    EXPECT_EQ(node->lastLoginUser(), QStringLiteral("admin"));
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("callback"), QStringLiteral("accepted")}));
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_TRUE(overlay->passwordField()->lineEdit()->text().isEmpty()) << "no password stays in a hidden form";
    EXPECT_TRUE(controller->isAuthenticated(key));
}

TEST_F(LoginOverlay, WrongPasswordKeepsTheOverlayWithTheTextSelected)
{
    Emulator::EmulatedNode* node = securedNode(QStringLiteral("400002"), {2, 16, 5, 0});
    ASSERT_TRUE(waitUntil([&] { return controller->getNodeState(keyOf(node)).isReady(); }));
    overlay->setNode(keyOf(node));
    ASSERT_TRUE(overlay->isUserNameEditable());
    int callbacks = 0;
    overlay->setLoginCallback([&](const NodeKey&, const QString&, const QString&) { ++callbacks; });
    QSignalSpy accepted(overlay, &NodeLoginWidget::accepted);
    overlay->show();
    EXPECT_TRUE(overlay->userNameField()->hasFocus() || !QApplication::activeWindow());
    overlay->userNameField()->setText(QStringLiteral("admin"));
    EXPECT_FALSE(overlay->okButton()->isEnabled()) << "both fields are needed";
    type(QStringLiteral("wrong1"));
    ASSERT_TRUE(overlay->okButton()->isEnabled());
    QTest::keyClick(overlay->passwordField()->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->passwordField()->lineEdit()->selectedText(), QStringLiteral("wrong1"));
    EXPECT_TRUE(overlay->okButton()->isEnabled());
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(accepted.count(), 0);

    overlay->passwordField()->lineEdit()->setText(QStringLiteral("secret1"));
    QTest::keyClick(overlay->passwordField()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(accepted.count(), 1);
}

TEST_F(LoginOverlay, SilenceFailsAfterTwoSecondsAndOkComesBack)
{
    Emulator::EmulatedNode* node = securedNode(QStringLiteral("400003"), {2, 16, 5, 0});
    ASSERT_TRUE(waitUntil([&] { return controller->getNodeState(keyOf(node)).isReady(); }));
    node->faults().silent = true;
    overlay->setNode(keyOf(node));
    overlay->show();
    overlay->userNameField()->setText(QStringLiteral("admin"));
    type(QStringLiteral("secret1"));
    QElapsedTimer clock;
    clock.start();
    overlay->okButton()->click();
    EXPECT_GE(clock.elapsed(), 1900);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(overlay->okButton()->isEnabled());
}

TEST_F(LoginOverlay, CancelDuringTheWaitDiscardsTheAnswerAndReturnIsIgnored)
{
    Emulator::EmulatedNode* node = securedNode(QStringLiteral("400004"), {2, 16, 5, 0});
    ASSERT_TRUE(waitUntil([&] { return controller->getNodeState(keyOf(node)).isReady(); }));
    overlay->setNode(keyOf(node));
    int callbacks = 0;
    overlay->setLoginCallback([&](const NodeKey&, const QString&, const QString&) { ++callbacks; });
    QSignalSpy accepted(overlay, &NodeLoginWidget::accepted);
    QSignalSpy rejected(overlay, &NodeLoginWidget::rejected);
    overlay->show();
    overlay->userNameField()->setText(QStringLiteral("admin"));
    type(QStringLiteral("secret1"));
    int attemptsDuringWait = -1;
    // Runs inside the nested wait: a second Return and then Cancel.
    QTimer::singleShot(0, overlay, [&] {
        EXPECT_TRUE(overlay->isLoginRunning());
        const int before = node->receivedCount(NetMessage::AUTHENTICATION);
        QTest::keyClick(overlay->passwordField()->lineEdit(), Qt::Key_Return);
        attemptsDuringWait = node->receivedCount(NetMessage::AUTHENTICATION) - before;
        overlay->cancelButton()->click();
    });
    overlay->okButton()->click();
    EXPECT_EQ(attemptsDuringWait, 0) << "one attempt at a time";
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_EQ(callbacks, 0) << "a cancelled login runs no callback";
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(LoginOverlay, TheViewMayGoAwayDuringTheWait)
{
    Emulator::EmulatedNode* node = securedNode(QStringLiteral("400005"), {2, 16, 5, 0});
    ASSERT_TRUE(waitUntil([&] { return controller->getNodeState(keyOf(node)).isReady(); }));
    node->faults().silent = true;
    overlay->setNode(keyOf(node));
    int callbacks = 0;
    overlay->setLoginCallback([&](const NodeKey&, const QString&, const QString&) { ++callbacks; });
    overlay->show();
    overlay->userNameField()->setText(QStringLiteral("admin"));
    type(QStringLiteral("secret1"));
    QPointer<NodeLoginWidget> guard(overlay);
    QTimer::singleShot(50, [&] { view.reset(); });
    guard->okButton()->click();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(callbacks, 0);
}

TEST_F(LoginOverlay, OtherMakersSecuredDeviceAsksOnlyForThePassword)
{
    NodeState state;
    auto details = std::make_shared<ThirdPartyDevices::DeviceDetails>(QStringLiteral("PixLite"),
                                                                      QStringLiteral("Dev"), 0, 0);
    details->securityEnabled = true;
    state.deviceDetails = details;
    overlay->setNode(NodeKey::device(1, QStringLiteral("AB12")), state);
    overlay->show();
    EXPECT_TRUE(overlay->userNameField()->isVisible());
    EXPECT_FALSE(overlay->userNameField()->isEnabled());
    EXPECT_EQ(overlay->userNameField()->text(), QStringLiteral("admin"));
    EXPECT_EQ(overlay->defaultUserName(), QStringLiteral("admin"));

    // Unsecured, or another maker's type outside 1-5: no "admin".
    details->securityEnabled = false;
    overlay->setNode(NodeKey::device(1, QStringLiteral("AB12")), state);
    EXPECT_TRUE(overlay->defaultUserName().isEmpty());
}

TEST_F(LoginOverlay, EscapeRejectsAndTheOverlayFollowsItsView)
{
    overlay->setNode(NodeKey::controller(1, QStringLiteral("1")), NodeState());
    QSignalSpy rejected(overlay, &NodeLoginWidget::rejected);
    overlay->show();
    view->resize(700, 650);
    EXPECT_EQ(overlay->size(), QSize(700, 650));
    QTest::keyClick(overlay, Qt::Key_Escape);
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(LoginOverlay, AnUnchangedExistingUserIsAvailable)
{
    Emulator::EmulatedNode* node = securedNode(QStringLiteral("400006"), {2, 16, 5, 0});
    const NodeKey key = keyOf(node);
    ASSERT_TRUE(waitUntil([&] { return controller->getNodeState(key).isReady(); }));
    ASSERT_EQ(controller->login(key, QStringLiteral("admin"), QStringLiteral("secret1")), NodeController::Admin);
    node->sendNodeStatus();
    ASSERT_TRUE(waitUntil([&] { return controller->userExists(key, QStringLiteral("viewer")); }));

    NodeWatcher watcher(controller.get());
    watcher.setNodeKey(key);
    NodeUserEditor editor(&watcher);
    UsernameEditValidator validator(&editor);
    validator.reset(QStringLiteral("viewer"));
    validator.validateIfNeeded();
    EXPECT_EQ(validator.flags(), UFlags(UsernameEditValidator::NotEmpty | UsernameEditValidator::Validated |
                                        UsernameEditValidator::ValidFormat | UsernameEditValidator::Available));
    validator.setText(QStringLiteral("admin"));
    EXPECT_FALSE(validator.flags().testFlag(UsernameEditValidator::Available)) << "another account's name";
    validator.setText(QStringLiteral("Admin"));
    EXPECT_TRUE(validator.flags().testFlag(UsernameEditValidator::Available)) << "names compare case-sensitively";
    validator.reset(QString());
    validator.setText(QStringLiteral("viewer"));
    validator.validateIfNeeded();
    EXPECT_FALSE(validator.isValid()) << "a new account may not take an existing name";
}
