#pragma once
// The base of the hand-built property panels. A panel knows only the numbered rows of its
// property model (a Deprecated::AbstractPropertyModel): it shows each row's value in the row's
// editor and enables the editor by the row's flags when the model reports them, and hands the
// editors' changes back to the model row by row. It never reads the archive or the selection and
// never pushes commands: the model turns values into undo commands.
//
// A value is a QVariant; an invalid one means there is no common value (nothing edited, or the
// edited objects differ). Bit 0 of a row's flags means the row can be edited.
//
// The display functions block the editor's signals while they set it, so showing a value never
// comes back to the model as an edit.

#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

class DeltaDoubleSpinBox;
class DeltaSpinBox;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

namespace Deprecated {
class AbstractPropertyModel;
}

class AbstractPropertiesWidget : public QWidget {
public:
    explicit AbstractPropertiesWidget(QWidget* parent = nullptr);
    ~AbstractPropertiesWidget() override;

    // Binds the model (null unbinds). The old model's rows are all shown empty and disabled
    // first; then each row of the new one gets its value, then its flags, in row order, and
    // later changes arrive row by row. Binding the bound model again does nothing.
    void setModel(Deprecated::AbstractPropertyModel* model);
    Deprecated::AbstractPropertyModel* model() const { return m_model; }

    static void setSpinBoxValue(QSpinBox* editor, const QVariant& value);
    static void setSpinBoxValue(DeltaSpinBox* editor, const QVariant& value);
    static void setDoubleSpinBoxValue(QDoubleSpinBox* editor, const QVariant& value);
    static void setDoubleSpinBoxValue(DeltaDoubleSpinBox* editor, const QVariant& value);
    static void setCheckBoxValue(QCheckBox* editor, const QVariant& value);

    // Each binds one editor to one row: its change calls the model's setValue with the row and
    // the new value. immediate: on every change; otherwise once editing has finished.
    void connectLineEdit(QLineEdit* editor, int row, bool immediate);
    void connectSpinBox(QSpinBox* editor, int row, bool immediate);
    void connectDoubleSpinBox(QDoubleSpinBox* editor, int row, bool immediate);
    void connectCheckBox(QCheckBox* editor, int row);
    void connectComboBox(QComboBox* editor, int row, int role);

protected:
    virtual void updateValue(int row, const QVariant& value) = 0;
    virtual void updateFlags(int row, int flags) = 0;

private:
    void send(int row, const QVariant& value);

    QPointer<Deprecated::AbstractPropertyModel> m_model;
    QList<QMetaObject::Connection> m_modelConnections;
};
