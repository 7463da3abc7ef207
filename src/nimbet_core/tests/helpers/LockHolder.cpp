// Holds the lock file named by its argument, as another running instance would, until its
// standard input closes or delivers a line. Prints "locked" once the lock is held, or
// "failed" when it cannot be taken.
#include <QtCore/QCoreApplication>
#include <QtCore/QLockFile>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QLockFile lock(QString::fromLocal8Bit(argv[1]));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        std::puts("failed");
        std::fflush(stdout);
        return 1;
    }
    std::puts("locked");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    return 0;
}
