#pragma once
// The recent-files list as a one-column list model for the project home page: each row shows a
// file's name and carries its full path (role 257). With no recent files the model shows one row
// inviting the user to browse for a file (an empty path), unless that row is switched off.

#include <QtCore/QAbstractListModel>

class RecentFiles;

class RecentFilesModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role : int {
        PathRole = Qt::UserRole + 1,       // the full path as listed; empty on the browse row
        RowZeroNumberRole = Qt::UserRole + 2, // a number the page keeps on row 0 (0 = none)
    };

    // The list outlives the model; any change of it made elsewhere resets the model.
    explicit RecentFilesModel(RecentFiles* files, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Removes the files of the rows from the list, announced as one row removal (no reset).
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    bool showsBrowseRow() const { return m_showBrowseRow; }
    void setShowBrowseRow(bool show);

private:
    bool isBrowseRow(int row) const;
    void reset();

    RecentFiles* m_files;
    quint32 m_rowZeroNumber = 0;
    bool m_showBrowseRow = true;
    bool m_holdBrowseRow = false;
};
