#include "widgets/PlaybackGroupManagementWidget.h"

#include "widgets/PlaybackGroupPropertiesWidget.h"

#include "appengine/ArchiveCommand.h"
#include "commands/PlaybackGroupCommands.h"
#include "models/PlaybackGroupModel.h"
#include "object_models/ArchiveObjectEvent.h"

#include <QtGui/QAction>
#include <QtWidgets/QLayout>
#include <QtWidgets/QVBoxLayout>

PlaybackGroupManagementWidget::PlaybackGroupManagementWidget(QWidget* parent)
    : ObjectManagementWidget(Capacity, parent)
{
    setActionFlags(DuplicateOffered, false);

    m_model = new PlaybackGroupSortFilterModel(this);
    m_model->setSourceModel(PlaybackGroupModel::instance());
    m_model->setDynamicSortFilter(true);
    m_model->sort(0, Qt::AscendingOrder);
    setModel(m_model);

    // The panel keeps its height and sits at the top of its column.
    m_panel = new PlaybackGroupPropertiesWidget();
    if (QLayout* layout = m_panel->layout())
        layout->setContentsMargins(0, 0, 0, 0);
    auto* container = new QWidget();
    auto* column = new QVBoxLayout(container);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_panel);
    column->addStretch(1);
    // An empty multiple-selected text: the panel itself shows several selected groups.
    setPropertiesWidget(container, tr("No playback group selected"), QString());

    m_new = new QAction(this);
    connect(m_new, &QAction::triggered, this, &PlaybackGroupManagementWidget::createPlaybackGroup);
    retranslate();
    insertToolAction(m_new);
}

PlaybackGroupManagementWidget::~PlaybackGroupManagementWidget() = default;

QString PlaybackGroupManagementWidget::title() const { return tr("Playback Group"); }

void PlaybackGroupManagementWidget::retranslate()
{
    ObjectManagementWidget::retranslate();
    if (m_new) {
        m_new->setText(tr("New Playback Group"));
        m_new->setIconText(tr("New"));
        m_new->setToolTip(tr("Create a new playback group"));
    }
}

quint32 PlaybackGroupManagementWidget::objectIndex(const QModelIndex& index) const
{
    bool ok = false;
    const uint object = index.data(ArchiveObjectModel::ObjectIdRole).toUInt(&ok);
    return ok ? object : 0;
}

void PlaybackGroupManagementWidget::applySelection(const ObjectSet& selected) { m_panel->setSelection(selected); }

void PlaybackGroupManagementWidget::deleteObjects(const ObjectSet& selected)
{
    UndoController::instance().push(new DeletePlaybackGroupsCommand(selected));
}

void PlaybackGroupManagementWidget::createPlaybackGroup()
{
    UndoController::instance().push(new CreatePlaybackGroupCommand());
}

void PlaybackGroupManagementWidget::arrayChanged(const Archive::ArrayChangeSignal& signal) { m_panel->onArrayChanged(signal); }

void PlaybackGroupManagementWidget::objectCreated(ArchiveObjectEvent& event)
{
    if (event.arrayId() != ArrayId)
        return;
    selectObject(event.singleIndex());
    // The panel decides on the focus by its selection, so it gets the new one first.
    applyPendingSelection();
    if (auto* created = dynamic_cast<ObjectCreatedEvent*>(&event))
        m_panel->onObjectCreated(*created);
}
