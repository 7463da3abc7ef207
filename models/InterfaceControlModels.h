#pragma once
// The pickers of touch-panel controls and of touch interfaces: every control of every interface
// by its key (the text scripts and triggers address it by), narrowed to one control type and to
// the interfaces the edited triggers can reach; and the interfaces whose stored resolution
// matches a touch device.

#include "object_models/ArchiveObjectModel.h"
#include "object_models/ArchiveObjectSortFilterModel.h"

#include <optional>
#include <set>

// Every InterfaceControl (array 26), no special rows. Role 258 the control type (1 button,
// 2 slider, 3 colour picker, 4 keypad, 5 label, 6 clock), role 259 the interface that holds its
// page (0xFFFFFFFF when the page is gone, which no interface filter holds).
class InterfaceControlModel : public ArchiveObjectModel {
    Q_OBJECT
public:
    static constexpr quint32 ArrayId = 26;
    static constexpr int ControlTypeRole = Qt::UserRole + 2; // 258
    static constexpr int InterfaceRole = Qt::UserRole + 3;   // 259

    // The process-wide model, made on first use.
    static InterfaceControlModel* instance();

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Rows of an earlier activation are dropped first.
    void activateProject();
    void deactivateProject();
    // New and edited controls take their current key.
    void onInterfaceControlArrayChanged(const Archive::ArrayChangeSignal& signal);

private:
    InterfaceControlModel() = default;
};

using InterfaceIdSet = std::optional<std::set<quint32>>;

// Controls of one type (0: every type) on the interfaces of a set (absent: every interface).
class InterfaceControlFilterModel : public ArchiveObjectSortFilterModel {
    Q_OBJECT
public:
    using ArchiveObjectSortFilterModel::ArchiveObjectSortFilterModel;

    void setControlType(int type);
    // The same set (or absent again) leaves the filter as it is.
    void setInterfaceFilter(const InterfaceIdSet& interfaces);
    int controlType() const { return m_controlType; }
    const InterfaceIdSet& interfaceFilter() const { return m_interfaces; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    InterfaceIdSet m_interfaces;
    int m_controlType = 0;
};

// The touch interfaces (over GenericObjectModel<InterfaceConfiguration>) whose stored
// resolution is that of a touch device; "None" by flag bit 0.
class InterfaceConfigurationSortFilterModel : public ArchiveObjectSortFilterModel {
    Q_OBJECT
public:
    static constexpr int ShowNone = 1;

    // No filter: every interface; NoResolution: none (a device whose screen size is unknown);
    // otherwise the interfaces stored with exactly that width and height.
    struct ResolutionFilter {
        enum State { NoFilter, NoResolution, Resolution };
        State state = NoFilter;
        qint32 width = 0;
        qint32 height = 0;
        static ResolutionFilter of(qint32 w, qint32 h) { return {Resolution, w, h}; }
        bool operator==(const ResolutionFilter& o) const
        {
            return state == o.state && (state != Resolution || (width == o.width && height == o.height));
        }
    };

    explicit InterfaceConfigurationSortFilterModel(QObject* parent = nullptr);

    void setSpecialRowFlag(int mask, bool on);
    void setResolutionFilter(const ResolutionFilter& filter);
    // The touch-screen panel's form: an unknown size (-1 x -1) filters out every interface.
    void setDeviceScreenSize(qint32 width, qint32 height);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    int m_flags = 0;
    ResolutionFilter m_resolution;
};
