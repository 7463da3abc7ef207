#pragma once
// The overlay that asks for a login when an operation on a controller or device needs one. It
// covers its parent view, dims it and shows a small form ("Login required") in the middle. The
// owner creates it once, then for each refused operation calls setNode, stores a callback that
// repeats the operation, and shows it; the overlay hides itself on success (after the callback)
// or cancel.
//
// One attempt runs at a time. The node controller waits for the answer in a nested event loop;
// Cancel or Escape during that wait discards the answer, and the overlay or its view may be
// destroyed meanwhile. The password field is emptied whenever the overlay hides.

#include "nimbet_core/NodeKey.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class NodeController;
class PasswordWidget;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
struct NodeState;

class NodeLoginWidget : public QWidget {
    Q_OBJECT
public:
    using LoginCallback = std::function<void(const NodeKey& node, const QString& userName, const QString& password)>;

    NodeLoginWidget(NodeController* controller, QWidget* parent);
    ~NodeLoginWidget() override;

    // Chooses the node and prepares the form from its state at the node controller.
    void setNode(const NodeKey& node);
    // Prepares the form from a given state of the node.
    void setNode(const NodeKey& node, const NodeState& state);
    // Called after a successful login, before accepted; replaces the previous callback.
    void setLoginCallback(LoginCallback callback) { m_callback = std::move(callback); }

    NodeKey node() const { return m_node; }
    bool isUserNameEditable() const { return m_userNameEditable; }
    QString defaultUserName() const { return m_defaultUserName; }
    bool isLoginRunning() const { return m_loginRunning; }

    QLabel* titleLabel() const { return m_title; }
    QLabel* messageLabel() const { return m_message; }
    QWidget* userNameRow() const { return m_userRow; }
    QLineEdit* userNameField() const { return m_userName; }
    PasswordWidget* passwordField() const { return m_password; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    void accepted();
    void rejected();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateOkButton();
    void attemptLogin();
    void cancel();

    QPointer<NodeController> m_controller;
    NodeKey m_node;
    bool m_userNameEditable = false;
    QString m_defaultUserName;
    LoginCallback m_callback;
    bool m_loginRunning = false;
    // Counts the uses of the form: an answer that arrives for an earlier use is dropped.
    quint64 m_use = 0;

    QLabel* m_title;
    QLabel* m_message;
    QWidget* m_userRow;
    QLabel* m_userLabel;
    QLineEdit* m_userName;
    QLabel* m_passwordLabel;
    PasswordWidget* m_password;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QVBoxLayout* m_content;
};
