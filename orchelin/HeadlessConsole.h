#pragma once
// File commands on standard input, for developer mode without a display (scripts and tests
// drive the program this way). One command per line:
//   new | open <path> | save [<path>] | saveas <path> | archive <path> | close | quit | state |
//   windows (one line per main window: name, title, mode, visible tabs, size)
// A path given to save, saveas or archive answers the save dialog that the command shows. Each
// command logs "Command <name>: <result>".

#include <QtCore/QByteArray>
#include <QtCore/QObject>

class BrevixApp;
class QSocketNotifier;

class HeadlessConsole : public QObject {
public:
    explicit HeadlessConsole(BrevixApp* app);

    // Runs one command line; false for an unknown command.
    bool run(const QString& line);

private:
    void readInput();
    void logWindows();

    BrevixApp* m_app;
    QSocketNotifier* m_notifier = nullptr;
    QByteArray m_pending;
};
