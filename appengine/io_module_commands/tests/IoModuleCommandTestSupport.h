#pragma once
// A real project for the IO module command tests: the archive database with its usage records
// and type tracker, a working folder with the module library over real folders, prompts that
// record what the user would see and answer questions from a queue, and IO-module triggers,
// conditions and actions made in code.

#include "appengine/ArchiveCommand.h"
#include "appengine/UserPrompts.h"
#include "appengine/io_module_commands/IoModuleOperations.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "io_modules/IoMInstance.h"
#include "io_modules/IoMTypeTracker.h"
#include "io_modules/IoModuleLibrary.h"
#include "io_modules/tests/IoModuleTestPackages.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "nimbet_core/ProgressHandler.h"
#include "programming/Trigger.h"
#include "programming/TriggerDirectory.h"

#include "testsupport/TempDir.h"

#include <deque>

namespace IoModuleCommandTest {

using namespace IoModuleTest;

class RecordingPrompts : public UserPrompts {
public:
    struct Shown {
        QString kind;
        QString title;
        QString text;
    };
    std::vector<Shown> shown;
    std::deque<bool> answers;

    void information(const QString& title, const QString& text) override { shown.push_back({"information", title, text}); }
    void critical(const QString& title, const QString& text) override { shown.push_back({"critical", title, text}); }
    bool question(const QString& title, const QString& text) override
    {
        shown.push_back({"question", title, text});
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void messageList(const QString&, const QString& title, const QStringList& messages) override
    {
        shown.push_back({"list", title, messages.join(u'\n')});
    }
    QStringList texts() const
    {
        QStringList all;
        for (const Shown& s : shown)
            all.append(s.text);
        return all;
    }
};

class Project : public ModelTest::ProjectDatabase {
protected:
    TestSupport::TempDir dir;
    QString working = dir.mkdir(QStringLiteral("working"));
    QString user = dir.mkdir(QStringLiteral("user"));
    IoModuleLibrary library{dir.filePath(QStringLiteral("system")), user, dir.filePath(QStringLiteral("downloaded"))};
    RecordingPrompts prompts;
    ScopedUserPrompts installed{&prompts};

    std::vector<QString> editErrors;

    void SetUp() override
    {
        ProjectDatabase::SetUp();
        ArchiveCommand::setErrorPresenter(
            [this](const QString&, const QString& text, const QString&, const QString&) { editErrors.push_back(text); });
        Archive::EditTransaction t;
        UsageTracker::addRecords();
        auto* tracker = new IoMTypeTracker;
        tracker->initialise(32768, 32768, 32768);
        Archive::ObjectPtr object(tracker);
        Archive::ObjectId id = IoMTypeTracker::ObjectId;
        Archive::addObject(IoMTypeTracker::ArrayId, id, object);
        Archive::ObjectPtr directory(new TriggerDirectory);
        Archive::ObjectId directoryId = TriggerDirectoryObject;
        Archive::addObject(TriggerDirectoryArray, directoryId, directory);
        t.commit();
        ProgressHandler progress(nullptr, nullptr, nullptr);
        library.activateProject(working, progress);
    }

    void TearDown() override
    {
        ArchiveCommand::setErrorPresenter({});
        ProjectDatabase::TearDown();
    }

    static void edit(const std::function<void()>& body)
    {
        Archive::EditTransaction t;
        body();
        t.commit();
    }

    // A module of the package, added to the project as the operations do (not through a command).
    qint32 addModule(const PackageSpec& spec = {})
    {
        const QString folder = dir.filePath(QStringLiteral("pkg-") + spec.uuid.toString(QUuid::WithoutBraces));
        writePackage(folder, spec);
        EXPECT_FALSE(library.importModuleFolder(folder, 0, QString(), 1).uuid.isNull());
        const IoModuleLibraryEntry entry = *library.findEntry(spec.uuid);
        qint32 id = -1;
        edit([&] { id = BrevixOperations::loadIoModule(library, entry, entry.module.defaultModulePropertyValues()); });
        return id;
    }
    qint32 addInstance(qint32 moduleId, const IoMPropertyValues& values = {})
    {
        qint32 id = -1;
        edit([&] { id = BrevixOperations::createIoMInstance(moduleId, values); });
        return id;
    }

    // An IO-module trigger (16), condition (17) or action (18) of the type number, naming the
    // instance (-1 none), filed with the usage tracker as the activation files it.
    quint32 addTca(quint32 kind, quint16 typeNumber, qint32 instance, qint32 moduleId,
                   const IoMPropertyValues& values = {}, qint32 triggerId = -1)
    {
        quint32 id = Archive::INVALID_OBJECT;
        edit([&] {
            IoModuleRecord record;
            record.typeIndex = typeNumber;
            record.instanceNumber = instance < 0 ? IoModuleRecord::NoInstance : quint32(instance);
            record.values = values;
            Archive::ObjectPtr object;
            if (kind == 16) {
                auto* t = new Trigger;
                TriggerData d;
                d.setType(TriggerData::IoModule);
                *d.ioModuleRecord() = record;
                t->setTriggerData(d);
                object = Archive::ObjectPtr(t);
            } else if (kind == 17) {
                auto* c = new TriggerCondition;
                TriggerConditionData d;
                d.setType(TriggerConditionData::IoModule);
                *d.ioModuleRecord() = record;
                c->setConditionData(d);
                c->setTriggerId(quint32(triggerId));
                object = Archive::ObjectPtr(c);
            } else {
                auto* a = new TriggerAction;
                TriggerActionData d;
                d.setType(TriggerActionData::IoModule);
                *d.ioModuleRecord() = record;
                a->setActionData(d);
                a->setTriggerId(quint32(triggerId));
                object = Archive::ObjectPtr(a);
            }
            Archive::addObject(kind, id, object);
            if (kind == 16) {
                Archive::ObjectPtr directory = Archive::editObject(TriggerDirectoryArray, TriggerDirectoryObject);
                directory.as<TriggerDirectory>()->assign(id, 10.0 * (id + 1));
            }
            if (moduleId >= 0)
                UsageTracker::addUse(40, quint32(moduleId), kind, id);
            if (instance >= 0)
                UsageTracker::addUse(41, quint32(instance), kind, id);
            if (triggerId >= 0) {
                Archive::ObjectPtr trigger = Archive::editObject(16, quint32(triggerId));
                if (kind == 17)
                    trigger.as<Trigger>()->insertConditionId(id, -1);
                else if (kind == 18)
                    trigger.as<Trigger>()->insertActionId(id, -1);
            }
        });
        return id;
    }

    template <class T>
    Archive::ConstObjectPtr<T> get(quint32 array, quint32 id) const
    {
        return Archive::ConstObjectPtr<T>(Archive::getObject(array, id));
    }
    Archive::ConstObjectPtr<IoModule> module(qint32 id) const { return get<IoModule>(40, quint32(id)); }
    Archive::ConstObjectPtr<IoMInstance> instance(qint32 id) const { return get<IoMInstance>(41, quint32(id)); }
    IoMTypeTracker tracker() const { return *get<IoMTypeTracker>(0, IoMTypeTracker::ObjectId); }
    quint32 ioMInstanceOf(quint32 kind, quint32 id) const
    {
        return BrevixOperations::ioMTriggerDataOf(Archive::getObject(kind, id), kind)->instanceNumber;
    }
    static std::set<quint32> users(quint32 usedArray, quint32 usedId, quint32 userArray)
    {
        const auto view = UsageTracker::usersOf(usedArray, usedId, userArray);
        return std::set<quint32>(view.begin(), view.end());
    }
};

} // namespace IoModuleCommandTest
