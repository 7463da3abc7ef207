#include "widgets/BrevixViewTabBar.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

std::array<QString, BrevixViewTabBar::ModeCount>& names()
{
    static std::array<QString, BrevixViewTabBar::ModeCount> list;
    return list;
}

} // namespace

void BrevixViewTabBar::setModeNames(const std::array<QString, ModeCount>& list) { names() = list; }

QString BrevixViewTabBar::modeName(int mode) { return valid(mode) ? names()[std::size_t(mode)] : QString(); }

BrevixViewTabBar::BrevixViewTabBar(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int mode = 0; mode < ModeCount; ++mode) {
        auto* button = new QToolButton(this);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setText(modeName(mode));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QToolButton::clicked, this, [this, mode, button] {
            // The check mark follows the current tab, never the click.
            button->setChecked(m_current == mode);
            select(mode);
        });
        connect(button, &QWidget::customContextMenuRequested, this, [this, mode, button](const QPoint& at) {
            if (!m_popOut || !(m_selectable >> mode & 1u) || mode == m_current)
                return;
            QMenu menu(this);
            QAction* popOut = menu.addAction(tr("Open in New Window"));
            if (menu.exec(button->mapToGlobal(at)) == popOut)
                requestPopOut(mode);
        });
        layout->addWidget(button);
        m_buttons[std::size_t(mode)] = button;
    }
    layout->addStretch(1);
    refresh();
}

void BrevixViewTabBar::select(int mode)
{
    if (!valid(mode) || mode == m_current || !isModeVisible(mode))
        return;
    if (!isModeSelectable(mode)) {
        emit activateRequested(mode);
        return;
    }
    m_current = mode;
    refresh();
    emit activated(mode);
}

void BrevixViewTabBar::setModeVisible(int mode, bool visible)
{
    if (!valid(mode))
        return;
    if (visible)
        m_visible |= 1u << mode;
    else
        m_visible &= ~(1u << mode);
    refresh();
}

void BrevixViewTabBar::setVisibleModes(quint32 mask)
{
    m_visible = mask & AllModes;
    refresh();
}

bool BrevixViewTabBar::isModeVisible(int mode) const { return valid(mode) && (m_visible >> mode & 1u); }

void BrevixViewTabBar::setModeSelectable(int mode, bool selectable)
{
    if (valid(mode))
        setModesSelectable(1u << mode, selectable);
}

void BrevixViewTabBar::setModesSelectable(quint32 mask, bool selectable)
{
    if (selectable)
        m_selectable |= mask & AllModes;
    else
        m_selectable &= ~mask;
    refresh();
}

bool BrevixViewTabBar::isModeSelectable(int mode) const { return valid(mode) && (m_selectable >> mode & 1u); }

void BrevixViewTabBar::setPopOutEnabled(bool on) { m_popOut = on; }

bool BrevixViewTabBar::requestPopOut(int mode)
{
    if (!m_popOut || !valid(mode) || mode == m_current || !isModeVisible(mode) || !isModeSelectable(mode))
        return false;
    emit popOutRequested(mode);
    return true;
}

void BrevixViewTabBar::refresh()
{
    for (int mode = 0; mode < ModeCount; ++mode) {
        QToolButton* button = m_buttons[std::size_t(mode)];
        button->setText(modeName(mode));
        button->setVisible(m_visible >> mode & 1u);
        button->setChecked(mode == m_current);
        // A mode shown elsewhere reads as such.
        QFont font = button->font();
        font.setItalic(!(m_selectable >> mode & 1u));
        button->setFont(font);
    }
}
