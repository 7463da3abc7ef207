#pragma once
// A flat proxy that shows each distinct value of one column and role of its source once, in the
// order of the value's first appearance; each proxy row shows the first source row with its value.
// Values are distinct by QVariant equality. The proxy is rebuilt (one model reset) on every change
// of the source. The completers of the interface-control pickers and the Art-Net net lists use it.

#include <QtCore/QAbstractProxyModel>
#include <QtCore/QList>
#include <QtCore/QMetaObject>

#include <vector>

class UniqueProxyModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit UniqueProxyModel(QObject* parent = nullptr);
    ~UniqueProxyModel() override;

    void setSourceModel(QAbstractItemModel* model) override;
    int keyColumn() const { return m_keyColumn; }
    void setKeyColumn(int column);
    int keyRole() const { return m_keyRole; }
    void setKeyRole(int role);
    // While set (as it is from the start), changes of the source rebuild the proxy.
    bool autoRebuild() const { return m_autoRebuild; }
    void setAutoRebuild(bool on) { m_autoRebuild = on; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;

    // The source rows that share a proxy row's value, ascending; empty for a row out of range.
    std::vector<int> sourceRows(int proxyRow) const;

public slots:
    void rebuild();

private:
    int m_keyColumn = 0;
    int m_keyRole = Qt::DisplayRole;
    bool m_autoRebuild = true;
    // Source row -> proxy row, and proxy row -> its source rows (ascending).
    std::vector<int> m_sourceToProxy;
    std::vector<std::vector<int>> m_proxyToSource;
    QList<QMetaObject::Connection> m_sourceConnections;
};
