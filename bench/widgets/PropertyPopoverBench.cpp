// Binding a property panel of 60 editors to another model (goal under 2 ms), and opening and
// placing a popover with a 300 x 400 content (goal under 10 ms).
#include "nimbet_widgets/input/DeltaSpinBox.h"
#include "nimbet_widgets/input/NaturalTimeEditWidget.h"
#include "nimbet_widgets/input/SegmentedControl.h"
#include "nimbet_widgets/popover/Popover.h"
#include "nimbet_widgets/property/AbstractPropertyWidget.h"

#include <benchmark/benchmark.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <vector>

namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

constexpr int editorCount = 60;

class Model : public AbstractPropertyModel {
public:
    explicit Model(int offset) : m_offset(offset) {}
    QVariant value(int id) const override
    {
        switch (id % 5) {
        case 0: return id + m_offset;
        case 1: return double(id) / 4 + m_offset;
        case 2: return (id + m_offset) % 2 == 0;
        case 3: return QStringLiteral("value %1").arg(id + m_offset);
        default: return (id + m_offset) * 1000;
        }
    }
    QList<int> propertyIds() const override
    {
        QList<int> ids;
        for (int i = 0; i < editorCount; ++i)
            ids.append(i);
        return ids;
    }

private:
    int m_offset;
};

// Twelve editors of each of five kinds, shown through setEditorValue as a real panel does.
class Panel : public AbstractPropertyWidget {
public:
    Panel()
    {
        auto* form = new QFormLayout(this);
        for (int i = 0; i < editorCount; ++i) {
            QWidget* editor = nullptr;
            switch (i % 5) {
            case 0: editor = new DeltaSpinBox; break;
            case 1: editor = new DeltaDoubleSpinBox; break;
            case 2: editor = new QCheckBox; break;
            case 3: editor = new QLineEdit; break;
            default: editor = new NaturalTimeEditWidget; break;
            }
            form->addRow(QStringLiteral("Property %1").arg(i), editor);
            m_editors.push_back(editor);
        }
    }

protected:
    void onValueChanged(int id, const QVariant& value) override
    {
        QWidget* editor = m_editors[size_t(id)];
        switch (id % 5) {
        case 0: setEditorValue(static_cast<DeltaSpinBox*>(editor), value); break;
        case 1: setEditorValue(static_cast<DeltaDoubleSpinBox*>(editor), value); break;
        case 2: setEditorValue(static_cast<QCheckBox*>(editor), value); break;
        case 3: setEditorValue(static_cast<QLineEdit*>(editor), value); break;
        default: setEditorValue(static_cast<NaturalTimeEditWidget*>(editor), value); break;
        }
    }
    void onFlagsChanged(int id, AbstractPropertyModel::Flags flags) override
    {
        m_editors[size_t(id)]->setEnabled(flags.testFlag(AbstractPropertyModel::Editable));
    }

private:
    std::vector<QWidget*> m_editors;
};

void bindPanelToAnotherModel(benchmark::State& state)
{
    application();
    Model first(0);
    Model second(1);
    Panel panel;
    panel.show();
    bool toggle = false;
    for (auto _ : state) {
        panel.setModel(toggle ? &first : &second);
        toggle = !toggle;
    }
}
BENCHMARK(bindPanelToAnotherModel)->Unit(benchmark::kMillisecond);

class Content : public QWidget {
public:
    QSize sizeHint() const override { return {300, 400}; }
};

void openAndPlacePopover(benchmark::State& state)
{
    application();
    QWidget window;
    window.resize(1200, 900);
    auto* anchor = new QPushButton(QStringLiteral("anchor"), &window);
    anchor->setGeometry(500, 100, 80, 30);
    window.show();
    Content content;
    for (auto _ : state) {
        Popover::Handle handle = Popover::show(&content, anchor, anchor->rect(), Qt::BottomEdge, false);
        benchmark::DoNotOptimize(handle.popover());
        state.PauseTiming();
        Popover::closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(openAndPlacePopover)->Unit(benchmark::kMillisecond);

} // namespace
