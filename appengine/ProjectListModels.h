#pragma once
// Small list models of the application engine that follow the open project: colour tags,
// directly connected controller addresses, the output protocols in use, universes
// with their protocol and controller, and the universe list itself. Each is filled by its
// activateProject, emptied by deactivateProject, and kept current by its change handler.

#include "appengine/DaliPortModel.h"
#include "object_models/ArchiveObjectModel.h"

#include "archive/Transponders.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QStringList>

#include <set>
#include <utility>
#include <vector>

class Universe;

// The project's colour tags (array 59) after a first row "None". A tag is shown by its colour:
// the decoration is a swatch of it, role 258 the colour as an RGBData value (red, green, blue,
// the top byte, complete-colour flags) and role 259 the stored 32-bit value; the "None" row and
// rows that hold no tag give no value for them.
class ColourTagModel : public ArchiveObjectModel {
    Q_OBJECT
public:
    static constexpr quint32 ArrayId = 59;
    // The object id of the "None" row.
    static constexpr quint32 NoTag = 0xFFFFFFFFu;
    // Role 257 is the object id (the base's).
    static constexpr int RgbDataRole = Qt::UserRole + 2;
    static constexpr int ColourRole = Qt::UserRole + 3;

    explicit ColourTagModel(QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void activateProject();
    void deactivateProject();
    void onArrayChanged(const Archive::ArrayChangeSignal& signal);
};

// The output protocol types the project's universes (array 30) use, ascending.
class OutputDriverTypeModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit OutputDriverTypeModel(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    const std::vector<quint16>& protocols() const { return m_protocols; }
    void activateProject();
    void deactivateProject();
    void onArrayChanged(const Archive::ArrayChangeSignal& signal);

private:
    std::vector<quint16> m_protocols;
};

// The (protocol type, controller id) pairs of the project's universes, ascending.
class UniverseProtocolControllerModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit UniverseProtocolControllerModel(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    const std::vector<std::pair<quint16, qint32>>& pairs() const { return m_pairs; }
    void activateProject();
    void deactivateProject();
    void onArrayChanged(const Archive::ArrayChangeSignal& signal);

private:
    std::vector<std::pair<quint16, qint32>> m_pairs;
};

// The project's universes (array 30), one row each, named by user number.
class UniverseModel : public ArchiveObjectModel {
    Q_OBJECT
public:
    // Role 257 is the object id (the base's).
    static constexpr int NumberRole = Qt::UserRole + 3;      // 259: the number the patch views show
    static constexpr int ControllerRole = Qt::UserRole + 4;
    static constexpr int ProtocolRole = Qt::UserRole + 5;
    static constexpr int SubNetIndexRole = Qt::UserRole + 7; // 263: Art-Net address >> 4
    static constexpr int SupplyOrNodeRole = Qt::UserRole + 8; // 264: KiNET supply or FOV node id
    static constexpr int SortKeyRole = Qt::UserRole + 9;     // 265

    explicit UniverseModel(QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The universe of a row without going through the roles (the filters read every row on
    // each change); null for a row out of range.
    const Universe* universeAt(int row) const;
    void activateProject();
    void deactivateProject();
    void onArrayChanged(const Archive::ArrayChangeSignal& signal);
};
