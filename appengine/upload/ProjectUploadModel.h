#pragma once
// The upload rows as a five-column table (name, serial number, address, remote-site status,
// status) for the upload dialog, which shows it through a sorting proxy on SortRole. The model
// only reads the rows; the listener it registers in the store reports each changed row.

#include "appengine/upload/ProjectUploadState.h"

#include <QtCore/QAbstractTableModel>
#include <QtGui/QIcon>

#include <array>
#include <functional>

class ProjectUploadModel : public QAbstractTableModel {
public:
    enum Role {
        SortRole = 257,
        NodeKeyRole = 258,
        NodeTypeRole = 259,
        SerialRole = 260,
        ControllerIdRole = 261,
        DeviceIdRole = 262,
        StatusRole = 263,
        AuthenticatedRole = 264,
        OverridesPendingRole = 265,
    };
    static constexpr int ColumnCount = 5;
    // Whether the cloud connection is up; the remote-site column asks it.
    using CloudConnected = std::function<bool()>;

    explicit ProjectUploadModel(CloudConnected cloudConnected = {}, QObject* parent = nullptr);

    // Attaches the model to a store (null detaches it).
    void setUploadState(ProjectUploadState* state);
    ProjectUploadState* uploadState() const { return m_state; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QModelIndex indexForKey(const NodeKey& key) const;

    // The remote site name the remote-site column names (read from the project properties).
    static QString remoteSiteName();

private:
    QVariant statusData(const ProjectUploadRow& row, int role) const;
    QVariant remoteSiteData(const ProjectUploadRow& row, int role) const;

    ProjectUploadState* m_state = nullptr;
    enum Icon { Warning, Complete, Failure, Login, Ready, SiteOffline, SiteOnline, CloudConnectedIcon, Overrides, IconCount };
    std::array<QIcon, IconCount> m_icons;
    CloudConnected m_cloudConnected;
};
