#pragma once
// The list of interface layouts (page templates) the user can pick for a new page: row 0 is the
// blank layout, then the layout files of the system folder and of the user's folder. The files
// are read once, in the background on the global thread pool, right after construction; rows
// appear as files are read and refreshFinished() tells when all are in.
//
// Reading and parsing happen on the pool thread without the lock; every change of the rows is
// made on the library's own thread under the lock. The pool thread never waits for the library's
// thread, so a reader holding the lock can never deadlock with the scan, and the scan never
// blocks the GUI.
//
// The library also renders the preview icons (one per layout and hardware type: the landscape
// preview as the Normal pixmap, the portrait preview as the Disabled pixmap) on demand, and holds
// an error list of layout files for InterfaceLayoutErrorDelegate (the scan adds nothing to it).

#include "util/interface/InterfaceLayout.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QFutureWatcher>
#include <QtCore/QHash>
#include <QtCore/QRecursiveMutex>
#include <QtGui/QStaticText>
#include <QtWidgets/QAbstractItemDelegate>
#include <QtWidgets/QStyledItemDelegate>

#include <atomic>
#include <memory>
#include <vector>

class QStandardItemModel;

class InterfaceLayoutLibrary : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        OrientationRole = 257,   // Interface::Orientation
        HardwareTypesRole = 258, // LayoutHardwareTypes
    };

    InterfaceLayoutLibrary(const QString& systemFolder, const QString& userFolder);
    // Waits for a running scan to end first.
    ~InterfaceLayoutLibrary() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The layout of that exact name, or null. Entries are never removed while the library lives.
    const InterfaceLayout* layoutByName(const QString& name) const;
    // The row of that name (column 0); invalid when no layout has the name.
    QModelIndex indexOfLayout(const QString& name) const;
    // Drops every rendered icon, so that the next request renders it again (after a change of
    // style or palette).
    void clearIcons();

    QStandardItemModel* errors() const { return m_errors; }
    bool hasErrors() const;
    bool isRefreshing() const { return m_refreshing.load(); }

    const QString& systemFolder() const { return m_systemFolder; }
    const QString& userFolder() const { return m_userFolder; }

    // A quarter of the interface preview size of the orientation; for a hardware type, its
    // screen (transposed for portrait) scaled to cover that size.
    static QSize layoutPreviewSize(Interface::Orientation orientation, HardwareType type);
    static QPixmap blankLayoutPreview(Interface::Orientation orientation, HardwareType type);

signals:
    void refreshStarted();
    void refreshFinished();

private:
    void refresh();
    // On the library's thread: appends the layout unless its name is taken.
    void addLayout(const std::shared_ptr<InterfaceLayout>& layout);
    void renderIcons(InterfaceLayout& layout) const;

    mutable QRecursiveMutex m_lock;
    std::vector<std::shared_ptr<InterfaceLayout>> m_entries;
    QHash<QString, int> m_rowOfName;
    QStandardItemModel* m_errors = nullptr;
    QString m_systemFolder;
    QString m_userFolder;
    QFutureWatcher<void> m_refreshWatcher;
    std::atomic<bool> m_refreshing{false};
    std::shared_ptr<std::atomic<bool>> m_cancelled = std::make_shared<std::atomic<bool>>(false);
};

// Draws a layout row as its preview picture with the name underneath.
class InterfaceLayoutViewDelegate : public QAbstractItemDelegate {
    Q_OBJECT
public:
    explicit InterfaceLayoutViewDelegate(QObject* parent = nullptr) : QAbstractItemDelegate(parent) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    Interface::Orientation orientation = Interface::Orientation::Landscape;
    HardwareType hardwareType = HardwareType::None;
};

// Draws a row of a layout error list: the short text (role 257) with "[Line: l Column: c]"
// (roles 258, 259) on the first line and the message below.
class InterfaceLayoutErrorDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // The message as the styled delegate prepares it, laid out as wide as the row.
    QStaticText preparedMessage(const QStyleOptionViewItem& option, const QModelIndex& index, QFont* font) const;
};
