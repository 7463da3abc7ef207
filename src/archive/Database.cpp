#include "archive/Database.h"

#include "archive/ArchiveException.h"

#include "nimbet_core/Logging.h"

#include <QtCore/QThread>
#include <QtCore/QTimerEvent>

#include <chrono>
#include <shared_mutex>

namespace Archive {

namespace {

// The registry is read from any thread (readers name a database by id) and changed on the GUI
// thread; the lock keeps lookups safe while another database is created or deleted.
struct Registry {
    std::shared_mutex mutex;
    std::map<int, std::unique_ptr<Database>> databases;
    std::atomic<int> current{-1};
};

Registry& registry()
{
    static Registry r;
    return r;
}

std::atomic<quint64> g_nextDatabaseSerial{1};
std::atomic<quint64> g_lockOrderViolations{0};

// The database locks the calling thread holds, for the order check.
struct HeldLock {
    const Database* owner;
    int rank;
};
std::vector<HeldLock>& heldLocks()
{
    thread_local std::vector<HeldLock> held;
    return held;
}

} // namespace

quint64 lockOrderViolations()
{
    return g_lockOrderViolations.load();
}

// ---------------------------------------------------------------------------------------------
// DatabaseLock

void DatabaseLock::lock()
{
    if (!isHeldByCurrentThread()) {
        for (const HeldLock& h : heldLocks()) {
            if (h.owner == m_owner && h.rank > m_rank) {
                g_lockOrderViolations.fetch_add(1);
                _gInternalError("Logic error: 'database locks taken in order' is FALSE", __LINE__, __FILE__);
                break;
            }
        }
    }
    m_mutex.lock();
    if (m_depth++ == 0) {
        m_holder.store(QThread::currentThreadId(), std::memory_order_release);
        heldLocks().push_back({m_owner, m_rank});
    }
}

void DatabaseLock::unlock()
{
    if (--m_depth == 0) {
        auto& held = heldLocks();
        for (auto it = held.end(); it != held.begin();) {
            --it;
            if (it->owner == m_owner && it->rank == m_rank) {
                held.erase(it);
                break;
            }
        }
        m_holder.store(nullptr, std::memory_order_release);
    }
    m_mutex.unlock();
}

bool DatabaseLock::isHeldByCurrentThread() const
{
    return m_holder.load(std::memory_order_acquire) == QThread::currentThreadId();
}

// ---------------------------------------------------------------------------------------------
// Database

Database::Database() : QObject(nullptr), m_serial(g_nextDatabaseSerial.fetch_add(1)) {}

Database::~Database()
{
    tearDown();
}

void Database::fail(int code, ObjectId objectId, ArrayId arrayId) const
{
    throw archive_exception(code, objectId, arrayId, m_databaseId);
}

ObjectArray& Database::existingArray(ArrayId id, ObjectId objectForError) const
{
    ObjectArray* a = array(id);
    if (!a)
        fail(8, objectForError, id);
    return *a;
}

void Database::setUp(const DatabaseConfig& config, const ArrayDefinition* table, int id)
{
    for (const ArrayDefinition* d = table; d && d->arrayId != -1; ++d) {
        const auto arrayId = static_cast<ArrayId>(d->arrayId);
        auto a = std::make_unique<ObjectArray>(arrayId, d->capacity);
        a->setDefinition(d->folderName, d->storageWord, this);
        if (m_arrays.size() <= arrayId)
            m_arrays.resize(static_cast<std::size_t>(arrayId) + 1);
        m_arrays[arrayId] = std::move(a);
        m_arrayOrder.push_back(arrayId);
    }
    m_databaseId = id;
    m_applicationName = config.applicationName;
    m_singleFile = config.singleFile;
    m_binaryStreams = config.binaryStreams;
    m_binaryExtension = config.binaryFileExtension;
    m_textExtension = config.textFileExtension;
    m_headerFileName = config.headerFileName;
    m_streamVersion = config.streamVersion;
    m_autoSaveInterval = config.autoSaveInterval;
    // The longest wait is at least four quiet intervals; worked out in 64 bits so that large
    // intervals neither overflow nor turn negative.
    const qint64 fourQuiet = qint64(config.autoSaveInterval) * 4;
    m_secondAutoSaveInterval =
        static_cast<qint32>(std::min<qint64>(INT_MAX, std::max<qint64>(fourQuiet, config.secondAutoSaveInterval)));
    connect(this, &Database::requestAutoSaveTimer, this, &Database::startAutoSaveTimer, Qt::AutoConnection);
    m_initialised = true;
}

void Database::tearDown()
{
    if (m_autoSaveTimer)
        killTimerOn(m_autoSaveTimer);
    if (m_secondAutoSaveTimer)
        killTimerOn(m_secondAutoSaveTimer);
    m_autoSaveTimer = m_secondAutoSaveTimer = 0;
    m_arrays.clear();
    m_arrayOrder.clear();
    m_initialised = false;
}

QUuid Database::uuid() const
{
    std::lock_guard g(m_fieldsMutex);
    return m_uuid;
}

QUuid Database::secondUuid() const
{
    std::lock_guard g(m_fieldsMutex);
    return m_secondUuid;
}

QString Database::path() const
{
    std::lock_guard g(m_fieldsMutex);
    return m_path;
}

QByteArray Database::applicationHeader() const
{
    std::lock_guard g(m_fieldsMutex);
    return m_applicationHeader;
}

void Database::setIdentity(const QUuid& uuid, const QUuid& second)
{
    std::lock_guard g(m_fieldsMutex);
    m_uuid = uuid;
    m_secondUuid = second;
}

void Database::setFirstUuid(const QUuid& uuid)
{
    std::lock_guard g(m_fieldsMutex);
    m_uuid = uuid;
}

void Database::setSecondUuid(const QUuid& second)
{
    std::lock_guard g(m_fieldsMutex);
    m_secondUuid = second;
}

void Database::setPathAndHeader(const QString& path, const QByteArray& header)
{
    std::lock_guard g(m_fieldsMutex);
    m_path = path;
    m_applicationHeader = header;
}

void Database::markModified()
{
    m_modified.store(true);
    emit requestAutoSaveTimer();
}

void Database::setUuid(const QUuid& uuid)
{
    std::lock_guard g(m_saveLock);
    setFirstUuid(uuid);
    markModified();
}

void Database::reset()
{
    std::lock_guard e(m_editLock);
    std::lock_guard s(m_saveLock);
    std::lock_guard n(m_notificationLock);
    std::lock_guard r(m_readLock);
    {
        std::lock_guard g(m_fieldsMutex);
        m_path.clear();
        m_uuid = QUuid();
    }
    for (ArrayId id : m_arrayOrder)
        if (ObjectArray* a = array(id))
            a->clear();
    m_modified.store(false);
}

quint32 Database::nowSeconds() const
{
    if (m_clocks.systemSeconds)
        return m_clocks.systemSeconds();
    return static_cast<quint32>(static_cast<quint64>(QDateTime::currentSecsSinceEpoch()));
}

qint64 Database::nowMicroseconds() const
{
    if (m_clocks.steadyMicroseconds)
        return m_clocks.steadyMicroseconds();
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int Database::startTimerOn(int intervalMs)
{
    if (m_timerSource)
        return m_timerSource->startTimer(this, intervalMs);
    return startTimer(intervalMs, Qt::CoarseTimer);
}

void Database::killTimerOn(int timerId)
{
    if (m_timerSource)
        m_timerSource->killTimer(this, timerId);
    else
        killTimer(timerId);
}

void Database::startAutoSaveTimer()
{
    if (m_autoSaveInterval == INT_MAX)
        return;
    if (m_autoSaveTimer)
        killTimerOn(m_autoSaveTimer);
    m_autoSaveTimer = startTimerOn(m_autoSaveInterval);
    if (!m_secondAutoSaveTimer && m_secondAutoSaveInterval != INT_MAX)
        m_secondAutoSaveTimer = startTimerOn(m_secondAutoSaveInterval);
}

void Database::timerEvent(QTimerEvent* event)
{
    const int id = event->timerId();
    if (id == 0 || (id != m_autoSaveTimer && id != m_secondAutoSaveTimer))
        return;
    std::lock_guard g(m_saveLock);
    try {
        save(0);
    } catch (const std::runtime_error&) {
        Logging::_gLog(114, "Error autosaving database\n");
    }
    if (m_autoSaveTimer)
        killTimerOn(m_autoSaveTimer);
    if (m_secondAutoSaveTimer)
        killTimerOn(m_secondAutoSaveTimer);
    m_autoSaveTimer = m_secondAutoSaveTimer = 0;
}

// ---------------------------------------------------------------------------------------------
// Registry functions

Database& database(int databaseId)
{
    Registry& r = registry();
    if (databaseId == 0)
        databaseId = r.current.load();
    std::shared_lock g(r.mutex);
    auto it = r.databases.find(databaseId);
    if (it == r.databases.end())
        throw archive_exception(3, INVALID_OBJECT, 0xFFFFFFFFu, databaseId);
    return *it->second;
}

int currentDatabaseId()
{
    return registry().current.load();
}

void setCurrentDatabase(int databaseId)
{
    Registry& r = registry();
    if (databaseId == -1) {
        r.current.store(-1);
        return;
    }
    std::shared_lock g(r.mutex);
    if (!r.databases.count(databaseId))
        throw archive_exception(3, INVALID_OBJECT, 0xFFFFFFFFu, databaseId);
    r.current.store(databaseId);
}

bool databaseExists(int databaseId)
{
    Registry& r = registry();
    if (databaseId == 0)
        databaseId = r.current.load();
    std::shared_lock g(r.mutex);
    return r.databases.count(databaseId) != 0;
}

int createDatabase(const DatabaseConfig& config, const ArrayDefinition* table, int databaseId)
{
    Registry& r = registry();
    std::unique_ptr<Database> db(new Database());
    Database* raw = db.get();
    {
        std::unique_lock g(r.mutex);
        if (databaseId == -1) {
            databaseId = 1;
            while (r.databases.count(databaseId))
                ++databaseId;
        } else if (r.databases.count(databaseId)) {
            throw archive_exception(2, INVALID_OBJECT, 0xFFFFFFFFu, databaseId);
        }
        raw->setUp(config, table, databaseId);
        r.databases.emplace(databaseId, std::move(db));
    }
    int expected = -1;
    r.current.compare_exchange_strong(expected, databaseId);
    return databaseId;
}

void deleteDatabase(int databaseId)
{
    Registry& r = registry();
    if (databaseId == 0)
        databaseId = r.current.load();
    std::unique_ptr<Database> doomed;
    {
        std::unique_lock g(r.mutex);
        auto it = r.databases.find(databaseId);
        if (it == r.databases.end())
            throw archive_exception(3, INVALID_OBJECT, 0xFFFFFFFFu, databaseId);
        doomed = std::move(it->second);
        r.databases.erase(it);
    }
    int expected = databaseId;
    r.current.compare_exchange_strong(expected, -1);
    doomed->tearDown();
    doomed.reset();
}

QUuid databaseUuid(int databaseId)
{
    return database(databaseId).uuid();
}

void setDatabaseUuid(const QUuid& uuid, int databaseId)
{
    database(databaseId).setUuid(uuid);
}

void resetDatabase(int databaseId)
{
    database(databaseId).reset();
}

bool isCallingTransponders(int databaseId)
{
    return database(databaseId).isCallingTransponders();
}

} // namespace Archive
