#pragma once
// A small archive database for the object-model tests: array 30 of named records, a list model
// over it that follows the array's committed changes through a real transponder, and helpers
// that add, rename and delete records in real edit transactions.

#include "object_models/ArchiveObjectModel.h"

#include "archive/ArchiveAccess.h"
#include "archive/Stream.h"
#include "archive/Transponders.h"

#include <QtTest/QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ObjectModelTest {

constexpr quint32 ArrayId = 30;

class Named : public Archive::ObjectBase {
public:
    static constexpr int Code = 0x7C10;
    Named() = default;
    explicit Named(QString n, qint32 v = 0) : name(std::move(n)), value(v) {}
    Named* clone() const override { return new Named(*this); }
    quint32 typeId() const override { return Code; }
    void read(InStream& in) override { in >> name >> value; }
    void write(OutStream& out) const override { out << name << value; }
    QString name;
    qint32 value = 0;
};

inline QString nameOf(quint32 id)
{
    const Archive::ConstObjectPtr<Named> n(Archive::getObject(ArrayId, id));
    return n ? n->name : QString();
}

// Two columns, so that the tests can see column 1 and the last column of dataChanged.
class NamedModel : public ArchiveObjectModel {
public:
    using ArchiveObjectModel::ArchiveObjectModel;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 2; }
    void fill(bool withSpecialRow = false)
    {
        beginResetModel();
        clearRows();
        if (withSpecialRow)
            appendRow({NoObject, QStringLiteral("(none)"), {}});
        for (quint32 id = 0; id < 200; ++id)
            if (const auto object = Archive::getObject(ArrayId, id))
                appendRow({id, nameOf(id), object});
        endResetModel();
    }
    // Only changes of the value show.
    bool onlyValueChanges = false;
    void onChange(const Archive::ArrayChangeSignal& signal)
    {
        Filter filter;
        if (onlyValueChanges)
            filter = [](const Archive::ConstObjectPtr<>& a, const Archive::ConstObjectPtr<>& b) {
                return Archive::ConstObjectPtr<Named>(a)->value != Archive::ConstObjectPtr<Named>(b)->value;
            };
        handleArrayChange(signal, nameOf, filter);
    }
};

class Database : public ::testing::Test {
protected:
    void SetUp() override
    {
        Archive::DatabaseConfig c;
        c.applicationName = QStringLiteral("Orchelin tests");
        c.binaryFileExtension = QStringLiteral("molt");
        c.textFileExtension = QStringLiteral("moltt");
        c.headerFileName = QStringLiteral(".brevix_project");
        c.streamVersion = 780;
        const std::vector<Archive::ArrayDefinition> table = {
            {0, Archive::STORAGE_BINARY, QStringLiteral("misc"), 25},
            {qint32(ArrayId), Archive::STORAGE_BINARY, QStringLiteral("named"), 200},
            {-1, 0, QString(), 0},
        };
        m_db = Archive::createDatabase(c, table.data(), -1);
        Archive::setCurrentDatabase(m_db);
        m_transponder = std::make_unique<Archive::ArrayTransponder>(ArrayId);
        m_transponder->callback = [this](const Archive::ArrayChangeSignal& s) { model.onChange(s); };
        m_tester = std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override
    {
        m_tester.reset();
        m_transponder.reset();
        if (Archive::databaseExists(m_db))
            Archive::deleteDatabase(m_db);
        Archive::setCurrentDatabase(-1);
    }

    // Adds the records in one commit, with the wanted ids when given.
    std::vector<quint32> add(const std::vector<QString>& names, const std::vector<quint32>& wanted = {})
    {
        std::vector<quint32> ids;
        Archive::EditTransaction t;
        for (std::size_t i = 0; i < names.size(); ++i) {
            Archive::ObjectPtr p(new Named(names[i]));
            Archive::ObjectId id = i < wanted.size() ? wanted[i] : Archive::INVALID_OBJECT;
            Archive::addObject(ArrayId, id, p);
            ids.push_back(id);
        }
        t.commit();
        return ids;
    }
    void remove(const std::vector<quint32>& ids)
    {
        Archive::EditTransaction t;
        for (quint32 id : ids)
            Archive::removeObject(ArrayId, Archive::getObjectInContext(ArrayId, id));
        t.commit();
    }
    void edit(quint32 id, const QString& name, qint32 value)
    {
        Archive::EditTransaction t;
        Named* n = Archive::editObject(ArrayId, id).as<Named>();
        n->name = name;
        n->value = value;
        t.commit();
    }

    NamedModel model;
    int m_db = -1;
    std::unique_ptr<Archive::ArrayTransponder> m_transponder;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

} // namespace ObjectModelTest
