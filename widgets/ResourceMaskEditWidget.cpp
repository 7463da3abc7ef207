#include "widgets/ResourceMaskEditWidget.h"

#include "widgets/TabOrderChain.h"
#include "widgets/style/BrevixStyle.h"

#include "archive/project/BrevixProjectResourceManager.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>

namespace {
quint32 bits(ResourceTypeMask mask)
{
    return quint32(mask.toInt());
}

ResourceTypeMask maskOf(quint32 value)
{
    return ResourceTypeMask::fromInt(int(value));
}

bool anyUsed(const ResourceManager& manager, ResourceType type)
{
    for (const QUuid& key : manager.keys())
        if (manager.isUsed(key, quint32(type)))
            return true;
    return false;
}
} // namespace

ResourceMaskEditWidget::ResourceMaskEditWidget(QWidget* parent) : QWidget(parent), m_all(new QCheckBox(this))
{
    auto* grid = new QGridLayout(this);
    m_all->setText(tr("All resources"));
    grid->addWidget(m_all, 0, 0);
    for (std::size_t i = 0; i < EditableTypes.size(); ++i) {
        const ResourceType type = EditableTypes[i];
        m_boxes[i] = new QCheckBox(resourceTypeLabel(type), this);
        grid->addWidget(m_boxes[i], int(i) + 1, 0);
        connect(m_boxes[i], &QCheckBox::stateChanged, this,
                [this, type](int state) { typeToggled(type, Qt::CheckState(state)); });
    }
    connect(m_all, &QCheckBox::stateChanged, this, [this](int state) { allToggled(Qt::CheckState(state)); });
    resize(308, 162);
    refresh();
}

QCheckBox* ResourceMaskEditWidget::typeBox(ResourceType type) const
{
    for (std::size_t i = 0; i < EditableTypes.size(); ++i)
        if (EditableTypes[i] == type)
            return m_boxes[i];
    return nullptr;
}

void ResourceMaskEditWidget::setMask(ResourceTypeMask mask)
{
    const ResourceTypeMask stored = maskOf(bits(mask) & AllowedMask);
    m_mixed = {};
    if (stored == m_mask)
        return;
    m_mask = stored;
    refresh();
}

void ResourceMaskEditWidget::setMixedMask(ResourceTypeMask mask, ResourceTypeMask mixed)
{
    const ResourceTypeMask stored = maskOf(bits(mask) & ~bits(mixed) & AllowedMask);
    if (stored == m_mask && mixed == m_mixed)
        return;
    m_mask = stored;
    m_mixed = mixed;
    refresh();
}

void ResourceMaskEditWidget::enableTypesInUse()
{
    const Archive::ConstObjectPtr<BrevixProjectResourceManager> manager = projectResourceManager();
    for (std::size_t i = 0; i < EditableTypes.size(); ++i) {
        const ResourceType type = EditableTypes[i];
        const bool used = manager && anyUsed(*manager, type);
        m_boxes[i]->setEnabled(used);
        m_available.setFlag(type, used);
    }
    refresh();
}

QWidget* ResourceMaskEditWidget::chainTabOrder(QWidget* before, QWidget* after)
{
    return ::chainTabOrder(before, {m_all, m_boxes[0], m_boxes[1], m_boxes[2], m_boxes[3], m_boxes[4], m_boxes[5]},
                           after);
}

void ResourceMaskEditWidget::refresh()
{
    {
        const QSignalBlocker blocker(m_all);
        const bool anyChecked = (bits(m_mask) & bits(m_available)) != 0;
        const bool anyMixed = (bits(m_mixed) & AllowedMask) != 0;
        const bool anyUnchecked = (bits(m_available) & ~bits(m_mask)) != 0;
        Qt::CheckState state = Qt::Checked;
        if (anyMixed)
            state = Qt::PartiallyChecked;
        else if (anyUnchecked)
            state = anyChecked ? Qt::PartiallyChecked : Qt::Unchecked;
        // Tristate only while partial, so that a click moves on to checked.
        m_all->setTristate(state == Qt::PartiallyChecked);
        m_all->setCheckState(state);
    }
    for (std::size_t i = 0; i < EditableTypes.size(); ++i) {
        QCheckBox* box = m_boxes[i];
        const ResourceType type = EditableTypes[i];
        if (!box->isEnabled()) {
            // Not blocked: a box that was checked takes its kind out of the mask through its slot.
            box->setTristate(false);
            box->setCheckState(Qt::Unchecked);
            continue;
        }
        const QSignalBlocker blocker(box);
        if (m_mixed.testFlag(type)) {
            box->setTristate(true);
            box->setCheckState(Qt::PartiallyChecked);
        } else {
            box->setTristate(false);
            box->setCheckState(m_mask.testFlag(type) ? Qt::Checked : Qt::Unchecked);
        }
    }
}

void ResourceMaskEditWidget::typeToggled(ResourceType type, Qt::CheckState state)
{
    m_mixed.setFlag(type, false);
    ResourceTypeMask next = m_mask;
    next.setFlag(type, state == Qt::Checked);
    if (next == m_mask)
        return;
    next = maskOf(bits(next) & AllowedMask);
    if (next != m_mask) {
        m_mask = next;
        m_mixed = {};
        refresh();
    }
    emit maskChanged(m_mask);
}

void ResourceMaskEditWidget::allToggled(Qt::CheckState state)
{
    ResourceTypeMask target = state == Qt::Checked ? m_available : ResourceTypeMask();
    if (target == m_mask)
        return;
    m_mixed = {};
    target = maskOf(bits(target) & AllowedMask);
    if (target != m_mask) {
        m_mask = target;
        refresh();
    }
    emit maskChanged(m_mask);
}

ResourceMaskEditDialog::ResourceMaskEditDialog(QWidget* parent)
    : QDialog(parent), m_editor(new ResourceMaskEditWidget(this)), m_dontShowAgain(new QCheckBox(this))
{
    setWindowTitle(tr("Select Resources"));
    auto* layout = new QVBoxLayout(this);
    m_editor->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);
    layout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* note = new QLabel(tr("This can be edited in Project Properties at any time."), this);
    note->setPalette(BrevixStyle::secondaryTextPalette);
    layout->addWidget(note);
    auto* row = new QHBoxLayout;
    m_dontShowAgain->setText(tr("Don't show this again"));
    row->addWidget(m_dontShowAgain);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    row->addWidget(buttons);
    layout->addLayout(row);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(307, 166);
}

ResourceTypeMask ResourceMaskEditDialog::mask() const { return m_editor->mask(); }

void ResourceMaskEditDialog::setMask(ResourceTypeMask mask) { m_editor->setMask(mask); }

bool ResourceMaskEditDialog::dontShowAgain() const { return m_dontShowAgain->isChecked(); }
