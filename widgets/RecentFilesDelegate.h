#pragma once
// The entries of the recent-projects list as three-line cards: the project's name in bold, its
// full path, and when it was last modified, with a separating line under each card. The path is
// the model data of role Qt::UserRole + 1; entries without one are plain list items.

#include <QtWidgets/QStyledItemDelegate>

class RecentFilesDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int PathRole = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;
    ~RecentFilesDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The three texts of a card, before eliding.
    static QStringList cardLines(const QString& path);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
