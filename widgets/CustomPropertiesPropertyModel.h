#pragma once
// The custom properties of one object type as the property panels edit them: the names in display
// order, the value text of the edited objects per name, and how a new value is taken. The model of
// the selected objects turns a value into an undo command; the simple model keeps the values
// itself (for editors of objects that are not in the project yet).

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QStringList>

class CustomPropertiesPropertyModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The value text of the name; empty when the name is not held.
    virtual QString value(const QString& name) const = 0;
    virtual void setValue(const QString& name, const QString& value) = 0;

signals:
    void namesChanged(const QStringList& names);
    void valueChanged(const QString& name, const QString& value);
};

class SimpleCustomPropertiesPropertyModel : public CustomPropertiesPropertyModel {
    Q_OBJECT
public:
    using CustomPropertiesPropertyModel::CustomPropertiesPropertyModel;

    QString value(const QString& name) const override { return m_values.value(name); }
    // Stores the value and announces it when it changed.
    void setValue(const QString& name, const QString& value) override;

    const QStringList& names() const { return m_names; }
    // Announces the names, then the value of each.
    void setNames(const QStringList& names);

private:
    QStringList m_names;
    QHash<QString, QString> m_values;
};
