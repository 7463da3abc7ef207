#pragma once
// A real project for the browser tests: a database kept in files in a temporary folder, with the
// objects every opened project holds (project properties, browser state, groups 0 to 2), the
// real usage index and patch cache, and the browser model wired to the change listeners of the
// database as the application wires it (one handler per array, the after-commit step after every
// commit). A small Qt item model over the tree lets QAbstractItemModelTester watch it.

#include "browser/BrowserModel.h"

#include "appengine/BrevixOperations.h"
#include "appengine/GuiFeaturesManager.h"
#include "appengine/PixtureChangeTracker.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "archive/Transponders.h"
#include "model/Group.h"
#include "model/PanelStates.h"
#include "model/ProjectProperties.h"
#include "model/ViewStates.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureModel.h"
#include "model/fixtures/PatchCache.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "testsupport/TempDir.h"

#include <QtCore/QAbstractItemModel>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace BrowserTest {

namespace R = BrowserRow;

// The browser tree as a Qt item model: one item per place of a row in the tree (a key shown
// under two groups has two places). Resets and count changes of the browser model reset it;
// a key's dataChanged is told for every place the key has.
class TreeAdapter : public QAbstractItemModel {
public:
    explicit TreeAdapter(BrowserModel& model) : m_model(model)
    {
        m_places.push_back({0, 0, FixOrGroupKey(), 0});
        const auto reset = [this] {
            beginResetModel();
            m_places.resize(1);
            m_byParent.clear();
            endResetModel();
        };
        connect(&model, &BrowserModel::modelReset, this, reset);
        connect(&model, &BrowserModel::childCountChanged, this, reset);
        connect(&model, &BrowserModel::childLayoutChanged, this, reset);
        connect(&model, &BrowserModel::dataChanged, this, [this](FixOrGroupKey key) {
            for (quintptr p = 1; p < m_places.size(); ++p)
                if (m_places[p].key == key) {
                    const QModelIndex i = createIndex(int(m_places[p].row), 0, p);
                    emit QAbstractItemModel::dataChanged(i, i);
                }
        });
    }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override
    {
        if (row < 0 || column != 0 || row >= rowCount(parent))
            return {};
        const quintptr p = parent.isValid() ? parent.internalId() : 0;
        const auto key = std::make_pair(p, quint32(row));
        auto it = m_byParent.find(key);
        if (it == m_byParent.end()) {
            m_places.push_back({p, quint32(row), m_model.childKey(m_places[p].key, quint32(row)), m_places[p].depth + 1});
            it = m_byParent.emplace(key, m_places.size() - 1).first;
        }
        return createIndex(row, 0, it->second);
    }
    QModelIndex parent(const QModelIndex& child) const override
    {
        if (!child.isValid())
            return {};
        const Place& place = m_places[child.internalId()];
        if (place.parent == 0)
            return {};
        return createIndex(int(m_places[place.parent].row), 0, place.parent);
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        if (parent.column() > 0)
            return 0;
        const Place& place = m_places[parent.isValid() ? parent.internalId() : 0];
        // Groups that hold themselves make the tree endless: the adapter stops at a depth.
        if (place.depth > 8 || (parent.isValid() && R::isEmpty(place.key)))
            return 0;
        return int(m_model.rowCount(place.key));
    }
    int columnCount(const QModelIndex& = {}) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        return QString::number(m_places[index.internalId()].key.value, 16);
    }

private:
    struct Place {
        quintptr parent;
        quint32 row;
        FixOrGroupKey key;
        int depth;
    };
    BrowserModel& m_model;
    mutable std::vector<Place> m_places;
    mutable std::map<std::pair<quintptr, quint32>, quintptr> m_byParent;
};

class BrowserProject : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ProjectDatabase::SetUp();
        // Kept in files in the test's own folder, as an opened project is.
        Archive::DatabaseLoadRequest request;
        request.path = m_dir.filePath(QStringLiteral("project.molt"));
        request.expectedVersion = CurrentStreamVersion;
        request.openExisting = false;
        Archive::loadDatabase(request, m_db);

        add(0, ProjectProperties(), 0);
        add(ViewStateIndex::ArrayId, BrowserState(), ViewStateIndex::Browser);
        for (quint32 id : {0u, 1u, 2u}) {
            Group g;
            g.setInternal();
            add(Group::ArrayId, g, id);
        }
        BrevixOperations::setModifiedHook([this] { ++modifiedCount; });
        BrowserModel::create(m_features, m_pixtureChanges);
        model = BrowserModel::instance();

        for (quint32 arrayId : {2u, 5u, 6u, 8u, 12u, 14u, 19u, 36u, 38u, 43u, 44u, 59u}) {
            auto t = std::make_unique<Archive::ArrayTransponder>(arrayId);
            t->callback = [this](const Archive::ArrayChangeSignal& s) { deliver(s); };
            m_arrays.push_back(std::move(t));
        }
        m_properties = std::make_unique<Archive::ObjectTransponder>(0, 0);
        m_properties->callback = [this](const Archive::ObjectChangeSignal& s) {
            duringCommit = true;
            model->onProjectPropertiesChanged(s);
        };
    }

    void TearDown() override
    {
        model->deactivate();
        BrowserModel::destroy();
        m_arrays.clear();
        m_properties.reset();
        PatchCache::instance().clear();
        BrevixOperations::setModifiedHook({});
        ProjectDatabase::TearDown();
    }

    // The application's listener: each array's change to the model's handler.
    void deliver(const Archive::ArrayChangeSignal& s)
    {
        duringCommit = true;
        model->onArrayChanged(s);
    }

    // One committed edit, then the application's after-commit steps.
    void commit(const std::function<void()>& body)
    {
        {
            Archive::EditTransaction t;
            body();
            t.commit();
        }
        duringCommit = false;
        if (model)
            model->flushAfterCommit();
        m_pixtureChanges.clear();
    }

    template <class T>
    static T* edit(quint32 arrayId, quint32 id)
    {
        return Archive::editObject(arrayId, id).template as<T>();
    }

    template <class T>
    static quint32 insert(quint32 arrayId, const T& object, quint32 wanted = Archive::INVALID_OBJECT)
    {
        Archive::ObjectPtr p(new T(object));
        Archive::ObjectId id = wanted;
        Archive::addObject(arrayId, id, p);
        return id;
    }

    // A model of `elements` elements, each on the patch points 0 to `patchPoints` - 1.
    quint32 addBarModel(quint16 elements, quint16 patchPoints, int modelClass = FixModelClassLed)
    {
        FixtureModel m = ModelTest::barModel(elements);
        m.spec.modelClass = modelClass;
        for (FixtureModelElement& e : m.elements) {
            e.patchPoints.clear();
            for (quint16 p = 0; p < patchPoints; ++p)
                e.patchPoints.push_back({p, 3});
        }
        m.rebuildPatchPointChannelCounts();
        return ProjectDatabase::addModel(m);
    }

    quint32 addGroup(const std::vector<FixOrGroupKey>& members, qint32 number = 1, quint32 wanted = Archive::INVALID_OBJECT)
    {
        Group g;
        g.setUserNumber(number);
        for (FixOrGroupKey k : members)
            g.insertKey(k);
        return add(Group::ArrayId, g, wanted);
    }

    void setMembers(quint32 groupId, const std::vector<FixOrGroupKey>& members)
    {
        Archive::EditTransaction t;
        Group* g = edit<Group>(Group::ArrayId, groupId);
        g->removeKeysIf([](FixOrGroupKey) { return true; });
        for (FixOrGroupKey k : members)
            g->insertKey(k);
        t.commit();
    }

    // The usage index and the patch cache of the project as it stands, then the browser.
    void activate()
    {
        {
            Archive::EditTransaction t;
            UsageTracker::activateProject();
            t.commit();
        }
        PatchCache::instance().rebuild();
        model->activate();
    }

    std::vector<FixOrGroupKey> children(FixOrGroupKey key)
    {
        std::vector<FixOrGroupKey> out;
        for (quint32 r = 0; r < model->rowCount(key); ++r)
            out.push_back(model->childKey(key, r));
        return out;
    }

    static FixOrGroupKey fixtureKey(quint32 id) { return R::make(R::Fixture, quint16(id)); }
    static FixOrGroupKey groupKey(quint32 id) { return R::group(quint16(id)); }
    static BrowserModelPath path(std::initializer_list<FixOrGroupKey> keys)
    {
        BrowserModelPath p;
        for (FixOrGroupKey k : keys)
            p.append(k.value);
        return p;
    }
    static BrowserState storedState()
    {
        return *Archive::ConstObjectPtr<BrowserState>(Archive::getObject(ViewStateIndex::ArrayId, ViewStateIndex::Browser));
    }

    TestSupport::TempDir m_dir;
    GuiFeaturesManager m_features;
    PixtureChangeTracker m_pixtureChanges;
    BrowserModel* model = nullptr;
    int modifiedCount = 0;
    bool duringCommit = false;

private:
    std::vector<std::unique_ptr<Archive::ArrayTransponder>> m_arrays;
    std::unique_ptr<Archive::ObjectTransponder> m_properties;
};

} // namespace BrowserTest
