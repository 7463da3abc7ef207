#include "output/HarvelConfigData.h"

#include "model/StreamSupport.h"

MODEL_REGISTER_CLASS(HarvelConfigData)

namespace {

void readIdMap(InStream& in, HarvelConfigData::IdMap& map)
{
    map.clear();
    Model::readCounted(in, ClassCode::Map, [&](InStream& i) {
        QString key;
        std::set<quint32> ids;
        i >> key;
        Model::readSet(i, ids);
        map.insert_or_assign(key, std::move(ids));
    });
}

void writeIdMap(OutStream& out, const HarvelConfigData::IdMap& map)
{
    Model::writeCounted(out, ClassCode::Map, map, [](OutStream& o, const auto& entry) {
        o << entry.first;
        Model::writeSet(o, entry.second);
    });
}

} // namespace

void HarvelConfigData::read(InStream& in)
{
    in >> firstBlock >> secondBlock;
    text.clear();
    if (in.version() >= TextSince)
        in >> text;
    readIdMap(in, firstIds);
    readIdMap(in, secondIds);
    readIdMap(in, thirdIds);
}

void HarvelConfigData::write(OutStream& out) const
{
    out << firstBlock << secondBlock << text;
    writeIdMap(out, firstIds);
    writeIdMap(out, secondIds);
    writeIdMap(out, thirdIds);
}
