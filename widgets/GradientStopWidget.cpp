#include "widgets/GradientStopWidget.h"

#include "colour/GradientLibrary.h"
#include "nimbet_widgets/containers/SmoothResizingContainer.h"
#include "nimbet_widgets/popover/PopoverWidgetAction.h"
#include "painting/DpiScaled.h"
#include "widgets/ColourPickerWidget.h"
#include "widgets/GradientStopEditor.h"
#include "widgets/RandomGradientStopsWidget.h"
#include "widgets/TypePickerPopover.h"

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtGui/QIcon>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// Opens its content on the left of its button: the random form is tall and sits beside the
// tool bar rather than over the editor below it.
class LeftPopoverAction : public PopoverWidgetAction {
public:
    using PopoverWidgetAction::PopoverWidgetAction;

protected:
    void onButtonClicked(QToolButton* button) override
    {
        if (contentWidget() && button)
            Popover::show(contentWidget(), button->parentWidget(), button->geometry(), Qt::LeftEdge, true);
    }
};

// Sets the flag for the lifetime of the guard.
struct EmittingGuard {
    explicit EmittingGuard(bool& flag) : flag(flag) { flag = true; }
    ~EmittingGuard() { flag = false; }
    bool& flag;
};

} // namespace

GradientStopWidget::GradientStopWidget(QWidget* parent)
    : QWidget(parent)
    , m_bar(new GradientStopEditor(this))
    , m_loadPicker(new TypePickerPopover(GradientLibrary::instance(), true, int(Qt::UserRole)))
    , m_saveContent(new QWidget)
    , m_nameField(new QLineEdit(m_saveContent))
    , m_saveButton(new QPushButton(tr("Save"), m_saveContent))
    , m_random(new RandomGradientStopsWidget)
    , m_randomAction(new LeftPopoverAction(m_random, this))
    , m_loadAction(new PopoverWidgetAction(m_loadPicker, this))
    , m_saveAction(new PopoverWidgetAction(m_saveContent, this))
    , m_toolBar(new QToolBar)
    , m_toolContainer(new SmoothResizingContainer(this))
    , m_toggle(new QToolButton(this))
{
    m_randomAction->setText(tr("Random..."));
    m_randomAction->setIconText(tr("Random..."));
    m_randomAction->setToolTip(tr("Create a random gradient"));
    m_loadAction->setText(tr("Load..."));
    m_loadAction->setIconText(tr("Load..."));
    m_saveAction->setText(tr("Save..."));
    m_saveAction->setIconText(tr("Save..."));
    loadIcons();

    m_toolBar->setIconSize(QSize(dpiScaled(16), dpiScaled(16)));
    m_toolBar->addAction(m_randomAction);
    m_toolBar->addAction(m_bar->reverseAction());
    m_toolBar->addAction(m_bar->distributeAction());
    m_toolBar->addAction(m_bar->randomisePositionsAction());
    m_toolBar->addAction(m_bar->shuffleColoursAction());
    m_toolBar->addAction(m_loadAction);
    m_toolBar->addAction(m_saveAction);
    m_toolContainer->setAnimationDuration(100);
    m_toolContainer->setWidget(m_toolBar);
    m_toolContainer->setVisible(false);

    m_toggle->setIcon(QIcon(QStringLiteral("vlmr:/icons/features.svg")));
    m_toggle->setToolTip(tr("Show gradient tools"));
    m_toggle->setCheckable(true);
    m_toggle->setAutoRaise(true);
    connect(m_toggle, &QToolButton::toggled, m_toolContainer, &QWidget::setVisible);

    m_nameField->setPlaceholderText(tr("Name"));
    m_nameField->installEventFilter(this);
    auto* saveLayout = new QVBoxLayout(m_saveContent);
    saveLayout->addWidget(m_nameField);
    saveLayout->addWidget(m_saveButton);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar, 0, 0);
    layout->addWidget(m_toggle, 0, 1);
    layout->addWidget(m_toolContainer, 1, 0, 1, 2);
    layout->setColumnStretch(0, 1);

    connect(m_bar, &GradientStopEditor::stopClicked, this, &GradientStopWidget::editGradientStopColour);
    connect(
        m_bar, &GradientStopEditor::editingFinished, this,
        [this](unsigned int field) { report(m_bar->stops(), field); }, Qt::DirectConnection);
    connect(m_random, &RandomGradientStopsWidget::gradientCreated, this,
            [this](const GradientStops& stops, unsigned int field) { emit gradientStopsEdited(stops, field); });
    connect(m_randomAction, &QAction::triggered, m_random, &RandomGradientStopsWidget::generateRandomGradient);
    connect(m_loadPicker, &TypePickerPopover::indexActivated, this, &GradientStopWidget::load);
    connect(m_nameField, &QLineEdit::returnPressed, this, &GradientStopWidget::save);
    connect(m_saveButton, &QPushButton::clicked, this, &GradientStopWidget::save);
}

GradientStopWidget::~GradientStopWidget()
{
    // The contents live outside the widget tree while their popovers are closed.
    Popover::closeFrom(m_random);
    Popover::closeFrom(m_loadPicker);
    Popover::closeFrom(m_saveContent);
    delete m_random;
    delete m_loadPicker;
    delete m_saveContent;
}

void GradientStopWidget::report(const GradientStops& stops, unsigned int field)
{
    EmittingGuard guard(m_emitting);
    emit gradientStopsEdited(stops, field);
}

void GradientStopWidget::setGradientStops(const GradientStops& stops)
{
    if (m_emitting)
        return;
    m_bar->setStops(stops);
    if (m_stopPopover.isOpen())
        if (auto* picker = qobject_cast<ColourPickerWidget*>(m_stopPopover.widget()))
            picker->setColour(m_bar->stopColour(m_colouredStop));
}

void GradientStopWidget::editGradientStopColour(int index, const RGBData& colour)
{
    if (!colour.isComplete())
        return;
    QPointer<GradientStopWidget> self(this);
    m_stopPopover = ColourPickerWidget::show(
        colour, m_bar, m_bar->stopRect(index), Qt::BottomEdge,
        [self, index](const RGBData& c) {
            if (self)
                self->m_bar->setStopColour(index, c);
        },
        [self, index](const RGBData&) {
            if (self)
                self->report(self->m_bar->stops(), StopColour + unsigned(index));
        },
        true, false, this);
    m_colouredStop = index;
}

void GradientStopWidget::load(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const Gradient gradient = index.data(Qt::UserRole).value<Gradient>();
    if (gradient.isNull())
        return;
    report(gradient.getStops(), WholeGradient);
    m_bar->setStops(gradient.getStops());
}

void GradientStopWidget::save()
{
    GradientLibrary* library = GradientLibrary::instance();
    library->addUserGradient(m_bar->stops(), m_nameField->text());
    library->save();
    Popover::closeFrom(m_saveContent);
    m_nameField->clear();
}

bool GradientStopWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_nameField && event->type() == QEvent::Show)
        m_nameField->setFocus(Qt::OtherFocusReason);
    return QWidget::eventFilter(watched, event);
}

void GradientStopWidget::hideEvent(QHideEvent* event)
{
    m_toggle->setChecked(false);
    QWidget::hideEvent(event);
}

void GradientStopWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange)
        loadIcons();
    QWidget::changeEvent(event);
}

void GradientStopWidget::loadIcons()
{
    m_randomAction->setIcon(QIcon(QStringLiteral("vlmr:/icons/randomise.svg")));
    m_bar->reverseAction()->setIcon(QIcon(QStringLiteral("vlmr:/icons/reverse_gradient.svg")));
    m_bar->distributeAction()->setIcon(QIcon(QStringLiteral("vlmr:/icons/distribute_gradient_positions.svg")));
    m_bar->randomisePositionsAction()->setIcon(QIcon(QStringLiteral("vlmr:/icons/randomise_gradient_positions.svg")));
    m_bar->shuffleColoursAction()->setIcon(QIcon(QStringLiteral("vlmr:/icons/randomise_gradient_colours.svg")));
    m_bar->generateRandomAction()->setIcon(QIcon(QStringLiteral("vlmr:/icons/randomise.svg")));
}
