#include "widgets/ChangedResourcesDialog.h"

#include "widgets/TabOrderChain.h"
#include "widgets/style/BrevixStyle.h"

#include "archive/project/BrevixProjectResourceManager.h"
#include "model/ProjectProperties.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSignalBlocker>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <set>

ResourceTreeWidget::ResourceTreeWidget(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderLabels({tr("Name"), tr("Path"), tr("File extension")});
    connect(this, &QTreeWidget::itemClicked, this, &ResourceTreeWidget::anItemWasChecked);
}

void ResourceTreeWidget::addResource(const QString& name, const QString& path, const QString& extension, quint16 type,
                                     const QUuid& uuid)
{
    QTreeWidgetItem* category = nullptr;
    if (const auto row = m_categoryRows.constFind(type); row != m_categoryRows.constEnd()) {
        category = topLevelItem(*row);
    } else {
        category = new QTreeWidgetItem({resourceTypeLabel(ResourceType(type)), QString(), QString()});
        category->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsAutoTristate);
        m_categoryRows.insert(type, topLevelItemCount());
        addTopLevelItem(category);
    }
    auto* file = new QTreeWidgetItem({name, path, extension});
    file->setData(0, Qt::UserRole, uuid.toString(QUuid::WithBraces));
    file->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
    file->setCheckState(0, Qt::Checked);
    category->addChild(file);
}

void ResourceTreeWidget::checkAll(int check)
{
    if (check == Qt::PartiallyChecked)
        return;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* category = topLevelItem(i);
        for (int j = 0; j < category->childCount(); ++j)
            category->child(j)->setCheckState(0, Qt::CheckState(check));
    }
}

QList<QUuid> ResourceTreeWidget::uncheckedResources() const
{
    QList<QUuid> unchecked;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem* category = topLevelItem(i);
        for (int j = 0; j < category->childCount(); ++j) {
            const QTreeWidgetItem* file = category->child(j);
            if (file->checkState(0) == Qt::Unchecked)
                unchecked << QUuid::fromString(file->data(0, Qt::UserRole).toString());
        }
    }
    return unchecked;
}

ResourceUpdateChoiceWidget::ResourceUpdateChoiceWidget(QWidget* parent)
    : QWidget(parent), m_group(new QButtonGroup(this))
{
    auto* grid = new QGridLayout(this);
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i] = new QRadioButton(resourceUpdateChoiceLabel(ResourceUpdateChoice(i)), this);
        m_group->addButton(m_buttons[i], int(i));
        grid->addWidget(m_buttons[i], int(i), 0);
        connect(m_buttons[i], &QRadioButton::toggled, this, &ResourceUpdateChoiceWidget::radioGroupToggled);
    }
    resize(361, 104);
}

void ResourceUpdateChoiceWidget::setChoice(quint32 choice)
{
    std::array<std::unique_ptr<QSignalBlocker>, 3> blockers;
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        blockers[i] = std::make_unique<QSignalBlocker>(m_buttons[i]);
    // An exclusive group keeps one button checked; it lets go while all are cleared.
    m_group->setExclusive(false);
    for (QRadioButton* button : m_buttons)
        button->setChecked(false);
    if (choice < m_buttons.size())
        m_buttons[choice]->setChecked(true);
    m_group->setExclusive(true);
}

QWidget* ResourceUpdateChoiceWidget::chainTabOrder(QWidget* before, QWidget* after)
{
    return ::chainTabOrder(before, {m_buttons[0], m_buttons[1], m_buttons[2]}, after);
}

void ResourceUpdateChoiceWidget::radioGroupToggled()
{
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i]->isChecked()) {
            emit choiceSelected(quint32(i));
            return;
        }
    }
}

ChangedResourcesDialog::ChangedResourcesDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_tree(new ResourceTreeWidget(this)), m_selectAll(new QCheckBox(this)),
      m_choiceWidget(new ResourceUpdateChoiceWidget(this)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setWindowTitle(tr("Changed resources"));
    auto* grid = new QGridLayout(this);
    auto* heading = new QLabel(tr("Resources have changed"), this);
    heading->setFont(BrevixStyle::headingFont);
    auto* explanation = new QLabel(tr("Some resources stored in the project file differ from those referenced on "
                                      "disk. Please select the files to be reloaded."),
                                   this);
    explanation->setWordWrap(true);
    m_selectAll->setText(tr("Select all"));
    m_selectAll->setTristate(true);
    grid->addWidget(heading, 0, 0);
    grid->addWidget(explanation, 1, 0);
    grid->addWidget(m_tree, 2, 0);
    grid->addWidget(m_selectAll, 3, 0);
    grid->addWidget(new QLabel(tr("For this project:"), this), 4, 0);
    grid->addWidget(m_choiceWidget, 5, 0);
    grid->addWidget(m_buttons, 6, 0);

    connect(m_tree, &ResourceTreeWidget::anItemWasChecked, this, &ChangedResourcesDialog::update);
    connect(m_selectAll, &QCheckBox::stateChanged, this, &ChangedResourcesDialog::selectAllToggled);
    {
        const QSignalBlocker blocker(m_selectAll);
        m_selectAll->setCheckState(selectAllState());
    }
    m_choiceWidget->layout()->setContentsMargins(0, 0, 0, 0);
    {
        const QSignalBlocker blocker(m_choiceWidget);
        m_choiceWidget->setChoice(0);
    }
    connect(m_choiceWidget, &ResourceUpdateChoiceWidget::choiceSelected, this, &ChangedResourcesDialog::choiceSelected);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(600, 159);
}

QAbstractButton* ChangedResourcesDialog::okButton() const { return m_buttons->button(QDialogButtonBox::Ok); }

void ChangedResourcesDialog::addResource(const ChangedResource& entry)
{
    m_tree->addResource(entry.displayName, entry.path, QFileInfo(entry.path).completeSuffix(), quint16(entry.type),
                        entry.uuid);
}

Qt::CheckState ChangedResourcesDialog::selectAllState() const
{
    const int rows = m_tree->topLevelItemCount();
    if (rows == 0)
        return Qt::Checked;
    int checked = 0;
    for (int i = 0; i < rows; ++i) {
        const Qt::CheckState state = m_tree->topLevelItem(i)->checkState(0);
        if (state == Qt::PartiallyChecked)
            return Qt::PartiallyChecked;
        checked += state == Qt::Checked ? 1 : 0;
    }
    if (checked == rows)
        return Qt::Checked;
    return checked > 0 ? Qt::PartiallyChecked : Qt::Unchecked;
}

void ChangedResourcesDialog::update()
{
    Qt::CheckState state;
    {
        const QSignalBlocker blocker(m_selectAll);
        state = selectAllState();
        m_selectAll->setCheckState(state);
    }
    okButton()->setEnabled(state != Qt::Unchecked);
}

void ChangedResourcesDialog::selectAllToggled(int state)
{
    const QSignalBlocker blocker(m_selectAll);
    if (state == Qt::PartiallyChecked) {
        state = Qt::Checked;
        m_selectAll->setCheckState(Qt::Checked);
    }
    m_tree->checkAll(state);
    okButton()->setEnabled(state != Qt::Unchecked);
}

void ChangedResourcesDialog::choiceSelected(quint32 choice)
{
    m_choice = choice;
    const bool asking = choice == quint32(ResourceUpdateChoice::AlwaysAsk);
    m_tree->setEnabled(asking);
    m_selectAll->setEnabled(asking);
    if (!asking)
        okButton()->setEnabled(true);
}

ChangedResourcesChoice chooseChangedResources(BrevixProjectResourceManager& manager, ProjectProperties* properties,
                                              const ChangedResourcesPrompts& prompts)
{
    ChangedResourcesChoice result;
    if (manager.changedResources().empty())
        return result;
    const quint32 stored = properties ? properties->getResourceUpdateChoice() : 0;
    if (stored == quint32(ResourceUpdateChoice::NeverUpdate)) {
        manager.clearResourcesToReload();
        return result;
    }
    if (stored == quint32(ResourceUpdateChoice::AlwaysUpdate)) {
        // The choice travels with the project, the source paths are this workstation's: the
        // workstation confirms it first.
        if (prompts.confirmAlwaysUpdate && !prompts.confirmAlwaysUpdate())
            manager.clearResourcesToReload();
        else
            result.userChose = true;
        return result;
    }
    ChangedResourcesDialog dialog(prompts.parent);
    for (const ChangedResource& entry : manager.changedResources())
        dialog.addResource(entry);
    const bool accepted = prompts.run ? prompts.run(dialog) : dialog.exec() == QDialog::Accepted;
    if (!accepted) {
        manager.clearResourcesToReload();
        return result;
    }
    const quint32 chosen = dialog.chosenUpdateChoice();
    if (properties) {
        result.choiceChanged = chosen != stored;
        properties->setResourceUpdateChoice(chosen);
    }
    if (chosen == quint32(ResourceUpdateChoice::NeverUpdate)) {
        manager.clearResourcesToReload();
        return result;
    }
    if (chosen == quint32(ResourceUpdateChoice::AlwaysAsk)) {
        // A UUID that does not parse is the null UUID, which names no resource.
        QList<QUuid> unchecked;
        for (const QUuid& uuid : dialog.uncheckedResources())
            if (!uuid.isNull())
                unchecked << uuid;
        manager.excludeFromReload(unchecked);
    }
    result.userChose = true;
    return result;
}
