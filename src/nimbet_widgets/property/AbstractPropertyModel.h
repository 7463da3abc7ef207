#pragma once
// The back end of a property sheet: a set of numbered properties of the edited object (or of the
// selection) that it reads and changes. An invalid QVariant means no value (no object, or differing
// values). The proxy passes every query and edit on to another model and re-reads changes through
// itself, so a subclass that overrides value or flags changes what its listeners see.

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QVariant>

class AbstractPropertyModel : public QObject {
    Q_OBJECT
public:
    enum Flag : int { Editable = 1, Enabled = 2 };
    Q_DECLARE_FLAGS(Flags, Flag)

    explicit AbstractPropertyModel(QObject* parent = nullptr);

    virtual QString auxiliaryText(int propertyId) const;
    virtual QVariant value(int propertyId) const;
    virtual bool setValue(int propertyId, const QVariant& value);
    virtual bool applyDelta(int propertyId, const QVariant& delta);
    virtual Flags flags(int propertyId) const;
    virtual int auxiliaryValue(int propertyId) const;
    virtual QList<int> propertyIds() const;
    virtual void auxiliaryNotify(int propertyId);
    virtual void emitValueChanged(int propertyId);
    virtual void emitFlagsChanged(int propertyId);

signals:
    void valueChanged(int propertyId, const QVariant& value);
    void flagsChanged(int propertyId, AbstractPropertyModel::Flags flags);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AbstractPropertyModel::Flags)

class AbstractProxyPropertyModel : public AbstractPropertyModel {
    Q_OBJECT
public:
    explicit AbstractProxyPropertyModel(QObject* parent = nullptr);

    // The source is not owned; whoever destroys it clears or replaces it here first.
    void setSourceModel(AbstractPropertyModel* source);
    AbstractPropertyModel* sourceModel() const { return m_source; }

    QString auxiliaryText(int propertyId) const override;
    QVariant value(int propertyId) const override;
    bool setValue(int propertyId, const QVariant& value) override;
    bool applyDelta(int propertyId, const QVariant& delta) override;
    Flags flags(int propertyId) const override;
    int auxiliaryValue(int propertyId) const override;
    void auxiliaryNotify(int propertyId) override;

private:
    AbstractPropertyModel* m_source = nullptr;
    QList<QMetaObject::Connection> m_sourceConnections;
};
