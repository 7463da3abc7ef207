#include "widgets/NodeLoginWidget.h"

#include "common/comms/NodeController.h"
#include "common/comms/NodeState.h"
#include "painting/DpiScaled.h"
#include "widgets/DialogOverlayPainting.h"
#include "widgets/PasswordWidget.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// Firmware from this version on has user accounts, so the user name is asked for.
constexpr SoftwareVersion AccountsFirmware(2, 9, 0, SoftwareVersion::Beta | 3);
const QString DefaultAdmin = QStringLiteral("admin");

bool isKnownOtherMakerDevice(const NodeKey& node)
{
    if (node.type().index() != 1)
        return false;
    const uint16_t type = std::get<1>(node.type());
    return type >= 1 && type <= 5;
}

} // namespace

NodeLoginWidget::NodeLoginWidget(NodeController* controller, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_title(new QLabel(this)), m_message(new QLabel(this)),
      m_userRow(new QWidget(this)), m_userLabel(new QLabel(m_userRow)), m_userName(new QLineEdit(m_userRow)),
      m_passwordLabel(new QLabel(this)), m_password(new PasswordWidget(this)), m_ok(new QPushButton(this)),
      m_cancel(new QPushButton(this)), m_content(new QVBoxLayout)
{
    const int spacing = dpiScaled(12);
    m_title->setText(tr("Login required"));
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont titleFont = font();
    titleFont.setPointSize(16);
    m_title->setFont(titleFont);
    m_message->setAlignment(Qt::AlignCenter);

    auto* userLayout = new QVBoxLayout(m_userRow);
    userLayout->setContentsMargins(0, 0, 0, 0);
    m_userLabel->setText(tr("Username"));
    m_userLabel->setAlignment(Qt::AlignCenter);
    userLayout->addWidget(m_userLabel);
    userLayout->addWidget(m_userName);
    userLayout->addSpacing(spacing);

    m_passwordLabel->setText(tr("Password"));
    m_passwordLabel->setAlignment(Qt::AlignCenter);

    m_ok->setText(tr("OK"));
    m_ok->setEnabled(false);
    m_cancel->setText(tr("Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->addWidget(m_title);
    m_content->addSpacing(spacing);
    m_content->addWidget(m_message);
    m_content->addSpacing(spacing);
    m_content->addWidget(m_userRow);
    m_content->addWidget(m_passwordLabel);
    m_content->addWidget(m_password);
    m_content->addSpacing(spacing);
    m_content->addLayout(buttons);

    auto* grid = new QGridLayout(this);
    const int margin = dpiScaled(36);
    grid->setContentsMargins(margin, margin, margin, margin);
    grid->addLayout(m_content, 1, 1);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    QWidget::setTabOrder(m_userName, m_password);
    QWidget::setTabOrder(m_password, m_ok);
    QWidget::setTabOrder(m_ok, m_cancel);

    connect(m_userName, &QLineEdit::textChanged, this, &NodeLoginWidget::updateOkButton);
    connect(m_password, &PasswordWidget::textChanged, this, &NodeLoginWidget::updateOkButton);
    connect(m_userName, &QLineEdit::returnPressed, this, &NodeLoginWidget::attemptLogin);
    connect(m_password, &PasswordWidget::returnPressed, this, &NodeLoginWidget::attemptLogin);
    connect(m_ok, &QPushButton::clicked, this, &NodeLoginWidget::attemptLogin);
    connect(m_cancel, &QPushButton::clicked, this, &NodeLoginWidget::cancel);

    if (parent) {
        parent->installEventFilter(this);
        resize(parent->size());
    }
    hide();
}

NodeLoginWidget::~NodeLoginWidget() = default;

void NodeLoginWidget::setNode(const NodeKey& node)
{
    setNode(node, m_controller ? m_controller->getNodeState(node) : NodeState());
}

void NodeLoginWidget::setNode(const NodeKey& node, const NodeState& state)
{
    // A new use of the form: an answer still awaited for the previous one no longer counts.
    ++m_use;
    m_node = node;
    // The security record of a node is the details its discovery reported (devices of other
    // makers); their security flag says whether the device asks for a login.
    const bool hasRecord = state.deviceDetails != nullptr;
    const bool securityEnabled = hasRecord && state.deviceDetails->securityEnabled;
    m_userNameEditable = state.firmware >= AccountsFirmware || securityEnabled;

    if (securityEnabled && isKnownOtherMakerDevice(node)) {
        m_defaultUserName = DefaultAdmin;
        m_userName->setEnabled(false);
    } else {
        m_defaultUserName.clear();
        m_userName->setEnabled(m_userNameEditable);
    }

    if (!state.hasReachableAddress() && state.cloudDeviceId.isNull())
        m_message->clear();
    else
        m_message->setText(
            tr("Security is enabled on %1 %2").arg(node.getTypeName(0, state.modelVariant), node.text()));

    m_userRow->setVisible(m_userNameEditable);
    m_userName->setText(m_defaultUserName);
    m_password->lineEdit()->clear();
}

void NodeLoginWidget::updateOkButton()
{
    const bool passwordGiven = !m_password->lineEdit()->text().isEmpty();
    const bool userGiven = !m_userNameEditable || !m_userName->text().isEmpty();
    m_ok->setEnabled(!m_loginRunning && passwordGiven && userGiven);
}

void NodeLoginWidget::attemptLogin()
{
    // One attempt at a time: Return while the answer is awaited does nothing.
    if (m_loginRunning || !isVisible())
        return;
    m_loginRunning = true;
    m_ok->setEnabled(false);
    const quint64 use = m_use;
    const NodeKey node = m_node;
    const QString userName = m_userNameEditable ? m_userName->text() : DefaultAdmin;
    const QString password = m_password->lineEdit()->text();

    const QPointer<NodeLoginWidget> self(this);
    const int result = m_controller ? m_controller->login(node, userName, password) : 0;
    // The wait ran a nested event loop: the overlay may be gone, or the use cancelled.
    if (!self)
        return;
    m_loginRunning = false;
    if (use != m_use || !isVisible()) {
        updateOkButton();
        return;
    }
    if (result == NodeController::Admin) {
        hide();
        if (m_callback) {
            const LoginCallback callback = m_callback;
            callback(node, userName, password);
            if (!self)
                return;
        }
        emit accepted();
        if (self)
            updateOkButton();
        return;
    }
    m_password->lineEdit()->selectAll();
    m_password->setFocus(Qt::OtherFocusReason);
    updateOkButton();
}

void NodeLoginWidget::cancel()
{
    ++m_use;
    hide();
    emit rejected();
}

bool NodeLoginWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        resize(static_cast<QResizeEvent*>(event)->size());
    return QWidget::eventFilter(watched, event);
}

void NodeLoginWidget::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: event->accept(); return;
    case Qt::Key_Escape:
        event->accept();
        cancel();
        return;
    default: QWidget::keyPressEvent(event);
    }
}

void NodeLoginWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DialogOverlay::paint(painter, *this, m_content->geometry(), QPalette::Dark);
}

void NodeLoginWidget::showEvent(QShowEvent* event)
{
    m_userName->setText(m_defaultUserName);
    m_password->lineEdit()->clear();
    QWidget::showEvent(event);
    if (m_userNameEditable && m_userName->isEnabled())
        m_userName->setFocus(Qt::OtherFocusReason);
    else
        m_password->setFocus(Qt::OtherFocusReason);
    updateOkButton();
}

void NodeLoginWidget::hideEvent(QHideEvent* event)
{
    // The password never stays in a hidden form.
    m_password->lineEdit()->clear();
    QWidget::hideEvent(event);
}
