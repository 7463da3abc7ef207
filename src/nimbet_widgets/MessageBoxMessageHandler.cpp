#include "nimbet_widgets/MessageBoxMessageHandler.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>

#include <utility>

MessageBoxMessageHandler::MessageBoxMessageHandler(QString title, QString text)
    : m_title(std::move(title))
    , m_text(std::move(text))
{
}

void MessageBoxMessageHandler::handleStringMessage(const QString& message)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(m_title);
    box.setText(m_text);
    box.setInformativeText(message);
    // Messages quote file names and outside data: never read them as markup.
    if (auto* detail = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        detail->setTextFormat(Qt::PlainText);
    box.exec();
}
