#pragma once
// A project database with layouts, fixture models, fixtures placed on a layout and the usage
// index, and a Clipboard over the offscreen platform's system clipboard with its commands pushed
// onto the real undo stack.

#include "appengine/ArchiveCommand.h"
#include "appengine/clipboard/Clipboard.h"
#include "appengine/usage_tracker/UsageTracker.h"

#include "archive/ArchiveAccess.h"
#include "model/Layout.h"
#include "model/fixtures/FixtureElement.h"
#include "model/fixtures/tests/ProjectTestSupport.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <memory>

namespace ClipboardTest {

constexpr quint32 LayoutArray = 23;

inline QByteArray clipboardBytes(const char* mime)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data ? data->data(QLatin1String(mime)) : QByteArray();
}

inline void setClipboardBytes(const char* mime, const QByteArray& bytes)
{
    auto* data = new QMimeData();
    data->setData(QLatin1String(mime), bytes);
    QGuiApplication::clipboard()->setMimeData(data);
}

class Project : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ProjectDatabase::SetUp();
        Archive::EditTransaction t;
        UsageTracker::addRecords();
        t.commit();
        if (m_clearClipboard)
            QGuiApplication::clipboard()->clear();
        FixtureModel model = ModelTest::barModel(2);
        model.spec.key = FixtureModelKey(5, 6, 1);
        m_model = addModel(model);
        m_layout = addLayout(5, QSize(1000, 800));
        clipboard = std::make_unique<Clipboard>();
        clipboard->context().currentLayout = [this] { return m_currentLayout; };
        clipboard->activate();
    }
    void TearDown() override
    {
        clipboard.reset();
        UndoController::instance().clear();
        if (m_clearClipboard)
            QGuiApplication::clipboard()->clear();
        ModelTest::ProjectDatabase::TearDown();
    }

    quint32 addLayout(quint32 id, const QSize& size)
    {
        Layout layout;
        layout.properties().size = size;
        return add(LayoutArray, layout, id);
    }

    // A fixture of the model with one instance at the position; returns the instance id.
    quint32 place(const QPointF& position, quint32 model = Archive::INVALID_OBJECT)
    {
        const quint32 fixtureId = addFixture(model == Archive::INVALID_OBJECT ? m_model : model);
        Archive::EditTransaction t;
        auto* placed = new FixtureInstance();
        Archive::ObjectPtr p(placed);
        placed->setFixtureId(fixtureId);
        placed->setPosition(position);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(FixtureInstance::ArrayId, id, p);
        UsageTracker::addFixtureInstance(*placed);
        t.commit();
        return id;
    }

    static Clipboard::Bits bits(std::initializer_list<quint32> ids, std::size_t size = 60000)
    {
        Clipboard::Bits b(size);
        for (quint32 id : ids)
            b.set(id);
        return b;
    }

    std::vector<QPointF> instancePositions(const std::vector<quint32>& ids)
    {
        std::vector<QPointF> out;
        for (quint32 id : ids)
            out.push_back(get<FixtureInstance>(FixtureInstance::ArrayId, id)->getPosition());
        return out;
    }

    bool m_clearClipboard = true; // false for a process that pastes what another one copied
    quint32 m_model = 0;
    quint32 m_layout = 5;
    qint32 m_currentLayout = 5;
    std::unique_ptr<Clipboard> clipboard;
};

} // namespace ClipboardTest
