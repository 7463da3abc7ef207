#pragma once
// The block of a property panel that shows one row per custom property of the edited object type:
// the name on the left and a one-line editor for the value on the right. Rows follow the names the
// model reports; values are committed to the model only when editing finishes, never per key.
// The widget is visible exactly while it has rows.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <vector>

class CustomPropertiesPropertyModel;
class ElidedLabel;
class QGridLayout;
class QLineEdit;

class ObjectCustomPropertiesWidget : public QWidget {
    Q_OBJECT
public:
    explicit ObjectCustomPropertiesWidget(QWidget* parent = nullptr);
    ~ObjectCustomPropertiesWidget() override;

    // Not owned; null unbinds (the editors are emptied, the rows stay).
    void setModel(CustomPropertiesPropertyModel* model);
    CustomPropertiesPropertyModel* model() const { return m_model; }
    void setLabelColumnWidth(int width);
    void clearValues();

    // Tab and Backtab through the rows; only while there is at least one row.
    void focusFirstEditor(Qt::FocusReason reason);
    void focusLastEditor(Qt::FocusReason reason);
    bool firstEditorHasFocus() const;
    bool lastEditorHasFocus() const;

    int rowCount() const { return int(m_rows.size()); }
    QString rowName(int row) const;
    QLineEdit* rowEditor(int row) const;
    ElidedLabel* rowLabel(int row) const;

private:
    struct Row {
        ElidedLabel* label;
        QLineEdit* editor;
    };

    void rebuildRows(const QStringList& names);
    void updateValue(const QString& name, const QString& value);
    void commit();
    const Row* rowOfName(const QString& name) const;

    QGridLayout* m_grid;
    std::vector<Row> m_rows;
    QPointer<CustomPropertiesPropertyModel> m_model;
};
