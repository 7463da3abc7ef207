#pragma once
// A flat list of error messages, each belonging to a category that gives it its text colour (the
// IO module package errors, the import wizard's validation page). Owners register their
// categories once, then add and clear messages.

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

#include <map>
#include <optional>

class ErrorListModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Category {
        quint32 id = 0;
        QString name; // kept, not shown
        std::optional<QColor> colour;
    };

    explicit ErrorListModel(QObject* parent = nullptr);

    // False, and nothing changes, when a category with the id exists.
    bool addCategory(const Category& category);
    // False, and nothing changes, for an unregistered category; otherwise one insert at the end.
    bool addMessage(const QString& text, quint32 categoryId);
    // All texts in one insert, in list order; an empty list is true and announces nothing.
    bool addMessages(const QStringList& texts, quint32 categoryId);
    // Each in one model reset: the messages (categories stay); one category and its messages;
    // everything.
    void clearMessages();
    void removeCategory(quint32 categoryId);
    void clear();

    // The text, a white background, and the category's colour as foreground.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct Message {
        quint32 categoryId;
        QString text;
    };

    std::map<quint32, Category> m_categories;
    QList<Message> m_messages;
};
