#pragma once
// A project with the four root folders, folders and objects filed in them as the usage index
// files them, an undo stack emptied for each test and prompts that answer from a queue.

#include "models/tests/ModelsTestSupport.h"

#include "appengine/ArchiveCommand.h"
#include "appengine/UserPrompts.h"
#include "model/ObjectFolder.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>

#include <deque>

namespace ModelsTest {

// The bytes of a PNG image of one colour.
inline QByteArray pngOf(QRgb colour, int size = 32)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class QueuedPrompts : public UserPrompts {
public:
    QStringList texts;
    std::deque<bool> answers;

    void information(const QString&, const QString& text) override { texts << text; }
    void critical(const QString&, const QString& text) override { texts << text; }
    bool question(const QString&, const QString& text) override
    {
        texts << text;
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void messageList(const QString&, const QString&, const QStringList& messages) override { texts << messages; }
};

class FolderProject : public Project {
protected:
    QueuedPrompts prompts;
    ScopedUserPrompts installed{&prompts};

    void SetUp() override
    {
        Project::SetUp();
        UndoController::instance().clear();
        for (quint32 root = 0; root < 4; ++root)
            put(ObjectFolder::ArrayId, ObjectFolder(), root);
    }
    void TearDown() override
    {
        UndoController::instance().clear();
        Project::TearDown();
    }

    static int undoCount() { return UndoController::instance().stack().count(); }
    // The text of the command undo would undo next.
    static QString lastUndoText()
    {
        const QUndoStack& stack = UndoController::instance().stack();
        return stack.index() > 0 ? stack.text(stack.index() - 1) : QString();
    }

    // A folder inside the parent (appended), committed; returns its id.
    quint32 addFolder(quint32 parent, const QString& name)
    {
        Archive::EditTransaction t;
        auto* folder = new ObjectFolder();
        Archive::ObjectPtr object(folder);
        folder->setUserName(name);
        folder->setParentFolderId(parent);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(ObjectFolder::ArrayId, id, object);
        Archive::editObject(ObjectFolder::ArrayId, parent).as<ObjectFolder>()->insertSubfolder(id, 1 << 30);
        t.commit();
        return id;
    }

    // Adds the object to the array and files it in the folder, in one committed edit.
    template <class T>
    quint32 addFiled(quint32 arrayId, const T& object, quint32 folder)
    {
        Archive::EditTransaction t;
        Archive::ObjectPtr p(new T(object));
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(arrayId, id, p);
        Archive::editObject(ObjectFolder::ArrayId, folder)
            .as<ObjectFolder>()
            ->insertObject(Archive::ObjectTag(0, arrayId, id), 1 << 30);
        UsageTracker::fileFolderContent(arrayId, id, qint32(folder));
        t.commit();
        return id;
    }
};

} // namespace ModelsTest
