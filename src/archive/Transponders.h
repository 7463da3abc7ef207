#pragma once
// Receivers of committed changes: an ObjectTransponder follows one object of one array, an
// ArrayTransponder a whole array. Each hands every signal on as a Qt signal and then to its
// optional callback, on the committing thread, while the commit delivers its changes.

#include "archive/ObjectArray.h"

#include <QtCore/QMetaType>
#include <QtCore/QObject>

#include <functional>

namespace Archive {

class ObjectTransponder : public QObject, public Transponder {
    Q_OBJECT
public:
    // Database id 0 follows the database current now, for the transponder's whole life.
    ObjectTransponder(ArrayId arrayId, ObjectId objectId, int databaseId = 0);
    ~ObjectTransponder() override;

    void notify(const Transponder::Signal& signal) override;

    int databaseId() const { return m_databaseId; }
    ArrayId arrayId() const { return m_arrayId; }
    ObjectId objectId() const { return m_objectId; }

    std::function<void(const ObjectChangeSignal&)> callback;

signals:
    void objectChanged(const Archive::ObjectChangeSignal& signal);

private:
    int m_databaseId;
    ArrayId m_arrayId;
    ObjectId m_objectId;
    TransponderList* m_list = nullptr;
};

class ArrayTransponder : public QObject, public Transponder {
    Q_OBJECT
public:
    explicit ArrayTransponder(ArrayId arrayId, int databaseId = 0);
    ~ArrayTransponder() override;

    void notify(const Transponder::Signal& signal) override;

    int databaseId() const { return m_databaseId; }
    ArrayId arrayId() const { return m_arrayId; }

    std::function<void(const ArrayChangeSignal&)> callback;

signals:
    void arrayChanged(const Archive::ArrayChangeSignal& signal);

private:
    int m_databaseId;
    ArrayId m_arrayId;
    TransponderList* m_list = nullptr;
};

// Folds a later change set into an earlier one, so that per object it describes the state
// before the first commit and after the last.
void mergeArrayChanges(ArrayChangeSet& earlier, const ArrayChangeSet& later);

} // namespace Archive

Q_DECLARE_METATYPE(Archive::ObjectChangeSignal)
Q_DECLARE_METATYPE(Archive::ArrayChangeSignal)
