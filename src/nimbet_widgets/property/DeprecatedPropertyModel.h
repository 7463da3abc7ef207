#pragma once
// The older generation of the property model bases, still behind most property sheets. Unlike the
// newer base it holds two bit sets, one bit per property: whether the property has a value, and
// whether it may be edited. The number of properties is the length of the value bits.

#include <QtCore/QBitArray>
#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QVariant>

namespace Deprecated {

class AbstractPropertyModel : public QObject {
    Q_OBJECT
public:
    enum Flag : int { Editable = 1, Enabled = 2, Marked = 256 };
    Q_DECLARE_FLAGS(Flags, Flag)

    explicit AbstractPropertyModel(QObject* parent = nullptr);

    virtual QString auxiliaryText(int propertyId) const;
    virtual int propertyCount() const;
    virtual QVariant value(int propertyId) const;
    virtual bool setValue(int propertyId, const QVariant& value);
    virtual bool applyDelta(int propertyId, const QVariant& delta);
    virtual Flags flags(int propertyId) const;
    virtual int auxiliaryValue(int propertyId) const;
    virtual void auxiliaryNotify(int propertyId);
    virtual void emitValueChanged(int propertyId);

    // Whether a property has a value / may be edited; ids outside the sets answer false.
    bool hasValue(int propertyId) const;
    bool isEditable(int propertyId) const;

signals:
    void valueChanged(int propertyId, const QVariant& value);
    void flagsChanged(int propertyId, Deprecated::AbstractPropertyModel::Flags flags);

protected:
    // Subclasses size both sets to their number of properties in their constructors.
    void resizeProperties(int count);
    void setHasValue(int propertyId, bool on);
    void setEditable(int propertyId, bool on);

    QBitArray m_validBits;
    QBitArray m_editableBits;
};

class AbstractProxyPropertyModel : public AbstractPropertyModel {
    Q_OBJECT
public:
    explicit AbstractProxyPropertyModel(QObject* parent = nullptr);

    void setSourceModel(AbstractPropertyModel* source);
    AbstractPropertyModel* sourceModel() const { return m_source; }

    QString auxiliaryText(int propertyId) const override;
    QVariant value(int propertyId) const override;
    bool setValue(int propertyId, const QVariant& value) override;
    bool applyDelta(int propertyId, const QVariant& delta) override;
    Flags flags(int propertyId) const override;
    int auxiliaryValue(int propertyId) const override;
    void auxiliaryNotify(int propertyId) override;

public slots:
    void emitValueChanged(int propertyId) override;
    void emitFlagsChanged(int propertyId);

private:
    AbstractPropertyModel* m_source = nullptr;
    QList<QMetaObject::Connection> m_sourceConnections;
};

} // namespace Deprecated

Q_DECLARE_OPERATORS_FOR_FLAGS(Deprecated::AbstractPropertyModel::Flags)
