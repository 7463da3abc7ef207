#include "widgets/ColourChaseEditor.h"

#include "nimbet_widgets/colour/ColourButton.h"
#include "painting/DpiScaled.h"

#include <QtGui/QPainter>

#include <algorithm>

ColourChaseEditor::ColourChaseEditor(QWidget* parent) : QWidget(parent)
{
    // Owners set the count and every colour before showing the editor.
    const RGBData initial(0, 0, 2, 0);
    for (int i = 0; i < 2; ++i)
        m_steps.push_back({initial, addButton(initial)});
    placeButtons();
}

ColourChaseEditor::~ColourChaseEditor() = default;

RGBData ColourChaseEditor::stepColour(int step) const
{
    if (step < 0 || step >= stepCount())
        return RGBData();
    return m_steps[size_t(step)].colour;
}

std::vector<RGBData> ColourChaseEditor::stepColours(int n) const
{
    std::vector<RGBData> colours;
    if (n <= 0)
        return colours;
    colours.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        colours.push_back(m_steps.empty() ? RGBData() : m_steps[size_t(std::min(i, stepCount() - 1))].colour);
    return colours;
}

ColourButton* ColourChaseEditor::stepButton(int step) const
{
    return step >= 0 && step < stepCount() ? m_steps[size_t(step)].button : nullptr;
}

QSize ColourChaseEditor::minimumSizeHint() const
{
    return {dpiScaled(100), dpiScaled(50)};
}

ColourButton* ColourChaseEditor::addButton(const RGBData& colour)
{
    auto* button = new ColourButton(this);
    button->setColour(colour);
    connect(button, &QAbstractButton::clicked, this, &ColourChaseEditor::onButtonClicked);
    return button;
}

void ColourChaseEditor::placeButtons()
{
    if (m_steps.empty())
        return;
    const double stepWidth = double(width()) / double(m_steps.size());
    const int buttonWidth = int(std::min(stepWidth, double(dpiScaled(ButtonSize))));
    for (size_t i = 0; i < m_steps.size(); ++i) {
        const int x = int(double(i) * stepWidth + stepWidth / 2.0 - double(buttonWidth / 2));
        m_steps[i].button->setGeometry(x, dpiScaled(ButtonTop), buttonWidth, dpiScaled(ButtonSize));
    }
}

void ColourChaseEditor::onButtonClicked()
{
    const auto it = std::find_if(m_steps.begin(), m_steps.end(),
                                 [this](const Step& step) { return step.button == sender(); });
    if (it == m_steps.end())
        return;
    const int step = int(it - m_steps.begin());
    m_editedStep = step;
    m_picker = createColourPicker(step, it->button);
}

void ColourChaseEditor::setStepColour(int step, const RGBData& colour)
{
    if (step < 0 || step >= stepCount())
        return;
    Step& entry = m_steps[size_t(step)];
    entry.colour = colour;
    entry.button->setColour(colour);
    if (step == m_editedStep)
        updateColourPicker(m_picker, colour);
    emit colourChanged(unsigned(step), colour);
    update();
}

void ColourChaseEditor::setStepCount(int count)
{
    count = std::clamp(count, 0, MaximumSteps);
    const int current = stepCount();
    if (count == current)
        return;
    if (count < current) {
        for (int i = count; i < current; ++i)
            delete m_steps[size_t(i)].button;
        m_steps.resize(size_t(count));
    } else {
        const RGBData last = m_steps.empty() ? RGBData() : m_steps.back().colour;
        const RGBData colour = last.isComplete() ? last : RGBData(0, 0, 0);
        for (int i = current; i < count; ++i) {
            ColourButton* button = addButton(colour);
            button->setVisible(true);
            m_steps.push_back({colour, button});
        }
    }
    placeButtons();
    update();
}

void ColourChaseEditor::paintEvent(QPaintEvent*)
{
    if (m_steps.empty())
        return;
    QPainter painter(this);
    const double stepWidth = double(width()) / double(m_steps.size());
    const int top = dpiScaled(StripTop);
    const int height = dpiScaled(StripHeight);
    int left = 0;
    for (size_t i = 0; i < m_steps.size(); ++i) {
        const int end = int(double(left) + stepWidth);
        const QRect strip(QPoint(left, top), QPoint(end - 1, top + height - 1));
        const RGBData& colour = m_steps[i].colour;
        if (colour.isComplete())
            painter.fillRect(strip, QColor(colour.red, colour.green, colour.blue, colour.alpha));
        else
            painter.fillRect(strip, m_checker);
        left = end;
    }
}

void ColourChaseEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeButtons();
}
