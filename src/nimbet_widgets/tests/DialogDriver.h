#pragma once
// Answers the next modal dialog of a type from inside its own event loop: a timer looks for the
// visible dialog and hands it to the answer once. Tests use it to drive Qt's file dialogs and
// message boxes as a user would.

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>

#include <functional>

namespace DialogDriver {

template <class Dialog>
void whenShown(std::function<void(Dialog*)> answer)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<Dialog*>(widget);
            if (dialog && dialog->isVisible()) {
                timer->stop();
                timer->deleteLater();
                answer(dialog);
                return;
            }
        }
    });
    timer->start();
}

// Enters the name into the file dialog's name field and accepts it; records the folder the dialog
// started in.
inline void typeFileName(const QString& name, QString* startFolder = nullptr)
{
    whenShown<QFileDialog>([name, startFolder](QFileDialog* dialog) {
        if (startFolder)
            *startFolder = dialog->directory().absolutePath();
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit) {
            dialog->reject();
            return;
        }
        // Set as a whole: typing would open the completer, which takes the Return key.
        edit->setText(name);
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    });
}

inline void cancelFileDialog()
{
    whenShown<QFileDialog>([](QFileDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
}

// Clicks the message box button with the text; records the box's texts.
inline void clickMessageBoxButton(const QString& text, QStringList* seen = nullptr)
{
    whenShown<QMessageBox>([text, seen](QMessageBox* box) {
        if (seen)
            *seen << box->windowTitle() << box->text() << box->informativeText();
        for (QAbstractButton* button : box->buttons())
            if (button->text().remove(u'&') == text) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        box->reject();
    });
}

} // namespace DialogDriver
