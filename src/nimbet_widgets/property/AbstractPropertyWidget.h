#pragma once
// The front-end base of a panel of editors bound to one property model: it pushes the model's
// values and flags into the derived panel when the model is bound or changes, forwards the panel's
// edits to the model, and shows a QVariant in any of the usual editors without letting the editor
// emit a change signal (an invalid QVariant shows no value).

#include "nimbet_widgets/property/AbstractPropertyModel.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <chrono>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;
class QTextEdit;
class DeltaDoubleSpinBox;
class DeltaSpinBox;
class LengthSpinBox;
class NaturalTimeEditWidget;
class NimbetSlider;
class SegmentedControl;

class AbstractPropertyWidget : public QWidget {
public:
    // The program's duration type for times given in milliseconds.
    using MillisecondDuration = std::chrono::milliseconds;

    explicit AbstractPropertyWidget(QWidget* parent = nullptr);
    ~AbstractPropertyWidget() override;

    AbstractPropertyModel* model() const { return m_model.data(); }
    void setModel(AbstractPropertyModel* model);

    bool setValue(int propertyId, const QVariant& value);
    bool applyDelta(int propertyId, const QVariant& difference);
    void refreshValue(int propertyId);
    void refreshFlags(int propertyId);

    static void setEditorValue(QSpinBox* editor, const QVariant& value);
    static void setEditorValue(DeltaSpinBox* editor, const QVariant& value);
    static void setEditorValue(QDoubleSpinBox* editor, const QVariant& value);
    static void setEditorValue(LengthSpinBox* editor, const QVariant& value);
    static void setEditorValue(DeltaDoubleSpinBox* editor, const QVariant& value);
    static void setEditorValue(QAbstractButton* editor, const QVariant& value);
    static void setEditorValue(QCheckBox* editor, const QVariant& value);
    static void setEditorValue(QComboBox* editor, const QVariant& value, int role);
    static void setEditorValue(SegmentedControl* editor, const QVariant& value);
    static void setEditorValue(NaturalTimeEditWidget* editor, const QVariant& value);
    static void setEditorValue(NimbetSlider* editor, const QVariant& value);
    static void setEditorValue(QLineEdit* editor, const QVariant& value);
    static void setEditorValue(QTextEdit* editor, const QVariant& value);

protected:
    // An invalid value means no value.
    virtual void onValueChanged(int propertyId, const QVariant& value) = 0;
    // Bit 1 enables the editor; other bits are the panel's own.
    virtual void onFlagsChanged(int propertyId, AbstractPropertyModel::Flags flags) = 0;
    // Called at the end of every effective setModel; either may be null.
    virtual void modelChanged(AbstractPropertyModel* previous, AbstractPropertyModel* current);

private:
    QPointer<AbstractPropertyModel> m_model;
};
