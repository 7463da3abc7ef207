#pragma once
// The object database: a fixed set of numbered object arrays, four locks, per-thread pending
// edits committed against sequence numbers, the database files and the autosave timers. Other
// code reaches databases by id through the free functions declared here and in
// "archive/ArchiveAccess.h"; id 0 always means the current database.

#include "archive/ObjectArray.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVariant>

#include <atomic>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class ProgressHandler;
class QTimerEvent;

namespace Archive {

class ArrayPtr;
class Database;

struct DatabaseConfig {
    QString applicationName;
    bool singleFile = false;
    bool binaryStreams = true;
    QString binaryFileExtension;
    QString textFileExtension;
    QString headerFileName;
    quint16 streamVersion = 0;
    qint32 autoSaveInterval = INT_MAX;       // milliseconds of quiet before an autosave
    qint32 secondAutoSaveInterval = INT_MAX; // longest wait while changes go on
};

// One entry of an array table; a table ends with an entry whose array id is -1.
struct ArrayDefinition {
    qint32 arrayId = -1;
    quint32 storageWord = STORAGE_BINARY;
    QString folderName;
    qint32 capacity = 0;
};

struct DatabaseCallbacks {
    std::function<void(int databaseId)> committed;
    std::function<void(int databaseId, bool started)> saving;
    std::function<void(int databaseId, ArrayId arrayId, quint32 slotCount)> arraySaving;
    std::function<void(int databaseId, ArrayId arrayId, ObjectId objectId)> objectSaving;
};

struct DatabaseLoadRequest {
    QString path;
    quint16 expectedVersion = 0;
    bool openExisting = true;
    QVariant context;
    const DatabaseCallbacks* callbacks = nullptr;
    ProgressHandler* progress = nullptr;
    quint16 versionFound = 0;     // out
    QByteArray applicationHeader; // in and out
};

// Kinds of the records of a pending edit.
enum EditRecordKind : quint32 {
    EDIT_CHANGE = 0,
    EDIT_ADD = 1,
    EDIT_REMOVE = 2,
    EDIT_CANCELLED_ADD = 4,
    EDIT_RESTORE = 5,
};

struct EditKey {
    ArrayId arrayId = 0;
    ObjectId objectId = 0;
    auto operator<=>(const EditKey&) const = default;
};

struct EditRecord {
    quint32 kind = EDIT_CHANGE;
    ObjectSlot slot;
    quint32 expectedSequence = 0;
};

using PendingEdit = std::map<EditKey, EditRecord>;
using EditSnapshotMap = std::map<ArrayId, std::map<ObjectId, ObjectSlot>>;
using EditSnapshot = std::unique_ptr<EditSnapshotMap>;

// A recursive lock that records the thread holding it. The four locks of a database rank in the
// order edit, save, notification, read: a change handler (holding the notification lock) may
// read, so nothing takes the notification lock while it holds the read lock.
class DatabaseLock {
public:
    enum Rank { Edit = 0, Save = 1, Notification = 2, Read = 3 };
    DatabaseLock(const Database* owner, Rank rank) : m_owner(owner), m_rank(rank) {}
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

    void lock();
    void unlock();
    bool isHeldByCurrentThread() const;
    Qt::HANDLE holder() const { return m_holder.load(std::memory_order_acquire); }

private:
    std::recursive_mutex m_mutex;
    std::atomic<Qt::HANDLE> m_holder{nullptr};
    int m_depth = 0; // guarded by m_mutex
    const Database* m_owner;
    Rank m_rank;
};

// How often a thread took a database lock out of order (a programming error; tests prove 0).
quint64 lockOrderViolations();

// The timers behind autosave; the default uses Qt's coarse timers on the database's thread.
class AutoSaveTimerSource {
public:
    virtual ~AutoSaveTimerSource() = default;
    virtual int startTimer(QObject* receiver, int intervalMs) = 0;
    virtual void killTimer(QObject* receiver, int timerId) = 0;
};

// Clocks the commit reads: the stamp time (seconds since the Unix epoch, truncated to 32 bits)
// and a steady clock in microseconds for the delivery time.
struct DatabaseClocks {
    std::function<quint32()> systemSeconds;
    std::function<qint64()> steadyMicroseconds;
};

class Database : public QObject {
    Q_OBJECT
public:
    ~Database() override;

    int databaseId() const { return m_databaseId; }
    bool isInitialised() const { return m_initialised; }
    const QString& applicationName() const { return m_applicationName; }
    bool isSingleFile() const { return m_singleFile; }
    bool usesBinaryStreams() const { return m_binaryStreams; }
    const QString& binaryFileExtension() const { return m_binaryExtension; }
    const QString& textFileExtension() const { return m_textExtension; }
    const QString& headerFileName() const { return m_headerFileName; }
    quint16 streamVersion() const { return m_streamVersion; }
    qint32 autoSaveInterval() const { return m_autoSaveInterval; }
    qint32 secondAutoSaveInterval() const { return m_secondAutoSaveInterval; }
    QUuid uuid() const;
    QUuid secondUuid() const;
    QString path() const;
    QByteArray applicationHeader() const;
    bool isModified() const { return m_modified.load(); }
    int autoSaveTimerId() const { return m_autoSaveTimer; }
    int secondAutoSaveTimerId() const { return m_secondAutoSaveTimer; }

    ObjectArray* array(ArrayId id) const { return id < m_arrays.size() ? m_arrays[id].get() : nullptr; }
    ObjectArray& existingArray(ArrayId id, ObjectId objectForError = INVALID_OBJECT) const;
    const std::vector<ArrayId>& arrayOrder() const { return m_arrayOrder; }

    DatabaseLock& editLock() { return m_editLock; }
    DatabaseLock& saveLock() { return m_saveLock; }
    DatabaseLock& readLock() { return m_readLock; }
    DatabaseLock& notificationLock() { return m_notificationLock; }

    // Edit engine.
    void beginEdit();
    void abortEdit();
    void commitContext();
    bool isEditing() const;
    bool isCallingTransponders() const { return m_notificationLock.isHeldByCurrentThread(); }
    ObjectPtr editObject(ArrayId arrayId, ObjectId objectId);
    void addObject(ArrayId arrayId, ObjectId& objectId, ObjectPtr& object);
    void removeObject(ArrayId arrayId, const PointerBase& object);
    void restoreObject(ArrayId arrayId, quint32 expectedSequence, const PointerBase& object);
    void replaceObject(ArrayId arrayId, ObjectId objectId, quint32 expectedSequence, const PointerBase& object);
    ConstObjectPtr<> getObject(ArrayId arrayId, ObjectId objectId);
    ConstObjectPtr<> getObjectInContext(ArrayId arrayId, ObjectId objectId);
    ArrayPtr getArray(ArrayId arrayId);
    ArrayPtr getArrayInContext(ArrayId arrayId);
    ArrayPtr editArray(ArrayId arrayId);
    EditSnapshot captureEditSnapshot();
    void applyEditSnapshot(const EditSnapshot& snapshot);

    // Files.
    void load(DatabaseLoadRequest& request);
    void save(int flags);
    void saveAs(const QString& path, quint16 streamVersion, int format, int layout, const QUuid* uuid);
    QUuid saveCopy(const QString& path, quint16 streamVersion, int format, int layout, const QUuid* uuid);
    bool saveArrayCopy(ArrayId arrayId, const QString& folder);
    qint32 modificationTime() const;

    void setUuid(const QUuid& uuid);
    void reset();
    void setCallbacks(const DatabaseCallbacks& callbacks) { m_callbacks = callbacks; }
    const DatabaseCallbacks& callbacks() const { return m_callbacks; }

    // Test and tool hooks: the autosave timers and the commit clocks (null / empty = the real ones).
    void setAutoSaveTimerSource(AutoSaveTimerSource* source) { m_timerSource = source; }
    void setClocks(const DatabaseClocks& clocks) { m_clocks = clocks; }

signals:
    void requestAutoSaveTimer();

public slots:
    void startAutoSaveTimer();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    friend int createDatabase(const DatabaseConfig&, const ArrayDefinition*, int);
    friend void deleteDatabase(int);
    friend class DatabaseFiles;
    Database();
    void setUp(const DatabaseConfig& config, const ArrayDefinition* table, int id);
    void tearDown();

    PendingEdit* pendingEdit() const;
    PendingEdit& requirePendingEdit(ObjectId objectForError) const;
    void deletePendingEdit();
    void failIfCallingTransponders(ObjectId objectId, ArrayId arrayId) const;
    [[noreturn]] void fail(int code, ObjectId objectId, ArrayId arrayId) const;
    bool applyRecords(PendingEdit& edit, quint32 commitTime);
    void markModified();
    // Writers of the identity fields (callers hold the save lock).
    void setIdentity(const QUuid& uuid, const QUuid& second);
    void setFirstUuid(const QUuid& uuid);
    void setSecondUuid(const QUuid& second);
    void setPathAndHeader(const QString& path, const QByteArray& header);
    quint32 nowSeconds() const;
    qint64 nowMicroseconds() const;
    int startTimerOn(int intervalMs);
    void killTimerOn(int timerId);

    bool m_initialised = false;
    int m_databaseId = -1;
    quint64 m_serial;
    QString m_applicationName;
    bool m_singleFile = false;
    bool m_binaryStreams = true;
    QString m_binaryExtension;
    QString m_textExtension;
    QString m_headerFileName;
    quint16 m_streamVersion = 0;
    // The identity fields change only under the save lock; their getters read them under this
    // leaf lock, so that change handlers (holding the notification lock) may call them.
    mutable std::mutex m_fieldsMutex;
    QUuid m_uuid;
    QUuid m_secondUuid;
    qint32 m_autoSaveInterval = INT_MAX;
    qint32 m_secondAutoSaveInterval = INT_MAX;
    QString m_path;
    QByteArray m_applicationHeader;
    DatabaseLock m_editLock{this, DatabaseLock::Edit};
    DatabaseLock m_saveLock{this, DatabaseLock::Save};
    DatabaseLock m_readLock{this, DatabaseLock::Read};
    DatabaseLock m_notificationLock{this, DatabaseLock::Notification};
    std::vector<std::unique_ptr<ObjectArray>> m_arrays;
    std::vector<ArrayId> m_arrayOrder;
    std::atomic<bool> m_modified{false};
    int m_autoSaveTimer = 0;
    int m_secondAutoSaveTimer = 0;
    DatabaseCallbacks m_callbacks;
    AutoSaveTimerSource* m_timerSource = nullptr;
    DatabaseClocks m_clocks;
};

// Registry and database-level functions. Every function that takes a database id throws code 3
// for an id that is not registered; 0 means the current database.
Database& database(int databaseId = 0);
int currentDatabaseId();
void setCurrentDatabase(int databaseId);
bool databaseExists(int databaseId = 0);
int createDatabase(const DatabaseConfig& config, const ArrayDefinition* table, int databaseId = -1);
void deleteDatabase(int databaseId = 0);
QUuid databaseUuid(int databaseId = 0);
void setDatabaseUuid(const QUuid& uuid, int databaseId = 0);
void resetDatabase(int databaseId = 0);
bool isCallingTransponders(int databaseId = 0);

// Files (flags of saveDatabase: bit 0 force, bit 1 new second UUID; format 0 keep, 1 binary,
// other XML; layout 0 keep, 1 single file, other folder).
enum SaveFlags { SAVE_FORCE = 1, SAVE_NEW_SECOND_UUID = 2 };
void loadDatabase(DatabaseLoadRequest& request, int databaseId = 0);
void saveDatabase(int databaseId = 0, int flags = 0);
void saveDatabaseAs(const QString& path, quint16 streamVersion, int format, int layout, const QUuid* uuid,
                    int databaseId = 0);
QUuid saveDatabaseCopy(const QString& path, quint16 streamVersion, int format, int layout, const QUuid* uuid,
                       int databaseId = 0);
bool saveArrayCopy(ArrayId arrayId, const QString& folderPath, int databaseId = 0);
qint32 databaseModificationTime(int databaseId = 0);

} // namespace Archive
