#include "widgets/ModeView.h"

#include "widgets/BrevixViewTabBar.h"

#include <QtGui/QAction>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

ModeView::ModeView(int mode, BrevixAppEngine* engine, QWidget* parent)
    : QWidget(parent), m_header(new QWidget(this)), m_mode(mode), m_engine(engine)
{
    setObjectName(QStringLiteral("modeView%1").arg(mode));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(BrevixViewTabBar::modeName(mode), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label, 1);
    // The header lives in the window's header row, not in the view's layout.
    m_header->setParent(nullptr);
    auto* headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addWidget(new QLabel(BrevixViewTabBar::modeName(mode), m_header));
    headerLayout->addStretch(1);
    connect(this, &QObject::destroyed, m_header, [header = m_header] { delete header; });
}

void ModeView::prepareForProject(ProgressHandler&) { m_prepared = true; }
void ModeView::cleanForProject(ProgressHandler&) { m_prepared = false; }
void ModeView::objectCreated(const ArchiveObjectEvent&) {}
void ModeView::editObjects(const ArchiveObjectEvent&) {}
void ModeView::objectChanged(const Archive::ObjectChangeSignal&) {}
void ModeView::arrayChanged(const Archive::ArrayChangeSignal&) {}
void ModeView::flushAfterEdit() {}
void ModeView::selectionChanged(const IdChangeSet&, const IdChangeSet&) {}

SubModeView::SubModeView(int mode, BrevixAppEngine* engine, const QStringList& subModes, int firstSubMode, int initial)
    : ModeView(mode, engine), m_selector(new QComboBox), m_firstSubMode(firstSubMode), m_subMode(initial)
{
    m_selector->setParent(this);
    m_selector->addItems(subModes);
    m_selector->setCurrentIndex(initial - firstSubMode);
    m_selector->setToolTip(tr("Mode"));
    // The selector sits above the browser while the view is shown.
    m_selector->setParent(nullptr);
    connect(this, &QObject::destroyed, m_selector, [selector = m_selector] { delete selector; });
    connect(m_selector, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            setSubMode(index + m_firstSubMode);
    });
}

void SubModeView::setSubMode(int subMode)
{
    if (subMode == m_subMode)
        return;
    m_subMode = subMode;
    const int index = subMode - m_firstSubMode;
    if (index >= 0 && index < m_selector->count() && m_selector->currentIndex() != index)
        m_selector->setCurrentIndex(index);
    emit modeChanged(subMode);
}

QWidget* SubModeView::modeSelector() const { return m_selector; }

ProjectViewWidget::ProjectViewWidget(BrevixAppEngine* engine, QWidget* parent) : ModeView(0, engine, parent) {}

MappingViewWidget::MappingViewWidget(BrevixAppEngine* engine, QWidget*)
    : SubModeView(2, engine, {tr("Pixel Matrix"), tr("Composition")}, 1, 1)
{
}

PatchViewWidget::PatchViewWidget(BrevixAppEngine* engine, QWidget* parent)
    : ModeView(3, engine, parent), m_rdmDiscovery(new QAction(tr("RDM Discovery..."), this))
{
}

DaliViewWidget::DaliViewWidget(BrevixAppEngine* engine, QWidget*)
    : SubModeView(4, engine, {tr("Interfaces"), tr("Scenes")}, 0, 0)
{
}

TimelineViewWidget::TimelineViewWidget(BrevixAppEngine* engine, QWidget* parent)
    : ModeView(6, engine, parent), m_rows(new QScrollBar(Qt::Vertical, this))
{
    static_cast<QVBoxLayout*>(layout())->addWidget(m_rows);
    m_rows->hide();
}

NetworkViewWidget::NetworkViewWidget(BrevixAppEngine* engine, QWidget* parent)
    : ModeView(10, engine, parent), m_upload(new QAction(tr("Upload"), this))
{
    m_upload->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
}
