#pragma once
// The problems met while loading the fixture library, one row each, for the "Fixture Library
// Errors" dialog: «<file> - <message>», or «Internal error: <place> - <message>» for a problem
// inside the program. Role 256 offers the file path of a row located in a library file, so the
// dialog can open it.

#include "fixtures/FixtureLibrary.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QVariant>

#include <vector>

class FixtureLibraryErrorsModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int FilePathRole = Qt::UserRole; // 256

    struct Entry {
        QString message;
        // A FixtureLibrary::LoadErrorLocation.
        QVariant location;
    };

    explicit FixtureLibraryErrorsModel(QObject* parent = nullptr);

    // Replaces the whole list (a model reset).
    void setErrors(const std::vector<Entry>& errors);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<Entry> m_errors;
};
