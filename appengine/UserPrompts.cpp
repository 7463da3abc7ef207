#include "appengine/UserPrompts.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

namespace {

bool hasGui()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

class DefaultPrompts : public UserPrompts {
public:
    void information(const QString& title, const QString& text) override
    {
        if (hasGui())
            QMessageBox::information(QApplication::activeWindow(), title, text, QMessageBox::Ok);
        else
            qInfo("%s: %s", qUtf8Printable(title), qUtf8Printable(text));
    }
    void critical(const QString& title, const QString& text) override
    {
        if (hasGui())
            QMessageBox::critical(QApplication::activeWindow(), title, text, QMessageBox::Ok);
        else
            qWarning("%s: %s", qUtf8Printable(title), qUtf8Printable(text));
    }
    bool question(const QString& title, const QString& text) override
    {
        if (!hasGui())
            return false;
        return QMessageBox::question(QApplication::activeWindow(), title, text, QMessageBox::Yes | QMessageBox::No)
               == QMessageBox::Yes;
    }
    void messageList(const QString& dialogName, const QString& title, const QStringList& messages) override
    {
        if (!hasGui()) {
            for (const QString& m : messages)
                qWarning("%s: %s", qUtf8Printable(title), qUtf8Printable(m));
            return;
        }
        QMessageBox box(QMessageBox::Warning, title, messages.value(0), QMessageBox::Ok, QApplication::activeWindow());
        box.setObjectName(dialogName);
        box.setDetailedText(messages.join(u'\n'));
        box.exec();
    }
};

UserPrompts* g_installed = nullptr;

} // namespace

UserPrompts::~UserPrompts() = default;

UserPrompts& UserPrompts::current()
{
    static DefaultPrompts fallback;
    return g_installed ? *g_installed : fallback;
}

void UserPrompts::install(UserPrompts* prompts)
{
    g_installed = prompts;
}
