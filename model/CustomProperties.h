#pragma once
// The users' own text properties of fixtures (array 2), layouts (23) and timelines (14): per
// object type the defined property names, and per name the values of the objects that have one.
// One object per project. An empty value is never stored: setting one removes the entry.

#include "model/ArchiveTypes.h"

#include <boost/dynamic_bitset.hpp>

#include <map>
#include <vector>

class CustomProperties : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 203;

    // What the stored counts hold (8, 8 and 16 bits): the operations refuse to go beyond them.
    static constexpr std::size_t MaxTypes = 255;
    static constexpr std::size_t MaxNamesPerType = 255;
    static constexpr std::size_t MaxValuesPerName = 65535;

    using ObjectSet = boost::dynamic_bitset<unsigned long>;
    using Values = std::map<quint32, QString>;           // object number -> value
    using Names = std::map<QString, Values>;             // property name -> values
    using NameValues = std::map<QString, QString>;       // property name -> value of one object

    static std::vector<qint32> supportedArrayIds() { return {2, 23, 14}; }

    QStringList getPropertyNames(quint32 type) const;
    // Defines the name (and the type) when absent. False when a limit refuses it.
    bool addPropertyName(quint32 type, const QString& name);
    void removePropertyName(quint32 type, const QString& name);
    // The values move to the new name, which the caller has checked to be free.
    void renamePropertyName(quint32 type, const QString& oldName, const QString& newName);

    QString getValue(quint32 type, quint32 object, const QString& name) const;
    // For a defined name: a non-empty value is stored, an empty one removes the entry. False
    // when the name is undefined or the name already has the most values it can store.
    bool setValue(quint32 type, quint32 object, const QString& name, const QString& value);
    void setValues(quint32 type, const QString& name, const ObjectSet& objects, const QString& value);
    // The value all objects of the set share (no value counts as empty); empty when they
    // differ, the set is empty or the name is undefined.
    QString getCommonValue(quint32 type, const QString& name, const ObjectSet& objects) const;

    NameValues getObjectValues(quint32 type, quint32 object) const;
    // The same, removed from the store (for deleting objects, so that undo can give them back).
    NameValues takeObjectValues(quint32 type, quint32 object);
    // Defines missing names and stores each non-empty value the object does not have yet.
    void setObjectValues(quint32 type, quint32 object, const NameValues& values);
    // Copies every value of one object to another that has none for that name.
    void copyValues(quint32 type, quint32 fromObject, quint32 toObject);

    const std::map<quint32, Names>& properties() const { return m_properties; }

    friend bool operator==(const CustomProperties& a, const CustomProperties& b)
    {
        return a.m_properties == b.m_properties;
    }

    // uint8 type count; per type uint32 type, uint8 name count; per name QString name, uint16
    // value count (uint8 up to version 22), per value uint32 object, QString value. Reading
    // merges into what the object holds.
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    CustomProperties* clone() const override { return new CustomProperties(*this); }

private:
    Values* values(quint32 type, const QString& name);
    const Values* values(quint32 type, const QString& name) const;

    std::map<quint32, Names> m_properties;
};
