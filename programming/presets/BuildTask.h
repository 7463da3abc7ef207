#pragma once
// A worker of the build queue. It runs on the queue's thread pool for the life of the queue,
// takes one idle bucket at a time and works through its entries in order through the installed
// entry handler, queueing each entry's follow-up unless the entry was cancelled meanwhile.

#include <QtCore/QRunnable>

class BuildTask : public QRunnable {
public:
    explicit BuildTask(int number) : m_number(number) { setAutoDelete(true); }

    // Returns only when the queue is shut down.
    void run() override;

    int number() const { return m_number; }

private:
    int m_number;
};
