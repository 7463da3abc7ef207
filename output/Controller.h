#pragma once
// One playback controller of the project (array 19): its type and the settings through which
// it takes part in the patch: the pixel matrix a KVD X sends to DVI, the WNF a KVD uses as its
// DMX proxy, a WNF's EXT expansion, and the layout a QMZ sends to DVI.

#include "archive/ObjectBase.h"
#include "model/fixtures/PatchRecords.h"

class Controller : public Archive::ObjectBase, public Patch::ControllerView {
public:
    static constexpr quint32 ArchiveTypeId = 111;
    static constexpr quint32 ArrayId = Patch::ControllerArrayId;
    static constexpr quint32 Capacity = Patch::ControllerCapacity;

    Controller() = default;
    explicit Controller(quint8 type) : m_type(type) {}

    quint32 typeId() const override { return ArchiveTypeId; }
    Controller* clone() const override { return new Controller(*this); }

    quint8 getType() const { return m_type; }
    void setType(quint8 type) { m_type = type; }
    quint32 getPatchCapacity() const { return m_patchCapacity; }
    void setPatchCapacity(quint32 channels) { m_patchCapacity = channels; }

    // Each setting answers only for the types that have it.
    void setDviPixelMatrixId(qint32 id) { m_dviPixelMatrix = quint32(id); }
    void setProxyWnf(qint32 id) { m_proxyWnf = quint32(id); }
    void setExt(bool on) { m_ext = on; }
    void setDviLayoutId(qint32 id) { m_dviLayout = quint32(id); }
    void setDviEnabled(bool on) { m_dviEnabled = on; }

    quint8 controllerType() const override { return m_type; }
    qint32 getDviPixelMatrixId() const override
    {
        return m_type == Patch::ControllerKvdX ? qint32(m_dviPixelMatrix) : -1;
    }
    qint32 getProxyWnf() const override { return m_type == Patch::ControllerKvd ? qint32(m_proxyWnf) : -1; }
    bool hasExt() const override { return m_type == Patch::ControllerWnf && m_ext; }
    qint32 getDviLayoutId() const override { return Patch::isQmz(m_type) ? qint32(m_dviLayout) : -1; }
    bool isDviEnabled() const override { return Patch::isQmz(m_type) && m_dviEnabled; }

private:
    quint8 m_type = 0;
    quint32 m_patchCapacity = 512;
    quint32 m_dviPixelMatrix = 0xFFFFFFFFu;
    quint32 m_proxyWnf = 0xFFFFFFFFu;
    bool m_ext = false;
    quint32 m_dviLayout = 0xFFFFFFFFu;
    bool m_dviEnabled = false;
};
