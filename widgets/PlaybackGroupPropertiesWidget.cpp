#include "widgets/PlaybackGroupPropertiesWidget.h"

#include "widgets/UserNumberSpinBox.h"

#include "appengine/ArchiveCommand.h"
#include "appengine/GenericCommands.h"
#include "archive/ArchiveAccess.h"
#include "archive/ObjectArray.h"
#include "object_models/ArchiveObjectEvent.h"
#include "programming/StaticScene.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QSignalBlocker>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpacerItem>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("PlaybackGroupPropertiesWidget", text); }

Archive::ConstObjectPtr<PlaybackGroup> groupAt(quint32 id)
{
    if (!Archive::databaseExists() || !Archive::findArray(PlaybackGroup::ArrayId))
        return {};
    return Archive::ConstObjectPtr<PlaybackGroup>(Archive::getObject(PlaybackGroup::ArrayId, id));
}

} // namespace

// ---- the form

void Ui::PlaybackGroupPropertiesWidget::setupUi(QWidget* form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("PlaybackGroupPropertiesWidget"));
    form->resize(189, 104);
    commonLayout = new QGridLayout(form);
    commonLayout->setObjectName(QStringLiteral("commonLayout"));
    nameLabel = new QLabel(form);
    nameLabel->setObjectName(QStringLiteral("nameLabel"));
    nameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    commonLayout->addWidget(nameLabel, 0, 0);
    nameEdit = new QLineEdit(form);
    nameEdit->setObjectName(QStringLiteral("nameEdit"));
    commonLayout->addWidget(nameEdit, 0, 1);
    numberLabel = new QLabel(form);
    numberLabel->setObjectName(QStringLiteral("numberLabel"));
    numberLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    commonLayout->addWidget(numberLabel, 1, 0);
    horizontalLayout_4 = new QHBoxLayout();
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    numberEdit = new UserNumberSpinBox(form);
    numberEdit->setObjectName(QStringLiteral("numberEdit"));
    horizontalLayout_4->addWidget(numberEdit);
    horizontalLayout_4->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    commonLayout->addLayout(horizontalLayout_4, 1, 1);
    commonLayout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);
    retranslateUi(form);
    QMetaObject::connectSlotsByName(form);
}

void Ui::PlaybackGroupPropertiesWidget::retranslateUi(QWidget* form)
{
    form->setWindowTitle(tr("Form"));
    nameLabel->setText(tr("Name"));
    numberLabel->setText(tr("Number"));
}

// ---- PlaybackGroupPropertiesWidget

PlaybackGroupPropertiesWidget::PlaybackGroupPropertiesWidget(QWidget* parent)
    : QWidget(parent)
    , m_selection(SelectionBits)
{
    setupUi(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // A name may not begin with a digit or "!" (such names read as numbers or commands where
    // groups are typed).
    nameEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^(?![!0-9]).*$")), this));
    numberEdit->setArrayId(qint32(ArrayId));
    connect(nameEdit, &QLineEdit::editingFinished, this, [this] { commitName(); });
    connect(numberEdit, &QSpinBox::editingFinished, this, [this] { commitNumber(); });
    setEnabled(false);
    refresh();
}

PlaybackGroupPropertiesWidget::~PlaybackGroupPropertiesWidget() = default;

QSize PlaybackGroupPropertiesWidget::sizeHint() const { return minimumSizeHint(); }

QSize PlaybackGroupPropertiesWidget::minimumSizeHint() const
{
    const QSize hint = QWidget::minimumSizeHint();
    return {std::max(hint.width(), 400), std::max(hint.height(), 0)};
}

qint64 PlaybackGroupPropertiesWidget::singleGroup() const
{
    if (m_selection.count() != 1)
        return -1;
    return qint64(m_selection.find_first());
}

void PlaybackGroupPropertiesWidget::setSelection(const GroupIds& groups)
{
    if (groups.size() == m_selection.size() && groups == m_selection)
        return;
    m_selection = groups;
    refresh();
}

void PlaybackGroupPropertiesWidget::refresh()
{
    if (!isVisible()) {
        m_refreshPending = true;
        return;
    }
    {
        const QSignalBlocker nameBlocker(nameEdit);
        const QSignalBlocker numberBlocker(numberEdit);
        const qint64 group = singleGroup();
        const Archive::ConstObjectPtr<PlaybackGroup> object = group >= 0 ? groupAt(quint32(group)) : Archive::ConstObjectPtr<PlaybackGroup>();
        if (object) {
            bool isDefault = false;
            const QString text = playbackGroupDisplayName(qint32(group), false, &isDefault);
            if (isDefault) {
                nameEdit->clear();
                nameEdit->setPlaceholderText(text);
            } else {
                nameEdit->setText(text);
                nameEdit->setPlaceholderText(QString());
            }
            numberEdit->setOwnNumber(object->getUserNumber());
            numberEdit->setValue(object->getUserNumber());
        } else {
            nameEdit->clear();
            nameEdit->setPlaceholderText(QString());
            numberEdit->setOwnNumber(-1);
            numberEdit->clear();
        }
        setEnabled(bool(object));
    }
    m_refreshPending = false;
}

void PlaybackGroupPropertiesWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_refreshPending)
        refresh();
    takeFocus();
}

void PlaybackGroupPropertiesWidget::takeFocus()
{
    nameEdit->setFocus(Qt::OtherFocusReason);
    nameEdit->selectAll();
}

void PlaybackGroupPropertiesWidget::commitName()
{
    const qint64 group = singleGroup();
    if (group < 0)
        return;
    auto* command = new SetPropertyCommand<PlaybackGroup, QString>(
        quint32(group), nameEdit->text(), &PlaybackGroup::getUserName, &PlaybackGroup::setUserName,
        tr("Set Playback Group Name"), &getArrayIdForType<PlaybackGroup>, false, -1);
    if (command->prepare())
        UndoController::instance().stack().push(command);
    else
        delete command;
}

void PlaybackGroupPropertiesWidget::commitNumber()
{
    const qint64 group = singleGroup();
    if (group < 0)
        return;
    auto* command = new RenumberObjectsCommand<PlaybackGroup>(quint32(group), quint32(numberEdit->value()),
                                                              tr("Set Playback Group Number"));
    if (command->prepare()) {
        UndoController::instance().stack().push(command);
    } else {
        delete command;
        resetNumber(quint32(group));
    }
}

void PlaybackGroupPropertiesWidget::resetNumber(quint32 group)
{
    const Archive::ConstObjectPtr<PlaybackGroup> object = groupAt(group);
    if (!object)
        return;
    const QSignalBlocker blocker(numberEdit);
    numberEdit->setOwnNumber(object->getUserNumber());
    numberEdit->setValue(object->getUserNumber());
}

void PlaybackGroupPropertiesWidget::onArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!signal.changes)
        return;
    bool due = false;
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        const std::size_t id = change.objectId;
        // Ids beyond the panel's bits are not held.
        if (id >= m_selection.size() || !m_selection.test(id))
            continue;
        const bool before = change.oldSlot.hasObject();
        const bool after = change.newSlot.hasObject();
        if (!after) {
            m_selection.reset(id);
            due = true;
        } else if (before) {
            due = true;
        }
    }
    if (due)
        refresh();
}

void PlaybackGroupPropertiesWidget::onObjectCreated(ObjectCreatedEvent& event)
{
    if (event.arrayId() != ArrayId || !isVisible() || event.handled)
        return;
    const quint32 id = event.singleIndex();
    if (singleGroup() < 0 || id >= m_selection.size() || !m_selection.test(id))
        return;
    takeFocus();
    event.handled = true;
}
