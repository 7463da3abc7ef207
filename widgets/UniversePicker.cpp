#include "widgets/UniversePicker.h"

#include "appengine/UniverseSortFilterModel.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "models/ControllerModel.h"
#include "output/Universe.h"
#include "util/names/PatchPointTexts.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace {
constexpr int ObjectIdRole = Qt::UserRole + 1;
constexpr quint32 EveryProtocol = 0xFFFF;
constexpr Archive::ObjectId NoUniverse = Archive::INVALID_OBJECT;

Archive::ObjectId idAt(const QComboBox* box, int index)
{
    bool ok = false;
    const uint id = index >= 0 ? box->itemData(index, ObjectIdRole).toUInt(&ok) : 0;
    return ok ? Archive::ObjectId(id) : NoUniverse;
}
} // namespace

UniversePicker::UniversePicker(QAbstractItemModel* universes, QWidget* parent)
    : QWidget(parent), m_controllerModel(new ControllerSortFilterModel(this)),
      m_universeModel(new UniverseSortFilterModel(this)), m_controllers(new QComboBox(this)),
      m_protocols(new QComboBox(this)), m_universes(new QComboBox(this))
{
    m_controllerModel->setSourceModel(ControllerModel::instance());
    m_controllerModel->setSortRole(ControllerModel::UserNumberRole);
    m_controllerModel->setDynamicSortFilter(true);
    m_controllerModel->sort(0, Qt::AscendingOrder);
    // Nothing is listed until a protocol is chosen.
    m_universeModel->setExcludedProtocols(EveryProtocol);
    m_universeModel->setSourceModel(universes);
    m_universeModel->setSortRole(UniverseSortFilterModel::SortKeyRole);
    m_universeModel->setDynamicSortFilter(true);
    m_universeModel->sort(0, Qt::AscendingOrder);

    for (QComboBox* box : {m_controllers, m_protocols, m_universes})
        box->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    {
        const QSignalBlocker blocker(m_controllers);
        m_controllers->setModel(m_controllerModel);
        m_controllers->setCurrentIndex(-1);
    }
    {
        // The universe list model has the one column of its rows' texts.
        const QSignalBlocker blocker(m_universes);
        m_universes->setModel(m_universeModel);
        m_universes->setCurrentIndex(-1);
    }

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel(tr("Controller"), this));
    layout->addWidget(m_controllers);
    layout->addWidget(new QLabel(tr("Protocol"), this));
    layout->addWidget(m_protocols);
    layout->addWidget(new QLabel(tr("Universe"), this));
    layout->addWidget(m_universes);
    layout->addStretch();

    connect(m_controllers, &QComboBox::currentIndexChanged, this, &UniversePicker::controllerChosen);
    connect(m_protocols, &QComboBox::currentIndexChanged, this, &UniversePicker::protocolChosen);
    connect(m_universes, &QComboBox::currentIndexChanged, this, &UniversePicker::universeChosen);
    for (QComboBox* box : {m_controllers, m_protocols, m_universes})
        connect(box, &QComboBox::activated, this, [this] { emit universeActivated(m_universe); });
}

void UniversePicker::reportIfChanged(Archive::ObjectId previous)
{
    if (m_universe != previous)
        emit universeChanged(m_universe);
}

void UniversePicker::controllerChosen(int index)
{
    bool ok = false;
    const int id = index >= 0 ? m_controllers->itemData(index, ObjectIdRole).toInt(&ok) : -1;
    const qint32 controller = ok ? id : -1;
    if (controller == m_controller)
        return;
    const Archive::ObjectId previous = m_universe;
    m_controller = controller;
    refillProtocols();
    refillUniverses();
    reportIfChanged(previous);
}

void UniversePicker::protocolChosen(int index)
{
    const Archive::ObjectId previous = m_universe;
    m_protocol = index >= 0 ? m_protocols->itemData(index).toUInt() : 0;
    refillUniverses();
    reportIfChanged(previous);
}

void UniversePicker::universeChosen(int index)
{
    const Archive::ObjectId previous = m_universe;
    m_universe = idAt(m_universes, index);
    reportIfChanged(previous);
}

void UniversePicker::refillProtocols()
{
    const QSignalBlocker blocker(m_protocols);
    m_protocols->clear();
    if (m_controller < 0) {
        m_protocol = 0;
        return;
    }
    quint32 offered = 0;
    for (const quint32 universeId : UsageTracker::universeUsers(m_controller)) {
        const Archive::ConstObjectPtr<Universe> universe(Archive::getObject(Universe::ArrayId, universeId));
        if (!universe)
            continue;
        const quint32 bit = universe->getKey().type;
        // Only single known protocol bits are offered.
        if (bit == 0 || (bit & (bit - 1)) != 0 || bit > 0x8000)
            continue;
        if ((m_protocolFilter == 0 || (m_protocolFilter & bit) != 0) && (m_excluded & bit) == 0)
            offered |= bit;
    }
    int current = -1;
    for (quint32 bit = 1; bit <= 0x8000; bit <<= 1) {
        if ((offered & bit) == 0)
            continue;
        if (bit == m_protocol)
            current = m_protocols->count();
        m_protocols->addItem(protocolName(quint16(bit)), bit);
    }
    if (current < 0) {
        m_protocol = m_protocols->count() > 0 ? m_protocols->itemData(0).toUInt() : 0;
        current = m_protocols->count() > 0 ? 0 : -1;
    }
    m_protocols->setCurrentIndex(current);
}

void UniversePicker::refillUniverses()
{
    const QSignalBlocker blocker(m_universes);
    m_universeModel->setController(m_controller);
    if (m_protocol != 0) {
        m_universeModel->setExcludedProtocols(0);
        m_universeModel->setProtocolFilter(m_protocol);
    } else {
        m_universeModel->setExcludedProtocols(EveryProtocol);
    }
    int found = -1;
    for (int row = 0; row < m_universes->count(); ++row) {
        if (idAt(m_universes, row) == m_universe) {
            found = row;
            break;
        }
    }
    if (found < 0) {
        m_universe = m_universes->count() > 0 ? idAt(m_universes, 0) : NoUniverse;
        found = m_universe == NoUniverse ? -1 : 0;
    }
    m_universes->setCurrentIndex(found);
}

void UniversePicker::setUniverse(Archive::ObjectId universeId)
{
    const Archive::ObjectId previous = m_universe;
    const Archive::ConstObjectPtr<Universe> universe(
        universeId == NoUniverse ? Archive::ConstObjectPtr<>() : Archive::getObject(Universe::ArrayId, universeId));
    if (!universe) {
        m_universe = NoUniverse;
        m_controller = -1;
        m_protocol = 0;
    } else {
        m_universe = universeId;
        m_controller = universe->getControllerId();
        m_protocol = universe->getKey().type;
    }
    {
        const QSignalBlocker blocker(m_controllers);
        int entry = -1;
        for (int row = 0; m_controller >= 0 && row < m_controllers->count(); ++row) {
            if (m_controllers->itemData(row, ObjectIdRole).toInt() == m_controller) {
                entry = row;
                break;
            }
        }
        m_controllers->setCurrentIndex(entry);
    }
    refillProtocols();
    refillUniverses();
    reportIfChanged(previous);
}

void UniversePicker::clear() { setUniverse(NoUniverse); }

void UniversePicker::selectFirstController()
{
    if (m_controllers->count() > 0)
        m_controllers->setCurrentIndex(0);
}

void UniversePicker::refresh()
{
    const Archive::ObjectId previous = m_universe;
    refillProtocols();
    refillUniverses();
    reportIfChanged(previous);
}

void UniversePicker::setProtocolFilter(quint32 mask)
{
    if (mask == m_protocolFilter)
        return;
    m_protocolFilter = mask;
    refresh();
}

void UniversePicker::setExcludedProtocols(quint32 mask)
{
    if (mask == m_excluded)
        return;
    m_excluded = mask;
    refresh();
}
