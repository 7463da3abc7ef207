#pragma once
// The compute devices the render engine reports, after an "Auto-detect" row, for the choice of
// the simulation device. The model owns the devices, finds a row by the (platform, device)
// index pair and by the (platform, device) name pair, and knows the best-scoring device, so that
// a stored choice is found again after the engine numbered the devices differently.

#include "playback/ComputeDevice.h"
#include "playback/ComputeDeviceDescription.h"
#include "playback/ComputeDeviceInfo.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QSortFilterProxyModel>

#include <boost/multi_index/composite_key.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/random_access_index.hpp>
#include <boost/multi_index_container.hpp>

#include <memory>
#include <vector>

class ComputeDeviceModel : public QAbstractListModel {
public:
    static constexpr int VersionRole = Qt::UserRole + 1; // 257
    static constexpr int InfoRole = Qt::UserRole + 2;    // 258
    static constexpr int ScoreRole = Qt::UserRole + 3;   // 259

    struct Row {
        qint32 platformIndex = -1;
        qint32 deviceIndex = -1;
        QString platformName;
        QString deviceName;
        quint32 score = 1;
        QString description;
        std::shared_ptr<ComputeDevice> device;
    };
    using Rows = boost::multi_index_container<
        Row,
        boost::multi_index::indexed_by<
            boost::multi_index::random_access<>,
            boost::multi_index::ordered_unique<boost::multi_index::composite_key<
                Row, boost::multi_index::member<Row, qint32, &Row::platformIndex>,
                boost::multi_index::member<Row, qint32, &Row::deviceIndex>>>,
            boost::multi_index::ordered_unique<boost::multi_index::composite_key<
                Row, boost::multi_index::member<Row, QString, &Row::platformName>,
                boost::multi_index::member<Row, QString, &Row::deviceName>>>,
            boost::multi_index::ordered_non_unique<boost::multi_index::member<Row, quint32, &Row::score>>>>;

    static ComputeDeviceModel* instance();
    ComputeDeviceModel();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Replaces every row: "Auto-detect", then one row per device in list order; a device whose
    // index pair or name pair is already listed is dropped.
    void setDevices(std::vector<std::unique_ptr<ComputeDevice>> devices);

    QModelIndex indexForDeviceIndexes(qint32 platformIndex, qint32 deviceIndex) const;
    QModelIndex autoDetectIndex() const;
    // The best-scoring device (the last listed among equals); empty when none scores above 1.
    ComputeDeviceInfo bestDeviceInfo() const;
    // The row of a stored choice: by index pair when the device there still has the stored
    // names, else by the name pair.
    QModelIndex indexForDeviceInfo(const ComputeDeviceInfo& info) const;

private:
    QModelIndex indexOf(Rows::const_iterator row) const;
    Rows m_rows;
};

// The devices that can be used (score not 0), and "Auto-detect".
class ComputeDeviceFilterModel : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};
