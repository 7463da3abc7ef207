#pragma once
// Base template of widgets whose texts follow the user-interface language: on polish and on every
// language change it re-applies the generated form's texts (when there is a form) and calls
// retranslate, with the widget's own signals blocked, then tells its retranslators. A derived class
// sets its translated texts in retranslate, not in its constructor.

#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Ui {
class NoForm {};
} // namespace Ui

template <typename Base, typename Form = Ui::NoForm>
class TranslatableWidget : public Base, private Form {
public:
    class Retranslator {
    public:
        virtual ~Retranslator() = default;
        virtual void retranslate() = 0;
    };

    template <typename... Args>
    explicit TranslatableWidget(Args&&... args) : Base(std::forward<Args>(args)...)
    {
        if constexpr (!std::is_same_v<Form, Ui::NoForm>)
            Form::setupUi(this);
    }

    ~TranslatableWidget() override
    {
        while (!m_retranslators.empty()) {
            std::unique_ptr<Retranslator> last = std::move(m_retranslators.back());
            m_retranslators.pop_back();
        }
    }

    void addRetranslator(std::unique_ptr<Retranslator> retranslator)
    {
        if (retranslator)
            m_retranslators.push_back(std::move(retranslator));
    }

    virtual void retranslate() {}

protected:
    Form* form() { return this; }

    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange || event->type() == QEvent::Polish) {
            struct Restore {
                QObject* object;
                bool blocked;
                ~Restore() { object->blockSignals(blocked); }
            } restore{this, this->blockSignals(true)};
            if constexpr (!std::is_same_v<Form, Ui::NoForm>)
                Form::retranslateUi(this);
            retranslate();
            for (const auto& retranslator : m_retranslators)
                retranslator->retranslate();
        }
        return Base::event(event);
    }

private:
    std::vector<std::unique_ptr<Retranslator>> m_retranslators;
};
