#pragma once
// The project's reference to one pre-rendered frame array: the uuids that name its files (the
// whole array, and the part each controller outputs) and the object its frames are built from.
// Giving an entry a fresh uuid names a file that does not exist yet, so the build queue rebuilds
// it.

#include "model/ArchiveTypes.h"
#include "archive/project/ModelInterfaces.h"

#include <QtCore/QUuid>

#include <array>

class FrameArray : public Archive::ObjectBase, public ProjectModel::FrameArrayUuids {
public:
    static constexpr quint32 ArchiveTypeId = 167;
    static constexpr quint32 ArrayId = 9;
    static constexpr int ControllerEntries = 40;
    static constexpr quint32 PixelMatrixArray = 8;
    static constexpr quint32 DmxRecordingArray = 55;

    // Entry -1 gets a fresh uuid, the controller entries are null; no source.
    FrameArray();
    FrameArray(quint32 sourceArray, quint32 sourceId);

    // Entry -1 is the whole array, 0 to 39 the controllers; other entries give a null uuid and
    // are not changed.
    QUuid getUuid(int entry) const override;
    void renewUuid(int entry);
    void clearUuid(int entry);

    quint32 sourceArray() const { return m_sourceArray; }
    quint32 sourceId() const { return m_sourceId; }

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    FrameArray* clone() const override { return new FrameArray(*this); }

private:
    std::array<QUuid, ControllerEntries + 1> m_uuids;
    quint32 m_sourceArray = 0xFFFFFFFFu;
    quint32 m_sourceId = 0xFFFFFFFFu;
};
