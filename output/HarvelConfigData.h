#pragma once
// The project's configuration for the Harvel integration (object 17 of array 0). The program
// only keeps, copies and streams it.

#include "archive/ObjectBase.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <map>
#include <set>

class HarvelConfigData : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 500;
    static constexpr quint32 ArrayId = 0;
    static constexpr quint32 ObjectId = 17;
    // Before this version the record has no text.
    static constexpr quint16 TextSince = 354;

    using IdMap = std::map<QString, std::set<quint32>>;

    QByteArray firstBlock;
    QByteArray secondBlock;
    QString text;
    IdMap firstIds;
    IdMap secondIds;
    IdMap thirdIds;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    HarvelConfigData* clone() const override { return new HarvelConfigData(*this); }
    friend bool operator==(const HarvelConfigData& a, const HarvelConfigData& b)
    {
        return a.firstBlock == b.firstBlock && a.secondBlock == b.secondBlock && a.text == b.text
            && a.firstIds == b.firstIds && a.secondIds == b.secondIds && a.thirdIds == b.thirdIds;
    }
};
